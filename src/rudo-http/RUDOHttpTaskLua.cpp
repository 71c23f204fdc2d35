// The script face of the HTTP client task ("RUDOHttpTaskCurl"): its verb
// constants and methods, and the XML table tree of "parseXml".
#include <tinyxml.h>

#include <set>
#include <string>

#include "rudo-data/RUDODataBuffer.h"
#include "rudo-http/RUDOHttpTask.h"
#include "rudo-datautil/RUDOXmlText.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

// One table per element: "type", "attributes" (document order), "children"
// (an array per distinct child name, names in byte order, elements in
// document order) and "value" (when the first child node is text).
void PushHttpXmlElement(lua_State* L, const TiXmlElement* element) {
    if (!element) return;
    lua_newtable(L);
    lua_pushstring(L, element->Value());
    lua_setfield(L, -2, "type");
    if (const TiXmlAttribute* attribute = element->FirstAttribute()) {
        lua_newtable(L);
        for (; attribute; attribute = attribute->Next()) {
            lua_pushstring(L, attribute->Value());
            lua_setfield(L, -2, attribute->Name());
        }
        lua_setfield(L, -2, "attributes");
    }
    std::set<std::string> names;
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
        names.insert(child->Value());
    if (!names.empty()) {
        lua_newtable(L);
        for (const std::string& name : names) {
            lua_newtable(L);
            int index = 1;
            for (const TiXmlElement* child = element->FirstChildElement(name.c_str()); child;
                 child = child->NextSiblingElement(name.c_str())) {
                PushHttpXmlElement(L, child);
                lua_rawseti(L, -2, index++);
            }
            lua_setfield(L, -2, name.c_str());
        }
        lua_setfield(L, -2, "children");
    }
    if (const TiXmlNode* first = element->FirstChild()) {
        if (const TiXmlText* text = first->ToText()) {
            lua_pushstring(L, text->Value());
            lua_setfield(L, -2, "value");
        }
    }
}

// The bytes of a body argument: a data buffer (copied under its lock) or a
// string. False for any other value.
template <class F>
bool WithHttpBodyBytes(RUDOLuaCall& call, int index, F&& use) {
    if (call.IsType(index, LUA_TSTRING)) {
        size_t size = 0;
        const char* bytes = lua_tolstring(call, index, &size);
        use(bytes, size);
        return true;
    }
    if (RUDODataBuffer* buffer = call.GetLuaObject<RUDODataBuffer>(index, false)) {
        uint8_t* bytes = nullptr;
        size_t size = 0;
        buffer->Lock(&bytes, &size);
        use(bytes, size);
        buffer->Unlock();
        return true;
    }
    return false;
}

void PerformHttpTask(RUDOHttpTaskBase& self, bool blocking) {
    self.mBusy = true;
    if (blocking) self.PerformSync();
    else self.PerformAsync();
}

}  // namespace

RUDO_LUA_FACE(RUDOHttpTaskBase) {
    face.Constants({
        {"HTTP_GET", RUDOHttpTaskBase::HTTP_GET},
        {"HTTP_HEAD", RUDOHttpTaskBase::HTTP_HEAD},
        {"HTTP_POST", RUDOHttpTaskBase::HTTP_POST},
        {"HTTP_PUT", RUDOHttpTaskBase::HTTP_PUT},
        {"HTTP_DELETE", RUDOHttpTaskBase::HTTP_DELETE},
    });
    face.Methods({
        {"cancel", "U", [](RUDOHttpTaskBase& self, RUDOLuaCall& call) { self.Cancel(); }},
        // Why the last transfer failed, in libcurl's words; nil when it did not.
        {"getError", "U",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) {
             if (self.mError.empty()) call.ReturnNil();
             else call.Return(self.mError);
         }},
        {"getProgress", "U",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) { call.Return(self.mProgress.load()); }},
        {"getResponseCode", "U",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) { call.Return(self.mResponseCode); }},
        {"getResponseHeader", "US",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) {
             const std::string* value = self.FindResponseHeader(call.Next<const char*>(""));
             if (value) call.Return(*value);
             else call.ReturnNil();
         }},
        {"getSize", "U",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) { call.Return(static_cast<double>(self.mBody.size())); }},
        {"getString", "U",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) {
             if (self.mBody.empty()) return;
             call.Push(self.mBody.data(), self.mBody.size());
             call.Returned(1);
         }},
        {"httpGet", "US***",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) {
             const char* url = call.Next<const char*>("");
             const char* agent = call.Next<const char*>(RUDOHttpTaskBase::kDefaultUserAgent);
             bool verbose = call.Next(false);
             bool blocking = call.Next(false);
             if (auto* curl = dynamic_cast<RUDOHttpTaskCurl*>(&self)) curl->DropBody();
             self.SetUrl(url);
             self.SetVerb(RUDOHttpTaskBase::HTTP_GET);
             self.SetUserAgent(agent);
             self.SetVerbose(verbose);
             PerformHttpTask(self, blocking);
         }},
        {"httpPost", "US****",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) {
             const char* url = call.Next<const char*>("");
             const int bodyIndex = call.Position();
             call.Skip();
             const char* agent = call.Next<const char*>(RUDOHttpTaskBase::kDefaultUserAgent);
             bool verbose = call.Next(false);
             bool blocking = call.Next(false);
             WithHttpBodyBytes(call, bodyIndex, [&](const void* bytes, size_t size) {
                 self.HttpPost(url, agent, bytes, size, verbose);
             });
             PerformHttpTask(self, blocking);
         }},
        {"isBusy", "U", [](RUDOHttpTaskBase& self, RUDOLuaCall& call) { call.Return(self.mBusy); }},
        {"parseXml", "U",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) {
             if (self.mBody.empty()) return;
             std::string text(self.mBody.begin(), self.mBody.end());
             TiXmlDocument document;
             RUDOParseXmlText(document, text);
             const TiXmlElement* root = document.FirstChildElement();
             if (root) PushHttpXmlElement(call, root);
             else lua_pushnil(call);
             call.Returned(1);
         }},
        {"performAsync", "U", [](RUDOHttpTaskBase& self, RUDOLuaCall& call) { PerformHttpTask(self, false); }},
        {"performSync", "U", [](RUDOHttpTaskBase& self, RUDOLuaCall& call) { PerformHttpTask(self, true); }},
        {"setCallback", "UF",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) {
             if (call.IsType(call.Position(), LUA_TFUNCTION)) self.mCallback.SetRef(&self, call, call.Position());
             else self.mCallback.Clear();
         }},
        {"setCookieDst", "US",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) { self.SetCookieDst(call.Next<const char*>("")); }},
        {"setCookieSrc", "US",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) { self.SetCookieSrc(call.Next<const char*>("")); }},
        {"setBody", "U*",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) {
             WithHttpBodyBytes(call, call.Position(),
                               [&](const void* bytes, size_t size) { self.SetBody(bytes, size); });
         }},
        {"setFailOnError", "UB",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) { self.SetFailOnError(call.Next(false)); }},
        {"setFollowRedirects", "UB",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) { self.mFollowRedirects = call.Next(false) ? 1 : 0; }},
        {"setHeader", "US*",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) {
             const char* name = call.Next<const char*>("");
             const char* value = call.Next<const char*>("");
             self.SetHeader(name, value);
         }},
        // Verification stays on unless the script turns it off by name:
        // setSSLOptions(false, false).
        {"setSSLOptions", "U***",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) {
             bool peer = call.Next(true);
             bool host = call.Next(true);
             const char* caFile = call.IsType(call.Position(), LUA_TSTRING) ? call.Next<const char*>(nullptr) : nullptr;
             self.SetSSLOptions(peer, host, caFile);
         }},
        {"setStream", "UU",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) {
             // The worker writes into the stream while the transfer runs.
             auto* curl = dynamic_cast<RUDOHttpTaskCurl*>(&self);
             if (curl && curl->RefuseInFlight("setStream")) return;
             RUDOStream* stream = call.GetLuaObject<RUDOStream>(call.Position(), false);
             self.mStream.Set(&self, stream);
         }},
        {"setTimeout", "UN",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) {
             self.mTimeout = call.Next<uint32_t>(RUDOHttpTaskBase::kDefaultTimeout);
         }},
        {"setUrl", "US", [](RUDOHttpTaskBase& self, RUDOLuaCall& call) { self.SetUrl(call.Next<const char*>("")); }},
        {"setUserAgent", "U*",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) {
             self.SetUserAgent(call.Next<const char*>(RUDOHttpTaskBase::kDefaultUserAgent));
         }},
        {"setVerb", "UN", [](RUDOHttpTaskBase& self, RUDOLuaCall& call) { self.SetVerb(call.Next<uint32_t>(0)); }},
        {"setVerbose", "U*", [](RUDOHttpTaskBase& self, RUDOLuaCall& call) { self.SetVerbose(call.Next(false)); }},
    });
}

RUDO_LUA_FACE(RUDOHttpTaskCurl) {}
