// The script face of the XML parser: the table tree of a whole document
// ("parseFile", "parseString") and the streaming reader's methods.
#include <tinyxml.h>

#include <set>
#include <string>

#include "jb-stream/JBFileStream.h"
#include "rudo-datautil/RUDOXmlParser.h"
#include "rudo-datautil/RUDOXmlText.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/object/RUDOLuaFace.h"

void RUDOXmlParser::PushElementTable(const TiXmlElement* element, lua_State* L) {
    if (!element) return;
    // Each level holds the table, the children table and one array.
    if (!lua_checkstack(L, 8)) return;
    lua_newtable(L);
    lua_pushstring(L, element->Value());
    lua_setfield(L, -2, "type");

    if (const TiXmlAttribute* a = element->FirstAttribute()) {
        lua_newtable(L);
        for (; a; a = a->Next()) {
            lua_pushstring(L, a->Value());
            lua_setfield(L, -2, a->Name());
        }
        lua_setfield(L, -2, "attributes");
    }

    std::set<std::string> names;  // plain byte order
    for (const TiXmlElement* c = element->FirstChildElement(); c; c = c->NextSiblingElement()) names.insert(c->Value());
    if (!names.empty()) {
        lua_newtable(L);
        for (const std::string& name : names) {
            lua_newtable(L);
            int index = 1;
            for (const TiXmlElement* c = element->FirstChildElement(name.c_str()); c;
                 c = c->NextSiblingElement(name.c_str())) {
                PushElementTable(c, L);
                lua_rawseti(L, -2, index++);
            }
            lua_setfield(L, -2, name.c_str());
        }
        lua_setfield(L, -2, "children");
    }

    const TiXmlNode* first = element->FirstChild();
    if (first && first->ToText()) {
        lua_pushstring(L, first->Value());
        lua_setfield(L, -2, "value");
    }
}

namespace {

// Parses a whole document and pushes its first element's table, or nil.
void XmlPushDocument(RUDOLuaCall& call, const std::string& text) {
    if (!RUDOXmlParser::CheckDepth(text.data(), text.size())) {
        call.ReturnNil();
        return;
    }
    TiXmlDocument doc;
    // A broken document gives nil, not the part read before the error.
    const TiXmlElement* root = RUDOParseXmlText(doc, text) ? doc.FirstChildElement() : nullptr;
    if (!root) {
        call.ReturnNil();
        return;
    }
    const int top = lua_gettop(call);
    RUDOXmlParser::PushElementTable(root, call);
    call.Returned(lua_gettop(call) - top);
}


}  // namespace

/// local level = RUDOByteStream.new()
/// level:open('<level><tile x="1" y="2"/></level>')
/// local parser = RUDOXmlParser.new()
/// parser:setStream(level)
/// local event = parser:step()   -- ELEMENT_BEGIN: <level>; step on until DONE
RUDO_LUA_FACE(RUDOXmlParser) {
    face.Constants({
        /// Event of `step`: the document has been read to its end (or no stream is set).
        {"DONE", JBXmlReader::DONE},
        /// Event of `step`: an element that opens and closes at once (`<a x="1"/>`) was read whole.
        {"ELEMENT", JBXmlReader::ELEMENT},
        /// Event of `step`: an element begins; its name and attributes can be read (its text once it ends).
        {"ELEMENT_BEGIN", JBXmlReader::ELEMENT_BEGIN},
        /// Event of `step`: an element ends; its name, attributes and text (when it has no child element) can be read.
        {"ELEMENT_END", JBXmlReader::ELEMENT_END},
        /// Event of `step`: the text is no XML; `getErrorString` and `getLineNumber` say why and where.
        {"XML_ERROR", JBXmlReader::XML_ERROR},
    });
    // Both class functions check their argument whatever the type-check switch says.
    face.Functions({
        /// (path: string) -> root: table or nil
        /// Class function: reads a whole XML file into a table of its first element: {type = name, attributes = {name = value}, children = {name = {element...}}, value = text}; nil when it does not parse. A missing file is reported.
        {"parseFile", nullptr,
         [](RUDOLuaCall& call) {
             if (!call.CheckParams(call.Position(), "S", true)) return;
             const char* path = call.Next<const char*>("");
             if (!RUDOLogReporter::CheckFileExists(path, &call)) return;
             JBFileStream file;
             if (!file.OpenRead(path)) return;
             std::string text;
             char chunk[4096];
             for (;;) {
                 JBStreamResult r = file.ReadBytes(chunk, sizeof chunk);
                 if (r.size == 0) break;
                 text.append(chunk, r.size);
             }
             file.Close();
             // As the library's own file loader does: line ends become "\n".
             std::string lines;
             lines.reserve(text.size());
             for (size_t i = 0; i < text.size(); ++i) {
                 if (text[i] != '\r') {
                     lines += text[i];
                 } else {
                     lines += '\n';
                     if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
                 }
             }
             XmlPushDocument(call, lines);
         }},
        /// (text: string) -> root: table or nil
        /// Class function: an XML text as a table of its first element, shaped as `parseFile` gives it; nil when it does not parse.
        {"parseString", nullptr,
         [](RUDOLuaCall& call) {
             if (!call.CheckParams(call.Position(), "S", true)) return;
             size_t n = 0;
             const char* s = lua_tolstring(call, call.Position(), &n);
             XmlPushDocument(call, std::string(s, n));
         }},
    });
    face.Methods({
        /// (stream: RUDOStream) -> nothing
        /// Sets the stream `step` reads XML from, from its cursor; without a stream the reader reads nothing.
        {"setStream", "U*",
         [](RUDOXmlParser& self, RUDOLuaCall& call) {
             RUDOStream* stream =
                 call.IsType(call.Position(), LUA_TUSERDATA) ? call.NextObject<RUDOStream>(false) : nullptr;
             self.SetStream(stream);
         }},
        /// () -> event: number
        /// Reads on to the next element event and answers it (ELEMENT_BEGIN, ELEMENT, ELEMENT_END, DONE or XML_ERROR): loop until DONE or XML_ERROR to walk a large document without building its table.
        {"step", "U",
         [](RUDOXmlParser& self, RUDOLuaCall& call) {
             self.GetReader().Step();
             call.Return(self.GetReader().GetEvent());
         }},
        /// () -> name: string
        /// The name of the element the last step met; nothing when there is none.
        {"getElementName", "U",
         [](RUDOXmlParser& self, RUDOLuaCall& call) {
             if (const JBXmlElement* e = self.GetReader().GetElement()) call.Return(e->name);
         }},
        /// () -> text: string
        /// The text inside the element the last step met, once it is whole: after a step that answered ELEMENT_END or ELEMENT (at ELEMENT_BEGIN it is not read yet, and the call answers nothing); nothing when the element has none.
        {"getElementText", "U",
         [](RUDOXmlParser& self, RUDOLuaCall& call) {
             const JBXmlElement* e = self.GetReader().GetElement();
             if (e && !e->text.empty()) call.Return(e->text);
         }},
        /// (name: string) -> value: string
        /// The value of one attribute of the current element; nothing when it has none by that name.
        {"getElementAttribute", "US",
         [](RUDOXmlParser& self, RUDOLuaCall& call) {
             const JBXmlElement* e = self.GetReader().GetElement();
             const char* name = call.Next<const char*>("");
             if (e && e->HasAttribute(name)) call.Return(e->GetAttribute(name));
         }},
        /// () -> attributes: table, count: number
        /// The current element's attributes as a table {name = value} and their count; nothing when there is no element.
        {"getElementAttributes", "U",
         [](RUDOXmlParser& self, RUDOLuaCall& call) {
             const JBXmlElement* e = self.GetReader().GetElement();
             if (!e) return;
             lua_createtable(call, 0, static_cast<int>(e->attributes.size()));
             for (const auto& kv : e->attributes) {
                 lua_pushlstring(call, kv.second.data(), kv.second.size());
                 lua_setfield(call, -2, kv.first.c_str());
             }
             call.Returned(1);
             call.Return(static_cast<double>(e->attributes.size()));
         }},
        /// () -> message: string
        /// Why the text is no XML after a step answered XML_ERROR; nothing otherwise.
        {"getErrorString", "U",
         [](RUDOXmlParser& self, RUDOLuaCall& call) {
             if (const char* s = self.GetReader().GetErrorString()) call.Return(s);
         }},
        /// () -> line: number
        /// The line the reader has come to (for messages about the element or the error).
        {"getLineNumber", "U",
         [](RUDOXmlParser& self, RUDOLuaCall& call) {
             call.Return(static_cast<double>(self.GetReader().GetLineNumber()));
         }},
    });
}
