// The script-answered endpoint over any request bytes: one server, started
// once on an ephemeral loopback port with a script listener of a few routes
// and a scratch document root, gets each input as the raw bytes of one
// connection (half-closed after the last byte, so the library sees the end
// of the input), while this thread steps the simulation that answers. The
// input is over when the server has closed the connection; every wait is
// bounded, and an answer that does not end in time is reported as a hang.
//
// Sections: the listener script; features for the fuzzer; the server; one
// connection; the entry points.
//
// Why the socket alone is sound here although the library answers on threads
// of its own: a connection ends only after the library has run the request
// through the hand-off, our update and its own reply and has closed it, so
// everything the input causes happens while libFuzzer counts it for that
// input (a crash or sanitizer report names the right input; a leak check
// sees no request half done). The leak checker scans every thread's stack
// and registers, so what the server's threads still hold is not taken for a
// leak.
//
// The web server library is a system package, not instrumented, so its
// parser gives the fuzzer no coverage of its own; what the listener is
// given (method, route, headers it knows, query) and what the server
// answers (status of each reply, number of replies) are counted as extra
// features instead, so inputs that reach new answers are kept.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <civetweb.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "rudo-http/KESPHttpServer.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOSim.h"
#include "testing/JBFuzzLua.h"

namespace {

// ---------------------------------------------------------------------------
// The listener script: routes as a game's endpoint has them, some answering
// with what the request carries (status, content type and sizes from the
// query or a header), some leaving the request to the library (which then
// serves the document root).

const char kEndpointScript[] = R"lua(
local server, note = ...
local known = {}
for name in ("host accept accept-encoding content-type content-length transfer-encoding connection " ..
             "cookie authorization user-agent range if-modified-since expect upgrade origin " ..
             "x-forwarded-for te trailer"):gmatch("%S+") do known[name] = true end

local function echo(self, method, uri, query, headers)
    local parts = {method or "", uri or "", query or ""}
    for name, value in pairs(headers) do parts[#parts + 1] = name .. ": " .. value end
    return 200, "text/plain", table.concat(parts, "\n")
end

local routes = {
    ["/"] = function() return 200, "text/plain", "ok" end,
    ["/status"] = function() return 200, "application/json", '{"ok":true}' end,
    ["/echo"] = echo,
    ["/api/save"] = function(self, method)
        if method ~= "POST" and method ~= "PUT" then return 405, "text/plain", "method" end
        return 201, "application/json", '{"saved":true}'
    end,
    -- The status is the query's number, whatever it is.
    ["/code"] = function(self, method, uri, query) return tonumber(query), "text/plain", "code" end,
    -- The content type is the request's Accept header.
    ["/type"] = function(self, method, uri, query, headers) return 200, headers["Accept"], "typed" end,
    ["/size"] = function(self, method, uri, query)
        local n = tonumber(query) or 0
        if n ~= n then n = 0 end
        return 200, "application/octet-stream", string.rep("z", math.max(0, math.min(n, 65536)))
    end,
    ["/raise"] = function() error("the listener fails") end,
    ["/none"] = function() return nil end,
    ["/empty"] = function() return 200, "text/plain", "" end,
}

server:setListener(KESPHttpServer.EVENT_HANDLE_REQUEST, function(self, method, uri, query, headers)
    note("method " .. tostring(method))
    note("route " .. (routes[uri] and uri or "-"))
    note("query " .. (query and "yes" or "no"))
    local count = 0
    for name in pairs(headers) do
        count = count + 1
        local lower = name:lower()
        if known[lower] then note("header " .. lower) end
    end
    note("headers " .. math.min(count, 16))
    local route = routes[uri]
    if route then return route(self, method, uri, query, headers) end
end)
)lua";

// ---------------------------------------------------------------------------
// Features for the fuzzer: libFuzzer reads this section's counters after
// each input like its own coverage counters (it clears them before each).

__attribute__((used, section("__libfuzzer_extra_counters"))) uint8_t gEndpointFeatures[4096];

void NoteFeature(const char* text, size_t n) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<uint8_t>(text[i])) * 16777619u;
    uint8_t& c = gEndpointFeatures[h % sizeof gEndpointFeatures];
    if (c < 255) ++c;
}

void NoteFeature(const std::string& text) { NoteFeature(text.data(), text.size()); }

int EndpointNote(lua_State* L) {
    size_t n = 0;
    const char* text = luaL_checklstring(L, 1, &n);
    NoteFeature(text, n);
    return 0;
}

// ---------------------------------------------------------------------------
// The server

// A file outside the document root whose text must never be answered.
const char kOutsideMarker[] = "jb-endpoint-outside-the-document-root";
// The longest an input's connection may take from connect to close.
constexpr int kConnectionSeconds = 10;

RUDOSim* gSim = nullptr;
KESPHttpServer* gServer = nullptr;
int gPort = 0;
std::string gScratch;

int RemoveScratchEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

void RemoveScratch() {
    if (!gScratch.empty()) nftw(gScratch.c_str(), RemoveScratchEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void WriteScratchFile(const std::string& path, const std::string& text) {
    if (FILE* f = fopen(path.c_str(), "wb")) {
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
}

// The document root: a page, a text file and a folder; beside it (outside)
// the marker file.
std::string MakeDocumentRoot() {
    const char* tmp = getenv("TMPDIR");
    if (!tmp || !*tmp) tmp = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    gScratch = std::string(tmp) + "/jb-fuzz-endpoint-" + std::to_string(getpid());
    RemoveScratch();
    const std::string root = gScratch + "/root";
    mkdir(gScratch.c_str(), 0700);
    mkdir(root.c_str(), 0700);
    mkdir((root + "/sub").c_str(), 0700);
    WriteScratchFile(root + "/index.html", "<html><body>index</body></html>\n");
    WriteScratchFile(root + "/a.txt", "text in the root\n");
    WriteScratchFile(root + "/sub/b.json", "{\"b\":1}\n");
    WriteScratchFile(gScratch + "/secret.txt", std::string(kOutsideMarker) + "\n");
    return root;
}

void StartEndpoint() {
    lua_State* L = JBFuzzLua::Open();
    mg_init_library(0);
    RUDONodeMgr::Affirm();
    RUDOActionStackMgr::Affirm();
    gSim = RUDOSim::Affirm();
    RUDORegisterLuaClasses<RUDOAction, KESPHttpServer>();
    const std::string root = MakeDocumentRoot();
    const std::string start = "local server = KESPHttpServer.new()\n"
                              "server:start({listening_ports = '127.0.0.1:0', num_threads = '2',\n"
                              "  enable_keep_alive = 'yes', request_timeout_ms = '3000',\n"
                              "  document_root = ...})\n"
                              "return server\n";
    if (luaL_loadstring(L, start.c_str()) != 0 ||
        (lua_pushlstring(L, root.data(), root.size()), lua_pcall(L, 1, 1, 0)) != 0) {
        fprintf(stderr, "the endpoint does not start: %s\n", lua_tostring(L, -1));
        abort();
    }
    RUDOLuaState state(L);
    gServer = state.GetLuaObject<KESPHttpServer>(-1, false);
    gPort = gServer ? gServer->GetPort() : 0;
    if (!gPort) {
        fprintf(stderr, "the endpoint listens on no port\n");
        abort();
    }
    // The listener script gets the server and the feature counter.
    if (luaL_loadstring(L, kEndpointScript) != 0) {
        fprintf(stderr, "the listener script does not compile: %s\n", lua_tostring(L, -1));
        abort();
    }
    lua_pushvalue(L, -2);
    lua_pushcfunction(L, EndpointNote);
    if (lua_pcall(L, 2, 0, 0) != 0) {
        fprintf(stderr, "the listener script fails: %s\n", lua_tostring(L, -1));
        abort();
    }
    // The server stays referenced from the registry until the end.
    luaL_ref(L, LUA_REGISTRYINDEX);
    // Runs before the runtime closes (registered after it): the server's
    // threads end first.
    atexit([] {
        if (gServer) gServer->Stop();
        RemoveScratch();
    });
}

// ---------------------------------------------------------------------------
// One connection

// Searched by hand: the library search functions report what they compare
// to libFuzzer, which would then write the marker into requests.
bool ContainsMarker(const char* text, size_t n) {
    const size_t m = sizeof kOutsideMarker - 1;
    for (size_t i = 0; i + m <= n; ++i) {
        size_t j = 0;
        while (j < m && text[i + j] == kOutsideMarker[j]) ++j;
        if (j == m) return true;
    }
    return false;
}

// Features of the replies: each reply's status by its place on the
// connection, and how many replies there were.
void NoteReplies(const std::string& answer) {
    int replies = 0;
    for (size_t at = answer.find("HTTP/1."); at != std::string::npos; at = answer.find("HTTP/1.", at + 1)) {
        if (at + 12 > answer.size() || answer[at + 8] != ' ') continue;
        NoteFeature("reply " + std::to_string(replies < 3 ? replies : 3) + " " + answer.substr(at + 9, 3));
        ++replies;
    }
    NoteFeature("replies " + std::to_string(replies < 8 ? replies : 8));
}

// Sends the input and reads the answer until the server closes the
// connection, stepping the simulation (which runs the listener) meanwhile.
void RunConnection(const uint8_t* data, size_t size) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        perror("socket");
        abort();
    }
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(gPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
        perror("connect");
        abort();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kConnectionSeconds);
    size_t sent = 0;
    bool writing = true;
    std::string answer;
    for (;;) {
        if (writing && sent == size) {
            shutdown(fd, SHUT_WR);
            writing = false;
        }
        pollfd p{fd, static_cast<short>(POLLIN | (writing ? POLLOUT : 0)), 0};
        poll(&p, 1, 1);
        if (writing && (p.revents & POLLOUT)) {
            ssize_t n = send(fd, data + sent, size - sent, MSG_NOSIGNAL);
            if (n > 0) sent += static_cast<size_t>(n);
            // The server may close before it has read everything (a refused
            // request); the rest of the input is dropped.
            else if (n < 0 && errno != EAGAIN && errno != EINTR) writing = false;
        }
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[16384];
            ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
            // Only the start of a long answer matters for the checks.
            if (n > 0 && answer.size() < (1u << 20)) answer.append(buffer, static_cast<size_t>(n));
        }
        gSim->StepSimulation(1.0 / 60.0, 1);
        if (std::chrono::steady_clock::now() > deadline) {
            fprintf(stderr, "the endpoint did not close the connection within %d s (%zu of %zu bytes sent)\n",
                    kConnectionSeconds, sent, size);
            abort();
        }
    }
    close(fd);
    // A request may carry the marker's text itself (and have it echoed).
    if (ContainsMarker(answer.data(), answer.size()) &&
        !ContainsMarker(reinterpret_cast<const char*>(data), size)) {
        fprintf(stderr, "the endpoint answered a file from outside its document root\n");
        abort();
    }
    NoteReplies(answer);
}

}  // namespace

// ---------------------------------------------------------------------------
// The entry points

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Each answered request prints an empty line to standard output (the
    // endpoint's end-of-request report): the context JBFuzzLua opens keeps
    // the engine's standard output quiet.
    StartEndpoint();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RunConnection(data, size);
    JBFuzzLua::Collect();
    return 0;
}
