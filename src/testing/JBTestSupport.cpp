/*
 * Gives the tests temporary folders, whole-file reads and writes, and child processes. Python and
 * GLSL checks alike build a shell command line and end in RunCommand, so paths and script
 * arguments go through ShellQuote first. Results of module probes are kept for the life of the
 * process.
 */
#include "testing/JBTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/wait.h>

namespace jbtest {

TempDir::TempDir() {
    char tmpl[] = "/tmp/jbtest-XXXXXX";
    // mkdtemp overwrites the X's in place, so the template has to be a writable array.
    const char* p = mkdtemp(tmpl);
    path_ = p ? p : "/tmp";
}

TempDir::~TempDir() {
    // When mkdtemp failed, path_ is the shared /tmp itself, which must not be deleted.
    if (path_ != "/tmp") {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool WriteFileText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

std::string SourceRoot() {
    if (const char* env = std::getenv("JB_SOURCE_DIR")) return env;
    return JB_SOURCE_ROOT;
}

std::string SharedDataDir() {
    std::string dir = SourceRoot() + "/../shared/data";
    return std::filesystem::is_directory(dir) ? dir : std::string();
}

std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        // A single-quoted word cannot contain a quote, so each one closes the word, adds an
        // escaped quote and reopens it: it's becomes 'it'\''s'.
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

int RunCommand(const std::string& cmd, std::string* out) {
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    // Reads to the end even when out is null, so the child is not stopped by a full or closed
    // pipe. Output is appended to what *out already holds.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        if (out) out->append(buf, n);
    int st = pclose(p);
    if (st == -1) return -1;
    // A shell ended by a signal has no exit status and gives -1.
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::vector<int> RunGlslangEach(const std::string& args, const std::string& stage,
                                const std::vector<std::string>& paths, std::vector<std::string>* outs) {
    const std::string command = "glslangValidator " + args + (args.empty() ? "" : " ") + "-S " + stage;
    std::vector<int> status(paths.size(), 0);
    if (outs) outs->assign(paths.size(), std::string());
    if (paths.empty()) return status;
    std::string all = command;
    for (const std::string& p : paths) all += " " + ShellQuote(p);
    // Success of the joint run leaves every status 0 and every output empty. If one of three files
    // fails, four runs are made in all.
    if (RunCommand(all + " 2>&1") == 0) return status;
    for (size_t i = 0; i < paths.size(); ++i)
        status[i] = RunCommand(command + " " + ShellQuote(paths[i]) + " 2>&1", outs ? &(*outs)[i] : nullptr);
    return status;
}

int RunPython(const std::string& script, const std::vector<std::string>& args, std::string* out) {
    std::string cmd = "/usr/bin/python3 " + ShellQuote(script);
    for (const auto& a : args) cmd += " " + ShellQuote(a);
    return RunCommand(cmd, out);
}

int RunPythonCode(const std::string& code, const std::vector<std::string>& args, std::string* out) {
    std::string cmd = "/usr/bin/python3 -c " + ShellQuote(code);
    for (const auto& a : args) cmd += " " + ShellQuote(a);
    return RunCommand(cmd, out);
}

bool PythonHas(const std::string& modules) {
    static std::map<std::string, bool> cache;
    auto it = cache.find(modules);
    // The key is the exact string, so "a b" and "b a" are probed separately; failures are
    // remembered too.
    if (it != cache.end()) return it->second;
    std::string code = "import sys\n";
    size_t pos = 0;
    while (pos < modules.size()) {
        size_t end = modules.find(' ', pos);
        if (end == std::string::npos) end = modules.size();
        // Repeated spaces give end == pos, and no import is written for them.
        if (end > pos) code += "import " + modules.substr(pos, end - pos) + "\n";
        pos = end + 1;
    }
    bool ok = RunPythonCode(code + "\n", {}, nullptr) == 0;
    cache[modules] = ok;
    return ok;
}

}  // namespace jbtest
