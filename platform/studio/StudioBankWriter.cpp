// The bank writer: a bank description to the bytes of a bank file (layout
// in StudioBankFormat.h), and the GUIDs derived from paths.
#include <cstring>

#include "studio/StudioBankFormat.h"

namespace studiobank {

namespace {

// Buffer that one chunk's fields are appended to. Numbers are split by shifting rather than copied
// from memory, so the bytes come out little-endian whatever the host's own byte order.
class BankBytes {
public:
    void U32(uint32_t v) {
        // Lowest byte first: 0x01020304 goes out as 04 03 02 01.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void U16(uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    void F32(float f) {
        uint32_t bits;
        // Copies the bit pattern, which U32 then orders like any integer; converting the value
        // instead would lose the fraction.
        std::memcpy(&bits, &f, 4);
        U32(bits);
    }
    void Text(const std::string& s) {
        // The length field has 16 bits, so a longer text is cut to 65535 bytes and the length
        // always agrees with the bytes that follow.
        const size_t n = s.size() < 65535 ? s.size() : 65535;
        U16(static_cast<uint16_t>(n));
        out.insert(out.end(), s.begin(), s.begin() + static_cast<ptrdiff_t>(n));
    }
    void Guid(const FMOD_GUID& g) {
        // Written field by field to fix the byte order of the first three; 4 + 2 + 2 + 8 gives the
        // 16 bytes of the record.
        U32(g.Data1);
        U16(g.Data2);
        U16(g.Data3);
        out.insert(out.end(), g.Data4, g.Data4 + 8);
    }
    std::vector<uint8_t> out;
};

bool IsZeroGuid(const FMOD_GUID& g) {
    static const FMOD_GUID zero{};
    return std::memcmp(&g, &zero, sizeof g) == 0;
}

// 64-bit FNV-1a with a seed: two of them make the 128 bits of a GUID.
uint64_t WriterHash(const std::string& text, uint64_t seed) {
    // The seed changes the starting state, so one text gives unrelated-looking values for
    // different seeds.
    uint64_t h = 1469598103934665603ull ^ seed;
    // Taken as unsigned char, so bytes above 0x7F hash alike whether or not plain char is signed.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

void WriteBankParameter(BankBytes& b, const Parameter& p) {
    // One nonzero half is enough to count as a given id: {0, 5} is kept, and only {0, 0} is
    // derived.
    const FMOD_STUDIO_PARAMETER_ID id = p.id.data1 || p.id.data2 ? p.id : ParameterIdFromText(p.name);
    // Global and event parameters share this record. The name has no fixed length, so a reader
    // must take the fields in exactly this order.
    b.Text(p.name);
    b.U32(id.data1);
    b.U32(id.data2);
    b.F32(p.minimum);
    b.F32(p.maximum);
    b.F32(p.defaultValue);
    b.U32(p.type);
    b.U32(p.flags);
}

}  // namespace

FMOD_GUID GuidFromText(const std::string& text) {
    const uint64_t a = WriterHash(text, 0x5bd1e995u), b = WriterHash(text, 0x27d4eb2fu);
    FMOD_GUID g;
    // The first hash is split from the top: 0x1122334455667788 gives 0x11223344, 0x5566 and
    // 0x7788.
    g.Data1 = static_cast<uint32_t>(a >> 32);
    g.Data2 = static_cast<uint16_t>(a >> 16);
    g.Data3 = static_cast<uint16_t>(a);
    // The second hash fills Data4 highest byte first, with shifts from 56 down to 0.
    for (int i = 0; i < 8; ++i) g.Data4[i] = static_cast<uint8_t>(b >> (56 - 8 * i));
    return g;
}

FMOD_STUDIO_PARAMETER_ID ParameterIdFromText(const std::string& text) {
    // A seed of its own keeps parameter ids apart from the hashes GuidFromText makes of the same
    // text.
    const uint64_t h = WriterHash(text, 0x9e3779b9u);
    return FMOD_STUDIO_PARAMETER_ID{static_cast<uint32_t>(h >> 32), static_cast<uint32_t>(h)};
}

uint32_t SniffSound(const std::vector<uint8_t>& bytes) {
    // Bytes 4 to 7 hold the RIFF size and are not compared. The length test comes first because
    // the second compare reads up to byte 11.
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(bytes.data() + 8, "WAVE", 4) == 0)
        return SOUND_WAV;
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return SOUND_OGG;
    return 0;
}

std::vector<uint8_t> Write(const Bank& bank) {
    // Used wherever a GUID is written, so an object has the same one in "STRS" and in its own
    // chunk.
    auto guidOf = [](const FMOD_GUID& g, const std::string& path) { return IsZeroGuid(g) ? GuidFromText(path) : g; };
    std::vector<std::pair<const char*, BankBytes>> chunks;

    BankBytes head;
    head.Guid(guidOf(bank.guid, bank.path));
    head.Text(bank.path);
    chunks.emplace_back("BANK", head);

    BankBytes strings;
    // The 1 is the bank itself. The sum must match the entries written below: 3 events, 2 buses
    // and 1 VCA make 7.
    strings.U32(static_cast<uint32_t>(1 + bank.events.size() + bank.buses.size() + bank.vcas.size()));
    strings.Guid(guidOf(bank.guid, bank.path));
    strings.Text(bank.path);
    for (const Event& e : bank.events) strings.Guid(guidOf(e.guid, e.path)), strings.Text(e.path);
    for (const Bus& b : bank.buses) strings.Guid(guidOf(b.guid, b.path)), strings.Text(b.path);
    for (const Vca& v : bank.vcas) strings.Guid(guidOf(v.guid, v.path)), strings.Text(v.path);
    chunks.emplace_back("STRS", strings);

    BankBytes buses;
    buses.U32(static_cast<uint32_t>(bank.buses.size()));
    for (const Bus& b : bank.buses) buses.Guid(guidOf(b.guid, b.path)), buses.Text(b.path);
    chunks.emplace_back("BUSS", buses);

    BankBytes vcas;
    vcas.U32(static_cast<uint32_t>(bank.vcas.size()));
    for (const Vca& v : bank.vcas) {
        vcas.Guid(guidOf(v.guid, v.path));
        vcas.Text(v.path);
        vcas.U32(static_cast<uint32_t>(v.buses.size()));
        // Buses are named by path here, not by GUID.
        for (const std::string& b : v.buses) vcas.Text(b);
    }
    chunks.emplace_back("VCAS", vcas);

    BankBytes globals;
    globals.U32(static_cast<uint32_t>(bank.globals.size()));
    for (const Parameter& p : bank.globals) WriteBankParameter(globals, p);
    chunks.emplace_back("PRMS", globals);

    BankBytes events;
    events.U32(static_cast<uint32_t>(bank.events.size()));
    for (const Event& e : bank.events) {
        events.Guid(guidOf(e.guid, e.path));
        events.Text(e.path);
        events.Text(e.bus);
        events.U32(e.flags);
        // The cast keeps the bits, so -1 is stored as 0xFFFFFFFF; the sound index below is stored
        // the same way.
        events.U32(static_cast<uint32_t>(e.lengthMs));
        events.F32(e.minDistance);
        events.F32(e.maxDistance);
        events.F32(e.soundSize);
        events.U32(e.rolloff);
        events.F32(e.volume);
        events.U32(e.fadeOutMs);
        events.U32(static_cast<uint32_t>(e.sound));
        events.U32(static_cast<uint32_t>(e.parameters.size()));
        for (const Parameter& p : e.parameters) WriteBankParameter(events, p);
        events.U32(static_cast<uint32_t>(e.properties.size()));
        for (const UserProperty& p : e.properties) {
            events.Text(p.name);
            events.U32(static_cast<uint32_t>(p.type));
            // All three values are written whatever the type, which gives every property the same
            // fields.
            events.U32(static_cast<uint32_t>(p.intValue));
            events.F32(p.floatValue);
            events.Text(p.stringValue);
        }
    }
    chunks.emplace_back("EVTS", events);

    BankBytes sounds;
    sounds.U32(static_cast<uint32_t>(bank.sounds.size()));
    // Written in the order of bank.sounds, since Event::sound is an index into that list.
    for (const Sound& s : bank.sounds) {
        sounds.U32(s.format);
        sounds.U32(static_cast<uint32_t>(s.bytes.size()));
        sounds.out.insert(sounds.out.end(), s.bytes.begin(), s.bytes.end());
    }
    chunks.emplace_back("SMPL", sounds);

    BankBytes file;
    file.out = {'S', 'B', 'N', 'K'};
    file.U32(kVersion);
    file.U32(static_cast<uint32_t>(chunks.size()));
    // The header takes 12 bytes and each table entry 12 more, so the seven chunks above put the
    // first one at 12 + 84 = 96.
    uint32_t offset = static_cast<uint32_t>(12 + 12 * chunks.size());
    for (const auto& c : chunks) {
        file.out.insert(file.out.end(), c.first, c.first + 4);
        file.U32(offset);
        file.U32(static_cast<uint32_t>(c.second.out.size()));
        offset += static_cast<uint32_t>(c.second.out.size());
    }
    // Must follow the order of the table loop with nothing in between, or the offsets written
    // there would point elsewhere.
    for (const auto& c : chunks) file.out.insert(file.out.end(), c.second.out.begin(), c.second.out.end());
    return file.out;
}

}  // namespace studiobank
