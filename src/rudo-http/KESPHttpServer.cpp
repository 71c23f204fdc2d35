// The embedded HTTP endpoint.
//
// Sections: life cycle; connections and the hand-off (server threads); the
// update (update thread).
#include "rudo-http/KESPHttpServer.h"

#include <civetweb.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "jb-core/jb_alloc.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-http/KESPHttpServerRoot.h"
#include "rudo-lua/RUDOLuaRuntime.h"

namespace {

int HttpServerLogMessage(const mg_connection*, const char*) { return 0; }

// What the server knows of one connection beside the library.
struct HttpConnectionState {
    // The library has sent an error page for the request being read, one
    // that did not reach the hand-off (its request finished or not).
    bool libraryAnswered = false;
};

HttpConnectionState* ConnectionState(const mg_connection* connection) {
    return static_cast<HttpConnectionState*>(mg_get_user_connection_data(connection));
}

KESPHttpServer* ServerOf(const mg_connection* connection) {
    const mg_context* context = mg_get_context(connection);
    return context ? static_cast<KESPHttpServer*>(mg_get_user_data(context)) : nullptr;
}

// The listener's status: a number whose whole part an unsigned 32-bit code
// holds; anything else (not a number, negative, too large, infinite, NaN)
// answers 400. The status may come from the request itself.
uint32_t AnswerStatus(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TNUMBER) return 400;
    const double status = lua_tonumber(L, index);
    if (!(status > -1.0 && status < 4294967296.0)) return 400;
    return static_cast<uint32_t>(status);
}

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle

KESPHttpServer::KESPHttpServer() { JB_RTTI_INIT(RUDOAction); }

KESPHttpServer::~KESPHttpServer() { Stop(); }

bool KESPHttpServer::Start(const Options& given) {
    if (mServer) Stop();
    Options options;
    for (const auto& option : given) {
        if (options.size() == kMaxOptions) break;
        options.push_back(option);
    }
    // The safe defaults of the options the script leaves out, even when
    // they cost the last of a full list: the loopback interface only; a
    // short request time-out, so that clients that send half a request
    // hold the workers for seconds, not the library's half minute; no
    // folder listings; no programs run from the served folder; workers for a few hundred connections at once. Each
    // connection holds a worker until its request has arrived whole or its
    // time-out has passed, so the workers outnumber the slow clients a game's
    // endpoint meets, and the time-out makes room for more.
    const std::pair<const char*, const char*> defaults[] = {
        {"listening_ports", kDefaultListeningPorts},
        {"request_timeout_ms", kDefaultRequestTimeoutMs},
        {"num_threads", kDefaultNumThreads},
        {"enable_directory_listing", "no"},
        // A served folder is files: the library would otherwise run any
        // .cgi, .pl or .php file a client names there as a program.
        {"cgi_pattern", ""},
    };
    for (const auto& [name, value] : defaults) {
        bool given = false;
        for (const auto& option : options) given = given || option.first == name;
        if (given) continue;
        if (options.size() == kMaxOptions) options.pop_back();
        options.emplace_back(name, value);
    }
    std::vector<const char*> list;
    for (const auto& option : options) {
        list.push_back(option.first.c_str());
        list.push_back(option.second.c_str());
    }
    list.push_back(nullptr);

    mg_callbacks callbacks;
    std::memset(&callbacks, 0, sizeof callbacks);
    callbacks.begin_request = &KESPHttpServer::HandOff;
    callbacks.end_request = &KESPHttpServer::OnRequestEnd;
    callbacks.log_message = &HttpServerLogMessage;
    callbacks.init_connection = &KESPHttpServer::OnConnectionOpen;
    callbacks.connection_close = &KESPHttpServer::OnConnectionClose;
    callbacks.http_error = &KESPHttpServer::OnLibraryError;
    {
        RUDOScopedMutexLock lock(mLock);
        mStopping = false;
    }
    mServer = mg_start(&callbacks, this, list.data());
    if (!mServer) return false;
    jb_printf("%s started on port(s) %s with web root [%s]\n", "server_name", mg_get_option(mServer, "listening_ports"),
              mg_get_option(mServer, "document_root"));
    return true;
}

void KESPHttpServer::ReleaseUnanswered(KESPHttpCommandRequest* record) {
    record->bodyLength = 0;
    record->done.store(true, std::memory_order_release);
}

void KESPHttpServer::Stop() {
    {
        RUDOScopedMutexLock lock(mLock);
        mStopping = true;
        // Every waiting request goes back to the library: those queued, those
        // the running update has taken, and the one it is answering (when a
        // listener stops its own server). Each record is read for its next
        // link before it is released, since its thread may delete it at once.
        for (KESPHttpCommandRequest* list : {mQueue, mTaken}) {
            while (list) {
                KESPHttpCommandRequest* next = list->next;
                ReleaseUnanswered(list);
                list = next;
            }
        }
        mQueue = nullptr;
        mTaken = nullptr;
        if (mAnswering) ReleaseUnanswered(mAnswering);
        mAnswering = nullptr;
    }
    if (mServer) mg_stop(mServer);
    mServer = nullptr;
    RUDOScopedMutexLock lock(mLock);
    mStopping = false;
}

int KESPHttpServer::GetPort() const {
    if (!mServer) return 0;
    mg_server_port ports[4];
    std::memset(ports, 0, sizeof ports);
    int n = mg_get_server_ports(mServer, 4, ports);
    return n > 0 ? ports[0].port : 0;
}

// ---------------------------------------------------------------------------
// Connections (a server thread, the one that serves the connection)

int KESPHttpServer::OnConnectionOpen(const mg_connection* connection, void** data) {
    *data = new HttpConnectionState;
    if (KESPHttpServer* self = ServerOf(connection)) self->mConnections.fetch_add(1, std::memory_order_acq_rel);
    return 0;
}

int KESPHttpServer::OnLibraryError(mg_connection* connection, int, const char*) {
    if (HttpConnectionState* state = ConnectionState(connection)) state->libraryAnswered = true;
    return 1;  // the library's own error page
}

void KESPHttpServer::OnRequestEnd(const mg_connection* connection, int) {
    jb_printf("\n");
    if (HttpConnectionState* state = ConnectionState(connection)) state->libraryAnswered = false;
}

// A request the library read whole but found no path for on this server
// (the absolute form of a request line for a host it does not take for its
// own, the asterisk form) is closed by the library without a word and never
// reaches the hand-off; it is answered here as the hand-off refuses it.
// The connection's state ends here: the library forgets it before the
// connection has closed.
void KESPHttpServer::OnConnectionClose(const mg_connection* connection) {
    // A connection without a state was never opened here, nor counted.
    HttpConnectionState* state = ConnectionState(connection);
    if (!state) return;
    const bool answered = state->libraryAnswered;
    delete state;
    if (KESPHttpServer* self = ServerOf(connection)) self->mConnections.fetch_sub(1, std::memory_order_acq_rel);
    const mg_request_info* info = mg_get_request_info(connection);
    if (answered || !info || !info->request_method || info->local_uri) return;
    const KESPHttpRefusal refusal = KESPHttpRefuse(info);
    const char* reason = refusal.status == 400 ? refusal.reason : "The request names nothing on this server.";
    char answer[512];
    const int body = static_cast<int>(std::strlen(reason)) + 24;  // "Error 400: Bad Request\n" and "\n"
    const int n = std::snprintf(answer, sizeof answer,
                                "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain; charset=utf-8\r\n"
                                "Content-Length: %d\r\nConnection: close\r\n\r\nError 400: Bad Request\n%s\n",
                                body, reason);
    if (n > 0 && static_cast<size_t>(n) < sizeof answer)
        mg_write(const_cast<mg_connection*>(connection), answer, static_cast<size_t>(n));
}

// ---------------------------------------------------------------------------
// The hand-off (a server thread, once per request)

int KESPHttpServer::Refuse(mg_connection* connection, const mg_request_info* info) {
    const KESPHttpRefusal refusal = KESPHttpRefuse(info);
    if (!refusal.status) return 0;
    // What follows in the connection (a body not read) is no request.
    mg_disable_connection_keep_alive(connection);
    mg_send_http_error(connection, refusal.status, "%s", refusal.reason);
    return refusal.status;
}

int KESPHttpServer::LeaveToLibrary(mg_connection* connection, const mg_request_info* info) {
    const mg_context* context = mg_get_context(connection);
    const char* root = context ? mg_get_option(context, "document_root") : nullptr;
    if (!root || !*root || !info) return 0;
    if (KESPHttpPathInsideRoot(root, info->local_uri, mg_get_option(context, "index_files"))) return 0;
    // Answered as the library answers a file it does not have.
    mg_send_http_error(connection, 404, "%s", "Error 404: Not Found");
    return 404;
}

int KESPHttpServer::HandOff(mg_connection* connection) {
    const mg_request_info* info = mg_get_request_info(connection);
    if (const int refused = Refuse(connection, info)) return refused;
    auto* self = info ? static_cast<KESPHttpServer*>(info->user_data) : nullptr;
    if (!self) return LeaveToLibrary(connection, info);
    auto* record = new KESPHttpCommandRequest;
    record->connection = connection;
    record->requestInfo = info;
    {
        // Tested and pushed under the lock a stop takes: once a stop has
        // begun, nothing more is queued, so nothing waits on it.
        RUDOScopedMutexLock lock(self->mLock);
        if (self->mStopping) {
            delete record;
            return LeaveToLibrary(connection, info);
        }
        record->next = self->mQueue;
        self->mQueue = record;
    }
    while (!record->done.load(std::memory_order_acquire)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int answered = 0;
    if (record->bodyLength != 0) {
        char head[512];
        int n = std::snprintf(head, sizeof head,
                              "HTTP/1.1 %d OK\r\nContent-Type: %s\r\nContent-Length: %d\r\n"
                              "Access-Control-Allow-Origin:*\r\n\r\n",
                              static_cast<int>(record->status), record->contentType.c_str(),
                              static_cast<int>(record->bodyLength));
        if (n > 0 && static_cast<size_t>(n) < sizeof head) {
            mg_write(connection, head, static_cast<size_t>(n));
            mg_write(connection, record->body, record->bodyLength);
            answered = 1;
        }
    }
    jb_free(record->body);
    delete record;
    return answered ? answered : LeaveToLibrary(connection, info);
}

// ---------------------------------------------------------------------------
// The update (update thread)

void KESPHttpServer::Answer(KESPHttpCommandRequest* record) {
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime || mListenerTableSlot.IsEmpty()) return;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    lua_State* L = state.GetLuaState();
    const int top = lua_gettop(L);
    if (!PushListenerAndSelf(EVENT_HANDLE_REQUEST, state)) {
        lua_settop(L, top);
        return;
    }
    const mg_request_info* info = record->requestInfo;
    auto pushText = [L](const char* text) {
        if (text) lua_pushstring(L, text);
        else lua_pushnil(L);
    };
    pushText(info->request_method);
    pushText(info->request_uri);
    pushText(info->query_string);
    lua_newtable(L);
    for (int i = 0; i < info->num_headers && i < MG_MAX_HEADERS; ++i) {
        if (!info->http_headers[i].name) continue;
        pushText(info->http_headers[i].value);
        lua_setfield(L, -2, info->http_headers[i].name);
    }
    if (state.DebugCall(5, 3) != 0) {
        lua_settop(L, top);
        return;
    }
    // A stop made by the listener has released the record already.
    if (mAnswering != record || lua_isnil(L, top + 1)) {
        lua_settop(L, top);
        return;
    }
    record->status = AnswerStatus(L, top + 1);
    record->contentType = lua_type(L, top + 2) == LUA_TSTRING ? lua_tostring(L, top + 2) : "text/plain";
    size_t n = 0;
    const char* body = nullptr;
    if (lua_type(L, top + 3) == LUA_TSTRING || lua_type(L, top + 3) == LUA_TNUMBER) body = lua_tolstring(L, top + 3, &n);
    if (body && n > 0) {
        record->body = static_cast<char*>(jb_malloc(n));
        std::memcpy(record->body, body, n);
        record->bodyLength = static_cast<uint32_t>(n);
    }
    lua_settop(L, top);
}

size_t KESPHttpServer::CountQueued() {
    RUDOScopedMutexLock lock(mLock);
    size_t n = 0;
    for (KESPHttpCommandRequest* r = mQueue; r; r = r->next) ++n;
    return n;
}

void KESPHttpServer::OnUpdate(double step) {
    {
        RUDOScopedMutexLock lock(mLock);
        mTaken = mQueue;
        mQueue = nullptr;
    }
    for (;;) {
        KESPHttpCommandRequest* record = nullptr;
        {
            RUDOScopedMutexLock lock(mLock);
            record = mTaken;
            if (!record) break;
            mTaken = record->next;
            mAnswering = record;
        }
        Answer(record);
        RUDOScopedMutexLock lock(mLock);
        if (mAnswering == record) {
            record->done.store(true, std::memory_order_release);
            mAnswering = nullptr;
        }
    }
}
