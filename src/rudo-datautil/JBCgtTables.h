// JBCgtTables: the compiled tables of a grammar, as an outside parser
// generator writes them (version 1 of the compiled grammar table format):
// symbols, character sets, rules, the lexer's DFA and the parser's LALR(1)
// states. Load reads a table file over what the set already holds.
//
// The file is outside input. Records whose index lies outside their table
// are skipped, and Validate checks every cross-reference the parser follows
// (and that the lexer cannot match an empty token), so that corrupt tables
// are refused instead of read out of bounds or looping.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class JBStream;

struct JBCgtSymbol {
    uint16_t index = 0;
    std::string name;
    uint16_t kind = 0;
};

struct JBCgtCharSet {
    std::string characters;  // one byte per character
};

struct JBCgtRule {
    uint16_t head = 0;
    std::vector<uint16_t> body;
};

struct JBDfaStateEdge {
    uint16_t charSet = 0;
    uint16_t target = 0;
};

struct JBDfaState {
    uint16_t index = 0;
    bool accepting = false;
    uint16_t acceptedSymbol = 0;
    std::vector<JBDfaStateEdge> edges;
};

struct JBLalrAction {
    uint16_t symbol = 0;
    uint16_t action = 0;
    uint16_t target = 0;
};

struct JBLalrState {
    uint16_t index = 0;
    std::vector<JBLalrAction> actions;
};

class JBCgtTables {
public:
    enum SymbolKind : uint16_t {
        NON_TERMINAL = 0,
        TERMINAL = 1,
        WHITESPACE = 2,
        END_OF_INPUT = 3,
        COMMENT_START = 4,
        COMMENT_END = 5,
        COMMENT_LINE = 6,
        ERROR = 7
    };
    enum Action : uint16_t { SHIFT = 1, REDUCE = 2, GOTO = 3, ACCEPT = 4 };

    // Opens the file through the virtual file system; false when it does not open.
    bool Load(const char* path);
    void Load(JBStream& stream);

    // An empty text when the tables hold together, else what is wrong.
    std::string Validate() const;

    static bool ReadBoolean(JBStream& stream);
    static uint16_t ReadInteger(JBStream& stream);
    static std::string ReadString(JBStream& stream);
    static std::string ReadWideText(JBStream& stream);

    std::string header;
    std::string name, version, author, about;
    bool caseSensitive = false;
    uint16_t startSymbol = 0;
    uint16_t initialDfaState = 0;
    uint16_t initialLalrState = 0;
    std::vector<JBCgtSymbol> symbols;
    std::vector<JBCgtCharSet> charSets;
    std::vector<JBCgtRule> rules;
    std::vector<JBDfaState> dfaStates;
    std::vector<JBLalrState> lalrStates;
};
