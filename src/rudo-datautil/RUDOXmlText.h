// Parsing outside text with TinyXML. The library steps over a multi-byte
// UTF-8 sequence by its lead byte's length without looking for the end of
// the text, so a document ending in a cut sequence ("...\xc7") made it read
// past the terminating NUL into the memory after the text. The text is
// parsed from a copy with NULs after it, enough for the longest sequence,
// so every such step lands on a NUL and the parse ends there.
#pragma once

#include <tinyxml.h>

#include <string>

inline void RUDOParseXmlText(TiXmlDocument& document, const std::string& text,
                             TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING) {
    std::string padded;
    padded.reserve(text.size() + 8);
    padded.append(text);
    padded.append(8, '\0');
    document.Parse(padded.c_str(), nullptr, encoding);
}
