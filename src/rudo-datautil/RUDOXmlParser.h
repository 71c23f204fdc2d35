// RUDOXmlParser: XML for scripts. The class functions "parseFile" and
// "parseString" read a whole document into one nested Lua table per element
// (the table tree: "type", "attributes", "children" by tag name, "value");
// an instance is a streaming reader over a script stream (JBXmlReader).
//
// Whole documents are parsed by a recursive descent library, so a document
// nested deeper than kMaxDepth levels is refused before parsing, with the
// message "XML nesting deeper than %d levels\n", rather than letting the
// recursion run out of stack. A start tag with more than 1024 attributes is
// refused too, an internal DTD subset is skipped (its entities are not
// expanded), and a document that does not parse gives nil with the
// library's reason in the log (RUDOXmlText.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "rudo-data/RUDOStream.h"
#include "rudo-datautil/JBXmlReader.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"

class TiXmlElement;
struct lua_State;

class RUDOXmlParser : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOXmlParser)
    RUDOXmlParser() { JB_RTTI_INIT(RUDOLuaObject); }
    ~RUDOXmlParser() override;

    static constexpr uint32_t kMaxDepth = 1024;

    void SetStream(RUDOStream* stream);
    JBXmlReader& GetReader() { return mReader; }

    // The deepest element nesting of the text, counted from its tags; an
    // upper bound of what a parser reaches (mismatched tags only add).
    // Stops counting once `limit` is passed.
    static uint32_t NestingDepth(const char* text, size_t size, uint32_t limit);
    // Whether a whole document may be handed to the recursive parser; prints
    // the refusal when not.
    static bool CheckDepth(const char* text, size_t size);

    // Pushes the table tree of an element (nothing for null); the shared
    // entry of "parseFile", "parseString" and the HTTP task. Lives in the
    // script face (RUDOXmlParserLua.cpp).
    static void PushElementTable(const TiXmlElement* element, lua_State* L);

private:
    JBXmlReader mReader;
    RUDOLuaSharedPtr<RUDOStream> mStream;
};
