// The script face of "KESPHttpServer": its event constant, and "start" and
// "stop" in place of the action's own.
#include "rudo-http/KESPHttpServer.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

// The name = value pairs of the table at `index` (none when it is no
// table), in traversal order; a key or value that is not a string becomes
// empty text, and pairs past the first kMaxOptions are left out.
KESPHttpServer::Options ReadServerOptions(RUDOLuaCall& call, int index) {
    KESPHttpServer::Options options;
    if (!call.IsType(index, LUA_TTABLE)) return options;
    lua_State* L = call;
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        auto text = [L](int at) {
            return lua_type(L, at) == LUA_TSTRING ? std::string(lua_tostring(L, at)) : std::string();
        };
        if (options.size() < KESPHttpServer::kMaxOptions) options.emplace_back(text(-2), text(-1));
        lua_pop(L, 1);
    }
    return options;
}

}  // namespace

/// local server = KESPHttpServer.new()
/// server:setListener(KESPHttpServer.EVENT_HANDLE_REQUEST, function(_, method, uri)
///     if uri == "/score" then return 200, "application/json", '{"score": 42}' end   -- else the server's 404
/// end)
/// server:start({listening_ports = "127.0.0.1:8093"})   -- options are strings
RUDO_LUA_FACE(KESPHttpServer) {
    face.Constants({
        /// Event, listener(server, method, uri, query, headers) -> status, contentType, body: answers one request in a simulation step (query is the text after "?" or nil, headers a table); a nil status or empty body leaves it to the server (404 without a document root).
        {"EVENT_HANDLE_REQUEST", KESPHttpServer::EVENT_HANDLE_REQUEST},
    });
    face.Methods({
        // start(options): a table of name = value; a key or value that is not
        // a string becomes empty text. At most 49 pairs are passed on.
        /// (options: table = {}) -> nothing
        /// Starts serving HTTP (a running server is restarted) and starts the action; a server that cannot start (its port in use, an option refused) logs an error and stays stopped; options are strings by name: "listening_ports" ("127.0.0.1:8080" by default, this machine only), "document_root" (a folder to serve files from; none by default), "num_threads" (256 workers by default), "request_timeout_ms" (2000 by default: the time for a request's line and headers to arrive), "enable_directory_listing", "cgi_pattern" (empty by default: no file in the folder is run as a program). Requests with an encoded NUL in the path or an absolute or asterisk request line are answered 400, bodies over 1 MiB 413, before any listener sees them. Each request reaches the EVENT_HANDLE_REQUEST listener in a later simulation step; the server's thread waits until it has answered.
        {"start", "U*",
         [](KESPHttpServer& self, RUDOLuaCall& call) {
             const KESPHttpServer::Options options = ReadServerOptions(call, call.Position());
             // A port in use, or an option the library refuses: the server
             // stays stopped, and the game is told.
             if (!self.Start(options))
                 RUDOLogReporter::LogF(&call, LOG_ERROR,
                                       "%s: the server did not start (a listening port in use or not valid, or an "
                                       "option the server refuses)\n",
                                       call.CalledName());
             self.StartDefault(false);
         }},
        /// () -> nothing
        /// Stops serving: requests waiting or being answered are let go, then the server's threads end; the action stops.
        {"stop", "U",
         [](KESPHttpServer& self, RUDOLuaCall& call) {
             self.KESPHttpServer::Stop();
             self.RUDOAction::Stop();
         }},
    });
}
