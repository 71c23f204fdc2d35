// KESPHttpServer: an HTTP/1.1 endpoint whose requests a script answers.
//
// An action that runs the embedded web server with the script's options.
// Each request runs on one of the server's threads, which hands it to the
// update thread (HandOff) and waits until the action's update has called the
// script's EVENT_HANDLE_REQUEST listener:
//     listener(server, method, uri, queryString, headers) -> status, contentType, body
// A nil status or an empty body leaves the request to the server itself.
//
// Safe defaults: without "listening_ports" the endpoint listens on
// 127.0.0.1:8080 only, and without "document_root" the server has none, so
// nothing is served from the disk unless the script names a folder. Without
// "request_timeout_ms" a request's line and headers must arrive whole within
// 2 s, and without "num_threads" the server keeps 256 workers, so that a few
// hundred clients that send their requests slowly or not at all still leave
// workers for whole requests; without "enable_directory_listing" = "yes"
// folders are not listed. A file whose real path leaves the folder (a
// symbolic link out of it) is never served: 404. Requests it cannot serve as
// they read are refused before the script sees them (KESPHttpServerRefusal.h).
//
// Stopping never waits on a step that does not come: a request is queued
// only while the server is not stopping (tested and pushed under one lock),
// and a stop, also one made by a listener while it answers, releases every
// request queued or being answered before it stops the server's threads.
//
// Script face: KESPHttpServerLua.cpp.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "rudo-http/KESPHttpServerRefusal.h"
#include "rudo-sim/RUDOAction.h"
#include "rudo-task/RUDOMutex.h"

struct mg_connection;
struct mg_context;
struct mg_request_info;

struct KESPHttpCommandRequest {
    mg_connection* connection = nullptr;
    const mg_request_info* requestInfo = nullptr;
    uint32_t status = 0;
    std::string contentType;
    uint32_t bodyLength = 0;
    char* body = nullptr;
    std::atomic<bool> done{false};
    KESPHttpCommandRequest* next = nullptr;
};

class KESPHttpServer : public RUDOAction {
public:
    RUDO_LUA_FACTORY_CLASS(KESPHttpServer)

    enum : uint32_t { EVENT_HANDLE_REQUEST = 0 };
    static constexpr size_t kMaxOptions = 49;
    static constexpr const char* kDefaultListeningPorts = "127.0.0.1:8080";
    // A request's line and headers arrive within milliseconds from a tool on
    // this machine, and well within a second over a local network.
    static constexpr const char* kDefaultRequestTimeoutMs = "2000";
    // Each connection holds a worker while its request arrives.
    static constexpr const char* kDefaultNumThreads = "256";
    static constexpr long long kMaxBodyLength = kHttpMaxBodyLength;

    KESPHttpServer();
    ~KESPHttpServer() override;

    using Options = std::vector<std::pair<std::string, std::string>>;
    // Starts the server (a running one is stopped first); false when the
    // library refused the options.
    bool Start(const Options& options);
    void Stop();
    bool IsServing() const { return mServer != nullptr; }
    // The first port the server listens on (0 when it does not run).
    int GetPort() const;
    // Requests arrived and waiting for the next update (any thread).
    size_t CountQueued();
    // Connections the server's workers hold, their requests arrived or not
    // (any thread).
    size_t CountConnections() const { return mConnections.load(std::memory_order_acquire); }

    static int HandOff(mg_connection* connection);
    // The library's connection events: counted, and a request the library
    // closes without an answer is answered (KESPHttpServer.cpp).
    static int OnConnectionOpen(const mg_connection* connection, void** data);
    static void OnConnectionClose(const mg_connection* connection);
    static int OnLibraryError(mg_connection* connection, int status, const char* message);
    static void OnRequestEnd(const mg_connection* connection, int status);

    bool IsDone() override { return false; }
    void OnUpdate(double step) override;

private:
    // What a begin-request handler answers for a request the script left to
    // the library: 0 lets the library serve it, or the refusal sent when its
    // file lies outside the document root.
    static int LeaveToLibrary(mg_connection* connection, const mg_request_info* info);
    // Sends the refusal of a request the server cannot serve; 0 when it can.
    static int Refuse(mg_connection* connection, const mg_request_info* info);
    // Marks the record answered by the library (length 0).
    static void ReleaseUnanswered(KESPHttpCommandRequest* record);
    void Answer(KESPHttpCommandRequest* record);

    mg_context* mServer = nullptr;
    RUDOMutex mLock;
    KESPHttpCommandRequest* mQueue = nullptr;
    // Taken from the queue by the running update, not answered yet; and the
    // one being answered (update thread only). A stop releases both.
    KESPHttpCommandRequest* mTaken = nullptr;
    KESPHttpCommandRequest* mAnswering = nullptr;
    bool mStopping = false;
    std::atomic<size_t> mConnections{0};
};
