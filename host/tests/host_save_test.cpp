// Saves as a player meets them: a game that saves a 2.2 MB state every step,
// killed with SIGKILL at random moments, always finds its last good save when
// it starts again; a save that does not fit under the file-size limit (a full
// disk) is answered false, names the file and the reason, and leaves the old
// file as it was, for every writer a script can call.
//
// Sections: the host on a pipe; the saving game; kills at random moments; a
// disk too small for the new save.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "testing/JBTestDisplay.h"
#include "testing/JBTestSupport.h"

namespace host_save {

// ---------------------------------------------------------------------------
// The host on a pipe

// What a wait for the host guards against: a host that hangs, not a slow one.
constexpr int kHangMinutes = 4;

// The host started in `dir` in a process group of its own, its standard
// output and error on one pipe that the test reads as lines arrive. With a
// file-size limit, SIGXFSZ is ignored so that a write past it fails with
// EFBIG, as one onto a full disk fails with ENOSPC.
class Host {
public:
    Host(const std::string& dir, const std::vector<std::string>& args, long fileSizeLimit = -1,
         const std::vector<std::string>& env = {}) {
        std::vector<std::string> argv = {RUDO_HOST_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> raw;
        for (std::string& a : argv) raw.push_back(&a[0]);
        raw.push_back(nullptr);
        std::vector<std::string> environment = env;
        for (char** e = environ; *e; ++e) environment.push_back(*e);
        std::vector<char*> rawEnv;
        for (std::string& e : environment) rawEnv.push_back(&e[0]);
        rawEnv.push_back(nullptr);
        // Close-on-exec: a host that another thread starts meanwhile must not
        // hold this pipe open after this host has ended.
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        mPid = fork();
        if (mPid == 0) {
            setpgid(0, 0);
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            close(fds[0]);
            close(fds[1]);
            if (chdir(dir.c_str()) != 0) _exit(126);
            if (fileSizeLimit >= 0) {
                rlimit limit = {static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
                setrlimit(RLIMIT_FSIZE, &limit);
                signal(SIGXFSZ, SIG_IGN);
            }
            execve(raw[0], raw.data(), rawEnv.data());
            _exit(127);
        }
        if (mPid > 0) setpgid(mPid, mPid);
        close(fds[1]);
        mFd = fds[0];
    }
    ~Host() {
        Kill();
        if (mFd >= 0) close(mFd);
    }

    // The next line that starts with one of the prefixes (the line itself,
    // without its newline); "" when the output ended first or nothing came
    // for kHangMinutes.
    std::string NextLine(const std::vector<std::string>& prefixes) {
        for (;;) {
            size_t end;
            while ((end = mOut.find('\n', mScan)) != std::string::npos) {
                std::string line = mOut.substr(mScan, end - mScan);
                mScan = end + 1;
                for (const std::string& p : prefixes)
                    if (line.compare(0, p.size(), p) == 0) return line;
            }
            if (!ReadMore(kHangMinutes * 60 * 1000)) return "";
        }
    }
    // SIGKILL to the whole group, then everything it wrote before.
    void Kill() {
        if (mPid <= 0 || mReaped) return;
        kill(-mPid, SIGKILL);
        Reap();
    }
    // Its exit code (128 + the signal), once it has ended by itself.
    int Wait() {
        if (mPid <= 0) return -1;
        Reap();
        return mCode;
    }
    const std::string& Output() const { return mOut; }

private:
    bool ReadMore(int timeoutMs) {
        if (mFd < 0) return false;
        pollfd p = {mFd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return false;
        char buffer[65536];
        const ssize_t n = read(mFd, buffer, sizeof buffer);
        if (n <= 0) return false;
        mOut.append(buffer, static_cast<size_t>(n));
        return true;
    }
    void Reap() {
        if (mReaped) return;
        // The output to its end (the pipe closes when the group is gone).
        while (ReadMore(kHangMinutes * 60 * 1000)) {}
        int status = 0;
        waitpid(mPid, &status, 0);
        mReaped = true;
        mCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    pid_t mPid = -1;
    int mFd = -1;
    std::string mOut;
    size_t mScan = 0;
    bool mReaped = false;
    int mCode = -1;
};

// content/game with the system package and this main.lua.
bool MakeGame(const std::string& root, const std::string& mainLua) {
    std::vector<uint8_t> package = jbtest::ReadFileBytes(RUDO_SYSTEM_PACKAGE);
    mkdir((root + "/content").c_str(), 0755);
    mkdir((root + "/content/game").c_str(), 0755);
    return !package.empty() && jbtest::WriteFileBytes(root + "/content/game/_system.g", package) &&
           jbtest::WriteFileText(root + "/content/game/main.lua", mainLua);
}

std::string ReadText(const std::string& path) {
    std::vector<uint8_t> bytes = jbtest::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The names in a folder other than "." and "..".
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(dir);
    }
    return names;
}

// The host options of the n-th start: both backends, both loops.
std::vector<std::string> BackendArgs(int n) {
    return n % 2 ? std::vector<std::string>{"--gfx", "gl"} : std::vector<std::string>{};
}

// ---------------------------------------------------------------------------
// The saving game

// The state of generation `gen`, as the game's payload() makes it: a header,
// then 68750 units of 32 bytes (2.2 MB).
std::string Payload(long gen) {
    char header[32], unit[40];
    std::snprintf(header, sizeof header, "GEN %08ld|", gen);
    std::snprintf(unit, sizeof unit, "%08ld:abcdefghijklmnopqrstuvw|", gen);
    std::string text = header;
    text.reserve(text.size() + 68750 * 32);
    for (int i = 0; i < 68750; ++i) text += unit;
    return text;
}

// A game that loads its last save when it starts ("LOADED <gen>", or
// "BROKEN" for a file that is not a whole save of the game) and then saves
// the next generation turn after turn ("SAVED <gen>" once the save answered
// true). It runs without a window, so its turns are main.lua's own loop: a
// start then costs a third of one with a window, which lets 50 kills of each
// way fit a CI run. Its lines go out flushed, so that a kill loses none.
const char kSavingGame[] = R"LUA(
local WAY = ...
local FILE = "save/state"
local function payload(gen)
  local unit = string.format("%08d:abcdefghijklmnopqrstuvw|", gen)
  return string.format("GEN %08d|", gen) .. unit:rep(68750)
end
local function say(text) io.stdout:write(text, "\n"); io.stdout:flush() end
local savers = {
  saveFile = function(gen) return RUDOFileSystem.saveFile(FILE, payload(gen)) end,
  buffer = function(gen)
    local buffer = RUDODataBuffer.new()
    buffer:setString(payload(gen))
    return buffer:save(FILE)
  end,
  serializer = function(gen) return RUDOSerializer.serializeToFile(FILE, {gen = gen, blob = payload(gen)}) end,
}
local loaders = {
  saveFile = function() return RUDOFileSystem.loadFile(FILE) end,
  buffer = function()
    local buffer = RUDODataBuffer.new()
    if buffer:load(FILE) then return buffer:getString() end
  end,
  serializer = function()
    local state = RUDODeserializer.deserializeFromFile(FILE)
    return type(state) == "table" and state.blob or nil
  end,
}
local gen = 0
if RUDOFileSystem.checkFileExists(FILE) then
  local text = loaders[WAY]()
  local got = text and tonumber(text:match("^GEN (%d+)|"))
  if not got or text ~= payload(got) then say("BROKEN " .. tostring(text and #text)) return end
  gen = got
end
say("LOADED " .. gen)
while true do
  if savers[WAY](gen + 1) then
    gen = gen + 1
    say("SAVED " .. gen)
  else
    say("FAILED " .. gen + 1)
  end
end
)LUA";

std::string GameFor(const std::string& way) {
    return "local function main(...)\n" + std::string(kSavingGame) + "\nend\nmain(\"" + way + "\")\n";
}

long NumberAfter(const std::string& line, const std::string& prefix) {
    return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
}

// ---------------------------------------------------------------------------
// Kills at random moments

constexpr int kKills = 50;

// The generation the file holds, read here from its bytes: the exact payload
// of a generation for the raw ways; for the serializer's script (read back by
// the engine when the game starts), 0 when the script is whole, up to its
// closing line. -1 when it is not a whole save.
long SavedGeneration(const std::string& way, const std::string& file) {
    const std::string text = ReadText(file);
    if (way == "serializer") {
        const std::string tail = "return objects [ 0x01 ]\n";
        const bool whole =
            text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
        return whole ? 0 : -1;
    }
    if (text.compare(0, 4, "GEN ") != 0) return -1;
    const long gen = std::strtol(text.c_str() + 4, nullptr, 10);
    return text == Payload(gen) ? gen : -1;
}

// One way of saving: kKills starts, each killed at a random moment after its
// first save; each start must load the last save the one before answered
// true for (or a later one). The problems found, one a line.
std::string KillWhileSaving(const std::string& way, unsigned seed, int* midWrite) {
    jbtest::TempDir dir;
    const std::string folder = dir.file("content/game/save");
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMs(0, 200);
    std::string problems;
    long lastSaved = 0;
    for (int n = 0; n <= kKills; ++n) {
        if (!MakeGame(dir.path(), GameFor(way))) return "cannot make the game folder\n";
        if (n > 0) {
            const long onDisk = SavedGeneration(way, folder + "/state");
            if (onDisk < (way == "serializer" ? 0 : lastSaved))
                problems += "after kill " + std::to_string(n) + " the file holds generation " + std::to_string(onDisk) +
                            ", the last save answered true for " + std::to_string(lastSaved) + "\n";
        }
        Host host(dir.path(), {}, -1, {"SDL_VIDEODRIVER=dummy"});
        const std::string loaded = host.NextLine({"LOADED ", "BROKEN"});
        if (loaded.compare(0, 7, "LOADED ") != 0) {
            problems +=
                "start " + std::to_string(n) + ": the last save does not load (" +
                (loaded.empty() ? "no LOADED line within " + std::to_string(kHangMinutes) + " minutes" : loaded) +
                ")\n";
            host.Kill();
            if (loaded.empty()) problems += host.Output();
            return problems;
        }
        const long gen = NumberAfter(loaded, "LOADED ");
        if (gen < lastSaved)
            problems += "start " + std::to_string(n) + " loaded generation " + std::to_string(gen) +
                        ", the last save answered true for " + std::to_string(lastSaved) + "\n";
        if (n == kKills) break;
        // A kill at a random moment once this start has saved at least once.
        if (host.NextLine({"SAVED "}).empty()) {
            host.Kill();
            return problems + "start " + std::to_string(n) + ": no save answered true\n" + host.Output();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        host.Kill();
        std::string line;
        lastSaved = gen;
        while (!(line = host.NextLine({"SAVED "})).empty()) lastSaved = NumberAfter(line, "SAVED ");
        for (const std::string& name : Names(folder))
            if (name != "state") ++*midWrite;
    }
    // The writes that kills cut short leave no more than the last one's
    // temporary file behind: each later save removes those of gone writers.
    const std::vector<std::string> names = Names(folder);
    if (names.size() > 2) problems += "temporary files pile up: " + std::to_string(names.size() - 1) + "\n";
    return problems;
}

TEST(HostSave, KilledWhileSavingTheLastGoodSaveAlwaysLoads) {
    const std::vector<std::string> ways = {"saveFile", "buffer", "serializer"};
    std::vector<std::string> problems(ways.size());
    std::vector<int> midWrite(ways.size(), 0);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < ways.size(); ++i)
        threads.emplace_back([&, i] { problems[i] = KillWhileSaving(ways[i], 1234u + unsigned(i), &midWrite[i]); });
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < ways.size(); ++i) {
        EXPECT_EQ(problems[i], "") << ways[i];
        std::printf("%s: %d of %d kills cut a save short\n", ways[i].c_str(), midWrite[i], kKills);
    }
}

// ---------------------------------------------------------------------------
// A disk too small for the new save

// Every writer a script can call, each as a function of (file, small) that
// writes the old small content (small true) or the new large one and answers
// whether it says it saved. The large contents pass the file-size limit.
const char kWriters[] = R"LUA(
local SMALL = ...
local function say(text) io.stdout:write(text, "\n"); io.stdout:flush() end
RUDOSim.openWindow("full disk", 64, 64)
local function data(small)
  local unit = small and "old save|" or "the new save, larger than the disk has room for|"
  return unit:rep(small and 100 or 46000)
end
local noiseImage
local function noise(small)
  if noiseImage then return noiseImage end
  local size = small and 4 or 600
  local image = RUDOImage.new()
  image:init(size, size)
  math.randomseed(7)
  for y = 0, size - 1 do
    for x = 0, size - 1 do image:setRGBA(x, y, math.random(), math.random(), math.random(), 1) end
  end
  noiseImage = image
  return image
end
if SMALL then
  RUDOFileSystem.saveFile("sources/small/a.bin", data(true))
  RUDOFileSystem.saveFile("sources/large/a.bin", data(false))
end
local function source(small) return small and "sources/small" or "sources/large" end
local writers = {
  {"saveFile", "saves/file.bin", function(file, small) return RUDOFileSystem.saveFile(file, data(small)) end},
  {"buffer", "saves/buffer.bin", function(file, small)
    local buffer = RUDODataBuffer.new()
    buffer:setString(data(small))
    return buffer:save(file)
  end},
  {"serializeToFile", "saves/class.lua",
   function(file, small) return RUDOSerializer.serializeToFile(file, {blob = data(small)}) end},
  {"serializer:serializeToFile", "saves/method.lua",
   function(file, small) return RUDOSerializer.new():serializeToFile(file, {blob = data(small)}) end},
  {"stream WRITE", "saves/stream.bin", function(file, small)
    local stream = RUDOFileStream.new()
    stream:open(file, RUDOFileStream.WRITE)
    stream:write(data(small))
    return stream:close()
  end},
  {"stream READ_WRITE_NEW", "saves/stream_new.bin", function(file, small)
    local stream = RUDOFileStream.new()
    stream:open(file, RUDOFileStream.READ_WRITE_NEW)
    stream:write(data(small))
    return stream:close()
  end},
  {"io.open", "saves/io.txt", function(file, small)
    local f = io.open(file, "w")
    if not f then return false end
    f:write(data(small))
    return f:close() == true
  end},
  {"writePNG", "saves/image.png", function(file, small) return noise(small):writePNG(file) end},
  {"writeHMG", "saves/image.hmg", function(file, small) return KESPHelper.writeHMG(noise(small), file) == 0 end},
  {"copy", "saves/copy.bin", function(file, small)
    return RUDOFileSystem.copy(source(small) .. "/a.bin", file)
  end},
  {"pack", "saves/pack.kov", function(file, small)
    return KESPKOVHelper.pack(source(small), file, KESPKOVHelper.COMPRESS_NONE)
  end},
}
for _, w in ipairs(writers) do
  local ok, result = pcall(w[3], w[2], SMALL)
  say("RESULT " .. w[1] .. " " .. w[2] .. " " .. tostring(ok and result))
end
local buffer = RUDODataBuffer.new()
buffer:setString(data(SMALL))
local queue = RUDOTaskQueue.new()
buffer:saveAsync("saves/async.bin", queue, function(_, ok)
  say("RESULT saveAsync saves/async.bin " .. tostring(ok))
  say("DONE")
  RUDOSim.stop()
end)
)LUA";

constexpr long kFileSizeLimit = 1 << 20;

// The RESULT lines of a run: file -> what the writer answered.
std::map<std::string, std::string> Results(const std::string& out) {
    std::map<std::string, std::string> results;
    size_t at = 0;
    while ((at = out.find("RESULT ", at)) != std::string::npos) {
        const size_t end = out.find('\n', at);
        const std::string line = out.substr(at + 7, end - at - 7);
        const size_t last = line.rfind(' ');
        const size_t file = line.rfind(' ', last - 1);
        results[line.substr(file + 1, last - file - 1)] = line.substr(last + 1);
        at = end;
    }
    return results;
}

TEST(HostSave, ASaveTooLargeForTheDiskIsReportedAndTheOldFileKept) {
    std::string why;
    if (!jbtest::EnsureDisplay(&why)) GTEST_SKIP() << why;
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(n ? "--gfx gl, two threads" : "default backend, one thread");
        jbtest::TempDir dir;
        const std::string game = dir.file("content/game");
        auto script = [&](bool small) {
            return "local function main(...)\n" + std::string(kWriters) + "\nend\nRUDORenderMgr.setAsync(" +
                   (n ? "true" : "false") + ")\nmain(" + (small ? "true" : "false") + ")\n";
        };
        // The old saves, written without a limit.
        ASSERT_TRUE(MakeGame(dir.path(), script(true)));
        std::map<std::string, std::vector<uint8_t>> before;
        {
            Host host(dir.path(), BackendArgs(n));
            ASSERT_NE(host.NextLine({"DONE"}), "") << host.Output();
            ASSERT_EQ(host.Wait(), 0) << host.Output();
            const std::map<std::string, std::string> results = Results(host.Output());
            ASSERT_EQ(results.size(), 12u) << host.Output();
            for (const auto& [file, result] : results) {
                EXPECT_EQ(result, "true") << file << "\n" << host.Output();
                before[file] = jbtest::ReadFileBytes(game + "/" + file);
                EXPECT_FALSE(before[file].empty()) << file;
                EXPECT_LT(before[file].size(), size_t(kFileSizeLimit)) << file;
            }
        }
        // The new saves under a file-size limit they pass.
        ASSERT_TRUE(jbtest::WriteFileText(game + "/main.lua", script(false)));
        Host host(dir.path(), BackendArgs(n), kFileSizeLimit);
        ASSERT_NE(host.NextLine({"DONE"}), "") << host.Output();
        EXPECT_EQ(host.Wait(), 0) << host.Output();
        const std::string out = host.Output();
        const std::map<std::string, std::string> results = Results(out);
        EXPECT_EQ(results.size(), 12u) << out;
        for (const auto& [file, result] : results) {
            SCOPED_TRACE(file);
            EXPECT_EQ(result, "false") << out;
            EXPECT_TRUE(jbtest::ReadFileBytes(game + "/" + file) == before[file]) << "the old file changed";
            // One line names the file and the reason.
            EXPECT_NE(out.find("Cannot save " + game + "/" + file + ": "), std::string::npos) << out;
        }
        EXPECT_NE(out.find("File too large"), std::string::npos) << out;
        // Nothing is left of the failed writes.
        std::vector<std::string> names = Names(game + "/saves");
        EXPECT_EQ(names.size(), before.size()) << testing::PrintToString(names);
    }
}

}  // namespace host_save
