// Parsing outside text with TinyXML, and what the library cannot be trusted
// with done before it sees the text:
//
// - It steps over a multi-byte UTF-8 sequence by its lead byte's length
//   without looking for the end of the text, so a document ending in a cut
//   sequence ("...\xc7") made it read past the terminating NUL. The text is
//   parsed from a copy with NULs after it, enough for the longest sequence,
//   so every such step lands on a NUL and the parse ends there.
// - It searches an element's attribute list on every attribute it adds, so a
//   start tag costs the square of its attribute count (40,000 attributes:
//   seconds). A start tag with more than kRUDOXmlMaxAttributes attributes is
//   refused: nothing is parsed, and the log says which tag and line.
// - It cannot read past an internal DTD subset (<!DOCTYPE a [ ... ]>): the
//   subset is blanked in the copy (its line breaks kept, so lines still
//   count right) and the document parses as if it had none. Entities the
//   subset declares are not expanded: a reference to one stays as written,
//   and the log says so.
//
// A document that does not parse, or holds no element, is reported with the
// library's reason, line and column (what the library read of a broken one
// stays in the document for callers that take it).
#pragma once

#include <tinyxml.h>

#include <cstddef>
#include <cstring>
#include <set>
#include <string>

#include "jb-vfs/JBVfsStdio.h"

constexpr size_t kRUDOXmlMaxAttributes = 1024;

namespace rudoxml {

inline bool At(const std::string& s, size_t i, const char* what) {
    const size_t n = std::strlen(what);
    return i + n <= s.size() && s.compare(i, n, what) == 0;
}

// The index just past the first `end` at or after i (the text's size when none).
inline size_t Past(const std::string& s, size_t i, const char* end) {
    const size_t at = s.find(end, i);
    return at == std::string::npos ? s.size() : at + std::strlen(end);
}

inline int LineAt(const std::string& s, size_t i) {
    int line = 1;
    for (size_t k = 0; k < i && k < s.size(); ++k) line += s[k] == '\n';
    return line;
}

// Blanks the internal subset of the DOCTYPE at i (its "[" to its "]"),
// returning the index after the declaration; the general entities it
// declares go into *entities.
inline size_t BlankSubset(std::string& s, size_t i, std::set<std::string>* entities) {
    size_t open = std::string::npos;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (open == std::string::npos) {
            if (c == '>') return i + 1;
            if (c == '"' || c == '\'') {
                const size_t close = s.find(c, i + 1);
                i = close == std::string::npos ? s.size() : close;
            } else if (c == '[') {
                open = i;
            }
            continue;
        }
        if (c == '"' || c == '\'') {
            const size_t close = s.find(c, i + 1);
            i = close == std::string::npos ? s.size() : close;
        } else if (At(s, i, "<!--")) {
            i = Past(s, i + 4, "-->") - 1;
        } else if (At(s, i, "<!ENTITY")) {
            size_t name = i + 8;
            while (name < s.size() && std::strchr(" \t\r\n", s[name])) ++name;
            size_t end = name;
            while (end < s.size() && !std::strchr(" \t\r\n%\"'>", s[end])) ++end;
            if (end > name) entities->insert(s.substr(name, end - name));  // "%": a parameter entity
        } else if (c == ']') {
            for (size_t k = open; k <= i; ++k)
                if (s[k] != '\n') s[k] = ' ';
            open = std::string::npos;
        }
    }
    return s.size();
}

// One pass over the copy: subsets blanked, start tags' attributes counted.
// False, with the refusal printed, for a tag beyond the limit.
inline bool Prepare(std::string& s, std::set<std::string>* entities) {
    for (size_t i = 0; i < s.size();) {
        if (s[i] != '<') {
            ++i;
        } else if (At(s, i, "<!--")) {
            i = Past(s, i + 4, "-->");
        } else if (At(s, i, "<![CDATA[")) {
            i = Past(s, i + 9, "]]>");
        } else if (At(s, i, "<!DOCTYPE")) {
            i = BlankSubset(s, i + 9, entities);
        } else if (At(s, i, "<?") || At(s, i, "<!") || At(s, i, "</")) {
            i = Past(s, i + 2, ">");
        } else {
            // A start tag: an attribute per "=" outside its quoted values.
            const size_t start = i++;
            size_t attributes = 0;
            for (char quote = 0; i < s.size(); ++i) {
                const char c = s[i];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=') {
                    ++attributes;
                } else if (c == '>') {
                    break;
                }
            }
            if (attributes > kRUDOXmlMaxAttributes) {
                size_t name = start + 1;
                while (name < s.size() && name - start <= 64 && !std::strchr(" \t\r\n/>", s[name])) ++name;
                jb_printf("XML start tag <%s> on line %d has %zu attributes, more than the %zu allowed\n",
                          s.substr(start + 1, name - start - 1).c_str(), LineAt(s, start), attributes,
                          kRUDOXmlMaxAttributes);
                return false;
            }
        }
    }
    return true;
}

// References to the declared entities written as text ("&e;" becomes
// "&amp;e;"), outside comments and CDATA sections, so that the parser keeps
// them as written instead of dropping their "&".
inline std::string KeepReferences(const std::string& s, const std::set<std::string>& entities) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        size_t skip = 0;
        if (At(s, i, "<!--")) skip = Past(s, i + 4, "-->") - i;
        else if (At(s, i, "<![CDATA[")) skip = Past(s, i + 9, "]]>") - i;
        if (skip) {
            out.append(s, i, skip);
            i += skip;
            continue;
        }
        if (s[i] == '&') {
            const size_t semicolon = s.find(';', i + 1);
            if (semicolon != std::string::npos && semicolon - i <= 256 &&
                entities.count(s.substr(i + 1, semicolon - i - 1))) {
                out += "&amp;";
                ++i;
                continue;
            }
        }
        out += s[i++];
    }
    return out;
}

}  // namespace rudoxml

// True when the document parsed without an error and holds an element.
inline bool RUDOParseXmlText(TiXmlDocument& document, const std::string& text,
                             TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING) {
    std::string padded;
    padded.reserve(text.size() + 8);
    padded.append(text);
    std::set<std::string> entities;
    if (!rudoxml::Prepare(padded, &entities)) return false;
    if (!entities.empty()) {
        jb_printf(
            "XML: the entities the document's internal DTD subset declares are not expanded (references to "
            "them stay as written)\n");
        padded = rudoxml::KeepReferences(padded, entities);
    }
    padded.append(8, '\0');
    document.Parse(padded.c_str(), nullptr, encoding);
    if (document.Error()) {
        jb_printf("XML parse error: %s (line %d, column %d)\n", document.ErrorDesc(), document.ErrorRow(),
                  document.ErrorCol());
        return false;
    }
    if (!document.FirstChildElement()) {
        jb_printf("XML document without an element\n");
        return false;
    }
    return true;
}
