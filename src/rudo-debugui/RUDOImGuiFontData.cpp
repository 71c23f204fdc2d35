// The font file check (RUDOImGuiFontData.h). The file's numbers are big-endian.
#include "rudo-debugui/RUDOImGuiFontData.h"

#include <cstring>

namespace {

// Assembles the value byte by byte, independent of the machine's byte order and alignment: bytes
// 1, 2 give 258.
uint32_t FontU16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t FontU32(const uint8_t* p) { return FontU16(p) << 16 | FontU16(p + 2); }

// Compares four raw bytes, as a tag has no terminator and may contain zeros.
bool FontIsOutlineTag(const uint8_t* p) {
    static const uint8_t kTags[5][4] = {
        {0, 1, 0, 0}, {'1', 0, 0, 0}, {'t', 'r', 'u', 'e'}, {'t', 'y', 'p', '1'}, {'O', 'T', 'T', 'O'}};
    for (const auto& tag : kTags)
        if (std::memcmp(p, tag, 4) == 0) return true;
    return false;
}

// `found` is kept apart from the length because a table may be present with length zero.
struct FontTable {
    uint64_t offset = 0, length = 0;
    bool found = false;
};

}  // namespace

namespace RUDOImGuiFontData {

// Walks a font from signature through table directory to character map and returns the first
// reason to refuse it, or null to accept. Each size check comes before the reads that rely on it,
// and sums are made in 64 bits so that large 32-bit offsets cannot wrap.
const char* Refusal(const uint8_t* bytes, size_t size) {
    if (!bytes || size < 12) return "too short for a font file";
    uint64_t start = 0;
    if (std::memcmp(bytes, "ttcf", 4) == 0) {
        // A collection: its first font.
        if (size < 16) return "a font collection cut short";
        const uint32_t version = FontU32(bytes + 4);
        if ((version != 0x00010000 && version != 0x00020000) || FontU32(bytes + 8) == 0)
            return "a font collection without fonts";
        start = FontU32(bytes + 12);
        if (start + 12 > size) return "a font collection whose first font lies past the end";
    }
    // Both paths arrive here with 12 header bytes available from `start`.
    if (!FontIsOutlineTag(bytes + start)) return "no outline font signature";
    const uint64_t tables = FontU16(bytes + start + 4);
    // Twelve header bytes and 16 per table: ten tables need 172 bytes.
    if (start + 12 + tables * 16 > size) return "a table directory past the end";
    const char* const kNames[] = {"cmap", "head", "hhea", "hmtx", "glyf", "loca", "CFF "};
    enum { CMAP, HEAD, HHEA, HMTX, GLYF, LOCA, CFF, COUNT };
    FontTable found[COUNT];
    for (uint64_t i = 0; i < tables; ++i) {
        const uint8_t* entry = bytes + start + 12 + i * 16;
        // Offsets count from the beginning of the file, in a collection too, so `start` is not
        // added.
        const uint64_t offset = FontU32(entry + 8), length = FontU32(entry + 12);
        // Applies to every entry, including tables not looked up below.
        if (offset + length > size) return "a table past the end";
        for (int t = 0; t < COUNT; ++t)
            if (!found[t].found && std::memcmp(entry, kNames[t], 4) == 0) found[t] = {offset, length, true};
    }
    // The header's loca format (at 50), the metric count (at 34).
    if (!found[CMAP].found || !found[HEAD].found || !found[HHEA].found || !found[HMTX].found)
        return "no character map, header or horizontal metrics";
    if (found[HEAD].length < 54 || found[HHEA].length < 36) return "a header cut short";
    // TrueType outlines need both glyf and loca; CFF stands alone.
    if (!(found[GLYF].found && found[LOCA].found) && !found[CFF].found) return "no glyph outlines";
    // A character map the rasteriser uses: Unicode, or Windows' Unicode
    // encodings (1, the basic plane; 10, the whole range).
    const FontTable& cmap = found[CMAP];
    if (cmap.length < 4) return "a character map cut short";
    const uint64_t maps = FontU16(bytes + cmap.offset + 2);
    // Four header bytes and 8 per record: three maps need 28.
    if (4 + maps * 8 > cmap.length) return "a character map cut short";
    for (uint64_t i = 0; i < maps; ++i) {
        const uint8_t* record = bytes + cmap.offset + 4 + i * 8;
        const uint32_t platform = FontU16(record), encoding = FontU16(record + 2);
        // The record's offset counts from the start of the cmap table.
        const uint64_t at = cmap.offset + FontU32(record + 4);
        if (!(platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))) continue;
        // One usable map is enough; one lying past the end only moves the search to the next
        // record.
        if (at + 4 <= size) return nullptr;
    }
    return "no Unicode character map";
}

}  // namespace RUDOImGuiFontData
