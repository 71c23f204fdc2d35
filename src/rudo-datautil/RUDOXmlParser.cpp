/*
 * Ties a script stream to the streaming reader, and measures how deeply a text's tags nest so that
 * over-deep documents are turned away before a recursive parse. The measuring is one flat scan
 * with a counter, so its own stack use doesn't grow with the nesting.
 */
#include "rudo-datautil/RUDOXmlParser.h"

#include <cstring>

#include "jb-vfs/JBVfsStdio.h"

RUDOXmlParser::~RUDOXmlParser() {
    // The reader works from a plain pointer to the stream, so it lets go before the reference is
    // dropped.
    mReader.Reset();
    mStream.Set(this, nullptr);
}

void RUDOXmlParser::SetStream(RUDOStream* stream) {
    mStream.Set(this, stream);
    if (stream) {
        mReader.SetStream(static_cast<JBStream*>(stream));
    } else {
        mReader.Reset();
    }
}

namespace {

// Moves past the first occurrence of `end` from `p`; the end of the text
// when it never comes.
const char* XmlSkipPast(const char* p, const char* stop, const char* end) {
    const size_t n = std::strlen(end);
    for (; p + n <= stop; ++p)
        if (std::memcmp(p, end, n) == 0) return p + n;
    return stop;
}

}  // namespace

uint32_t RUDOXmlParser::NestingDepth(const char* text, size_t size, uint32_t limit) {
    const char* p = text;
    const char* stop = text + size;
    uint32_t depth = 0, deepest = 0;
    while (p < stop) {
        if (*p != '<') {
            ++p;
            continue;
        }
        // Comments and CDATA must be tested before the general "<!" case, which stops at the first
        // ">": in "<!-- a > <b> -->" it would go on to count <b>.
        if (stop - p >= 4 && std::memcmp(p, "<!--", 4) == 0) {
            p = XmlSkipPast(p + 4, stop, "-->");
        } else if (stop - p >= 9 && std::memcmp(p, "<![CDATA[", 9) == 0) {
            p = XmlSkipPast(p + 9, stop, "]]>");
        } else if (stop - p >= 2 && (p[1] == '?' || p[1] == '!')) {
            p = XmlSkipPast(p + 2, stop, ">");
        } else if (stop - p >= 2 && p[1] == '/') {
            // An end tag with nothing open leaves the unsigned depth at 0 instead of wrapping it.
            if (depth) --depth;
            p = XmlSkipPast(p + 2, stop, ">");
        } else {
            // A start tag: walk to its end, past quoted attribute values.
            ++p;
            char quote = 0;
            bool selfClosing = false;
            for (; p < stop; ++p) {
                if (quote) {
                    if (*p == quote) quote = 0;
                } else if (*p == '"' || *p == '\'') {
                    quote = *p;
                } else if (*p == '>') {
                    selfClosing = p[-1] == '/';
                    ++p;
                    break;
                }
            }
            if (!selfClosing) {
                ++depth;
                if (depth > deepest) deepest = depth;
                // With limit 1024, the 1025th open level returns 1025 at once, which CheckDepth
                // refuses; exactly 1024 passes.
                if (deepest > limit) return deepest;
            }
        }
    }
    return deepest;
}

bool RUDOXmlParser::CheckDepth(const char* text, size_t size) {
    if (NestingDepth(text, size, kMaxDepth) <= kMaxDepth) return true;
    jb_printf("XML nesting deeper than %u levels\n", static_cast<unsigned>(kMaxDepth));
    return false;
}
