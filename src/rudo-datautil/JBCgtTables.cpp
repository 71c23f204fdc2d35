/*
 * Reads compiled grammar tables from a stream into the vectors of JBCgtTables and checks on
 * request that the indexes in them stay inside those vectors. The data is a wide text header
 * followed by records, and a record has a marker byte, a 16-bit entry count and a kind letter that
 * selects how the rest is read. The type byte before an entry is skipped without being compared,
 * so decoding rests on the order of the entries alone. Load does not report damaged content, so
 * Validate has to run after it and before a parser follows the tables.
 */
#include "rudo-datautil/JBCgtTables.h"

#include "jb-stream/JBFileStream.h"
#include "jb-stream/JBStream.h"

namespace {

// When the stream delivers nothing the result is the initial 0, which callers cannot tell from a
// real zero byte.
uint8_t CgtReadByte(JBStream& stream) {
    uint8_t b = 0;
    stream.ReadBytes(&b, 1);
    return b;
}

// Skips the type byte of the next entry.
void CgtSkipType(JBStream& stream) { CgtReadByte(stream); }

}  // namespace

// Any nonzero value byte counts as true.
bool JBCgtTables::ReadBoolean(JBStream& stream) {
    CgtSkipType(stream);
    return CgtReadByte(stream) != 0;
}

// The low byte comes first: after the type byte, 34 12 gives 0x1234.
uint16_t JBCgtTables::ReadInteger(JBStream& stream) {
    CgtSkipType(stream);
    uint8_t b[2] = {0, 0};
    stream.ReadBytes(b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

std::string JBCgtTables::ReadString(JBStream& stream) {
    CgtSkipType(stream);
    return ReadWideText(stream);
}

// Reads 16-bit units, low byte first, up to a zero unit or a short read. Only the low byte of a
// unit is kept, so 41 00 42 00 00 00 gives "AB" and a unit of 0x0141 also becomes "A". The header
// is read here directly because it has no type byte; ReadString skips one first.
std::string JBCgtTables::ReadWideText(JBStream& stream) {
    std::string text;
    for (;;) {
        uint8_t b[2];
        if (stream.ReadBytes(b, 2).size < 2) break;
        const uint16_t unit = static_cast<uint16_t>(b[0] | (b[1] << 8));
        if (unit == 0) break;
        text.push_back(static_cast<char>(unit & 0xFF));
    }
    return text;
}

// True means only that the file opened; whether its content is usable is for Validate to say.
bool JBCgtTables::Load(const char* path) {
    JBFileStream file;
    if (!file.OpenRead(path)) return false;
    Load(file);
    file.Close();
    return true;
}

void JBCgtTables::Load(JBStream& stream) {
    header = ReadWideText(stream);
    const uint64_t length = stream.GetLength();
    while (stream.GetCursor() < length) {
        const uint64_t before = stream.GetCursor();
        CgtReadByte(stream);  // the record marker
        uint8_t c[2] = {0, 0};
        stream.ReadBytes(c, 2);
        // The count includes the entry that holds the kind letter, which is why the subtractions
        // below are one higher than the fields read in their case.
        const uint32_t count = static_cast<uint32_t>(c[0] | (c[1] << 8));
        CgtSkipType(stream);
        const uint8_t kind = CgtReadByte(stream);
        switch (kind) {
            case 'P':
                name = ReadString(stream);
                version = ReadString(stream);
                author = ReadString(stream);
                about = ReadString(stream);
                caseSensitive = ReadBoolean(stream);
                startSymbol = ReadInteger(stream);
                break;
            case 'T':
                // These sizes must be read before the records they make room for, since an index
                // beyond the current size is dropped. Resizing keeps entries already present below
                // the new size.
                symbols.resize(ReadInteger(stream));
                charSets.resize(ReadInteger(stream));
                rules.resize(ReadInteger(stream));
                dfaStates.resize(ReadInteger(stream));
                lalrStates.resize(ReadInteger(stream));
                break;
            case 'I':
                initialDfaState = ReadInteger(stream);
                initialLalrState = ReadInteger(stream);
                break;
            case 'S': {
                JBCgtSymbol s;
                s.index = ReadInteger(stream);
                s.name = ReadString(stream);
                s.kind = ReadInteger(stream);
                // The record names its own slot, so symbols may come in any order and a repeated
                // index replaces the earlier symbol.
                if (s.index < symbols.size()) symbols[s.index] = s;
                break;
            }
            case 'C': {
                const uint16_t index = ReadInteger(stream);
                std::string characters = ReadString(stream);
                if (index < charSets.size()) charSets[index].characters = characters;
                break;
            }
            case 'R': {
                JBCgtRule r;
                const uint16_t index = ReadInteger(stream);
                r.head = ReadInteger(stream);
                CgtSkipType(stream);  // the empty entry
                // Kind, index, head and the empty entry come before the body, so a count of 6
                // means 2 body symbols. A count below 4 gives none instead of wrapping round to a
                // huge number.
                const uint32_t n = count >= 4 ? count - 4 : 0;
                for (uint32_t i = 0; i < n && stream.GetCursor() < length; ++i) r.body.push_back(ReadInteger(stream));
                if (index < rules.size()) rules[index] = r;
                break;
            }
            case 'D': {
                JBDfaState d;
                d.index = ReadInteger(stream);
                d.accepting = ReadBoolean(stream);
                d.acceptedSymbol = ReadInteger(stream);
                CgtSkipType(stream);
                // Five entries come first and an edge takes three, the last of them empty: a count
                // of 11 gives (11 - 5) / 3 = 2 edges.
                const uint32_t n = count >= 5 ? (count - 5) / 3 : 0;
                for (uint32_t i = 0; i < n && stream.GetCursor() < length; ++i) {
                    JBDfaStateEdge e;
                    e.charSet = ReadInteger(stream);
                    e.target = ReadInteger(stream);
                    CgtSkipType(stream);
                    d.edges.push_back(e);
                }
                if (d.index < dfaStates.size()) dfaStates[d.index] = d;
                break;
            }
            case 'L': {
                JBLalrState l;
                l.index = ReadInteger(stream);
                CgtSkipType(stream);
                // Three entries come first and an action takes four: a count of 11 gives (11 - 3)
                // / 4 = 2 actions. The cursor test in the loop stops a count that promises more
                // than the stream holds.
                const uint32_t n = count >= 3 ? (count - 3) / 4 : 0;
                for (uint32_t i = 0; i < n && stream.GetCursor() < length; ++i) {
                    JBLalrAction a;
                    a.symbol = ReadInteger(stream);
                    a.action = ReadInteger(stream);
                    a.target = ReadInteger(stream);
                    CgtSkipType(stream);
                    l.actions.push_back(a);
                }
                if (l.index < lalrStates.size()) lalrStates[l.index] = l;
                break;
            }
            default:
                // A record of a kind this reader does not know: its entries
                // cannot be sized, so the rest of the file is not read.
                return;
        }
        if (stream.GetCursor() <= before) return;  // no progress: the stream failed
    }
}

std::string JBCgtTables::Validate() const {
    const size_t nSymbols = symbols.size(), nSets = charSets.size(), nRules = rules.size(), nDfa = dfaStates.size(),
                 nLalr = lalrStates.size();
    if (nSymbols == 0) return "no symbols";
    if (startSymbol >= nSymbols) return "start symbol out of range";
    // This check has to stay ahead of the lookup of the initial state below, which indexes
    // dfaStates with the same number.
    if (initialDfaState >= nDfa) return "initial DFA state out of range";
    if (initialLalrState >= nLalr) return "initial LALR state out of range";
    // A lexer that accepts before reading anything would match empty tokens forever.
    if (dfaStates[initialDfaState].accepting) return "the initial DFA state accepts";
    for (const JBCgtRule& r : rules) {
        if (r.head >= nSymbols) return "rule head out of range";
        for (uint16_t s : r.body)
            if (s >= nSymbols) return "rule symbol out of range";
    }
    for (const JBDfaState& d : dfaStates) {
        // The accepted symbol of a state that does not accept is ignored, as the lexer reads it
        // only from accepting states.
        if (d.accepting && d.acceptedSymbol >= nSymbols) return "accepted symbol out of range";
        for (const JBDfaStateEdge& e : d.edges)
            if (e.charSet >= nSets || e.target >= nDfa) return "DFA edge out of range";
    }
    for (const JBLalrState& l : lalrStates) {
        for (const JBLalrAction& a : l.actions) {
            if (a.symbol >= nSymbols) return "action symbol out of range";
            // The action decides what its target indexes: a parser state for shift and goto, a
            // rule for reduce. Accept uses no target, so none is checked.
            switch (a.action) {
                case SHIFT:
                case GOTO:
                    if (a.target >= nLalr) return "action target out of range";
                    break;
                case REDUCE:
                    if (a.target >= nRules) return "reduced rule out of range";
                    break;
                case ACCEPT: break;
                default: return "unknown action";
            }
        }
    }
    return std::string();
}
