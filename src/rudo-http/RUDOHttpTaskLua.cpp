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
        /// Verb for `setVerb`: GET.
        {"HTTP_GET", RUDOHttpTaskBase::HTTP_GET},
        /// Verb: HEAD (the headers without the body).
        {"HTTP_HEAD", RUDOHttpTaskBase::HTTP_HEAD},
        /// Verb: POST.
        {"HTTP_POST", RUDOHttpTaskBase::HTTP_POST},
        /// Verb: PUT.
        {"HTTP_PUT", RUDOHttpTaskBase::HTTP_PUT},
        /// Verb: DELETE.
        {"HTTP_DELETE", RUDOHttpTaskBase::HTTP_DELETE},
    });
    face.Methods({
        /// () -> nothing
        /// Asks a transfer in flight to stop; it ends as a failed one, the completion function still being called.
        {"cancel", "U", [](RUDOHttpTaskBase& self, RUDOLuaCall& call) { self.Cancel(); }},
        // Why the last transfer failed, in libcurl's words; nil when it did not.
        /// () -> message: string or nil
        /// Why the last transfer failed (no connection, a refused certificate, a timeout, an error status with `setFailOnError`); nil after one that did not fail.
        {"getError", "U",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) {
             if (self.mError.empty()) call.ReturnNil();
             else call.Return(self.mError);
         }},
        /// () -> progress: number
        /// How far the transfer has come, 0 to 1 (of the announced size; 0 while it is unknown); safe to poll each step while it runs.
        {"getProgress", "U", [](RUDOHttpTaskBase& self, RUDOLuaCall& call) { call.Return(self.mProgress.load()); }},
        /// () -> code: number
        /// The HTTP status of the last answer (200, 404, ...); 0 while none came.
        {"getResponseCode", "U", [](RUDOHttpTaskBase& self, RUDOLuaCall& call) { call.Return(self.mResponseCode); }},
        /// (name: string) -> value: string or nil
        /// A header of the last answer by name; nil when it had none.
        {"getResponseHeader", "US",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) {
             const std::string* value = self.FindResponseHeader(call.Next<const char*>(""));
             if (value) call.Return(*value);
             else call.ReturnNil();
         }},
        /// () -> size: number [bytes]
        /// The size of the body received.
        {"getSize", "U",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) { call.Return(static_cast<double>(self.mBody.size())); }},
        /// () -> body: string or nothing
        /// The body received as a string (any bytes); nothing when it is empty or went to a stream set by `setStream`.
        {"getString", "U",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) {
             if (self.mBody.empty()) return;
             call.Push(self.mBody.data(), self.mBody.size());
             call.Returned(1);
         }},
        /// (url: string, userAgent: string = the engine's, verbose: boolean = false, blocking: boolean = false) -> nothing
        /// Sets the URL and GET (forgetting a body set before) and performs the request: in the background by default, the completion function of `setCallback` then running in a later step; with blocking true the call returns when the transfer has ended.
        {"httpGet", "US***",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) {
             const char* url = call.Next<const char*>("");
             const char* agent = call.Next<const char*>(RUDOHttpTaskBase::kDefaultUserAgent);
             bool verbose = call.Next(false);
             bool blocking = call.Next(false);
             self.HttpGet(url, agent, verbose);
             PerformHttpTask(self, blocking);
         }},
        /// (url: string, body: string or RUDODataBuffer, userAgent: string = the engine's, verbose: boolean = false, blocking: boolean = false) -> nothing
        /// Sets the URL, POST and the body (copied) and performs the request, in the background unless blocking. Trap: with a body that is neither a string nor a buffer nothing is set, and the task performs as it was set up before.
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
        /// () -> busy: boolean
        /// Whether a transfer is under way (from a perform until the completion function is called).
        {"isBusy", "U", [](RUDOHttpTaskBase& self, RUDOLuaCall& call) { call.Return(self.mBusy); }},
        /// () -> root: table or nil
        /// The body read as XML: a table of its first element as `RUDOXmlParser.parseString` gives it; nil when it is no XML, nothing for an empty body.
        {"parseXml", "U",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) {
             TiXmlDocument document;
             if (!self.ParseBodyXml(document)) return;
             const TiXmlElement* root = document.FirstChildElement();
             if (root) PushHttpXmlElement(call, root);
             else lua_pushnil(call);
             call.Returned(1);
         }},
        /// () -> nothing
        /// Performs the request as set up, in the background: the call returns at once and the completion function runs on the main thread in a later step. Setters are refused (logged) until then.
        {"performAsync", "U", [](RUDOHttpTaskBase& self, RUDOLuaCall& call) { PerformHttpTask(self, false); }},
        /// () -> nothing
        /// Performs the request as set up and returns when the transfer has ended (the game stands still meanwhile, up to the timeout); the completion function has run by then.
        {"performSync", "U", [](RUDOHttpTaskBase& self, RUDOLuaCall& call) { PerformHttpTask(self, true); }},
        /// (f: function(task, responseCode) = none) -> nothing
        /// The function called when a transfer ends, with the task and the response code (0 when no answer came); the status, headers and body can be read in it. Anything but a function clears it.
        {"setCallback", "UF",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) {
             if (call.IsType(call.Position(), LUA_TFUNCTION)) self.mCallback.SetRef(&self, call, call.Position());
             else self.mCallback.Clear();
         }},
        /// (file: string) -> nothing
        /// The file the task's cookies are written to when it is done with them.
        {"setCookieDst", "US",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) { self.SetCookieDst(call.Next<const char*>("")); }},
        /// (file: string) -> nothing
        /// The file cookies are read from at the start of each transfer.
        {"setCookieSrc", "US",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) { self.SetCookieSrc(call.Next<const char*>("")); }},
        /// (body: string or RUDODataBuffer) -> nothing
        /// Sets the body to send (copied) with POST or PUT.
        {"setBody", "U*",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) {
             WithHttpBodyBytes(call, call.Position(),
                               [&](const void* bytes, size_t size) { self.SetBody(bytes, size); });
         }},
        /// (on: boolean = false) -> nothing
        /// Whether an answer of status 400 or above counts as a failure (getError says so, and its body is not kept): on for a new task; `setFailOnError(false)` keeps error answers' bodies.
        {"setFailOnError", "UB",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) { self.SetFailOnError(call.Next(false)); }},
        /// (on: boolean = false) -> nothing
        /// Whether a redirect answer is followed to its new place.
        {"setFollowRedirects", "UB",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) { self.mFollowRedirects = call.Next(false) ? 1 : 0; }},
        /// (name: string, value: string) -> nothing
        /// Adds a request header sent with every perform from then on.
        {"setHeader", "US*",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) {
             const char* name = call.Next<const char*>("");
             const char* value = call.Next<const char*>("");
             self.SetHeader(name, value);
         }},
        // Verification stays on unless the script turns it off by name:
        // setSSLOptions(false, false).
        /// (verifyPeer: boolean = true, verifyHost: boolean = true, caFile: string = the system's) -> nothing
        /// How HTTPS certificates are checked; both checks stay on unless turned off by name (false, false), and caFile names a certificate bundle to trust instead of the system's.
        {"setSSLOptions", "U***",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) {
             bool peer = call.Next(true);
             bool host = call.Next(true);
             const char* caFile = call.IsType(call.Position(), LUA_TSTRING) ? call.Next<const char*>(nullptr) : nullptr;
             self.SetSSLOptions(peer, host, caFile);
         }},
        /// (stream: RUDOStream = none) -> nothing
        /// Sends the body received into this stream instead of keeping it (for large downloads to a file); refused (logged) while a transfer runs.
        {"setStream", "UU",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) {
             // The worker writes into the stream while the transfer runs.
             auto* curl = dynamic_cast<RUDOHttpTaskCurl*>(&self);
             if (curl && curl->RefuseInFlight("setStream")) return;
             RUDOStream* stream = call.GetLuaObject<RUDOStream>(call.Position(), false);
             self.mStream.Set(&self, stream);
         }},
        /// (seconds: number = 15) -> nothing
        /// The longest a whole transfer may take; it fails after that.
        {"setTimeout", "UN",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) {
             self.mTimeout = call.Next<uint32_t>(RUDOHttpTaskBase::kDefaultTimeout);
         }},
        /// (url: string) -> nothing
        /// The address the next perform asks (http:// or https://).
        {"setUrl", "US", [](RUDOHttpTaskBase& self, RUDOLuaCall& call) { self.SetUrl(call.Next<const char*>("")); }},
        /// (agent: string = the engine's) -> nothing
        /// The User-Agent header sent.
        {"setUserAgent", "U*",
         [](RUDOHttpTaskBase& self, RUDOLuaCall& call) {
             self.SetUserAgent(call.Next<const char*>(RUDOHttpTaskBase::kDefaultUserAgent));
         }},
        /// (verb: number = HTTP_GET) -> nothing
        /// The request's method: one of the HTTP_ constants.
        {"setVerb", "UN", [](RUDOHttpTaskBase& self, RUDOLuaCall& call) { self.SetVerb(call.Next<uint32_t>(0)); }},
        /// (on: boolean = false) -> nothing
        /// Whether the transfer logs every step it takes (for finding out why one fails).
        {"setVerbose", "U*", [](RUDOHttpTaskBase& self, RUDOLuaCall& call) { self.SetVerbose(call.Next(false)); }},
    });
}

/// local task = RUDOHttpTaskCurl.new()
/// task:setCallback(function(t, code) end)   -- in a later step: code the HTTP status, t:getString() the body
/// task:setUrl("http://127.0.0.1:8093/score")
/// task:setTimeout(5)                        -- seconds; then task:performAsync() asks without waiting
RUDO_LUA_FACE(RUDOHttpTaskCurl) {}
