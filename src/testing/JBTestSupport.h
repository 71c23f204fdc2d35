// Small helpers shared by every area's tests: temporary folders, whole-file
// reads and writes, and running the independent Python oracles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace jbtest {

// A fresh folder under /tmp, removed with everything in it when this goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::vector<uint8_t> ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool WriteFileText(const std::string& path, const std::string& text);

// The checkout's root, and the reference data folder that sits beside it
// (empty when absent: tests that need it skip).
std::string SourceRoot();
std::string SharedDataDir();

// Runs Debian's /usr/bin/python3 with a script and arguments; stdout is
// captured into *out when given. Returns the exit status, or -1 when the
// interpreter could not be started.
int RunPython(const std::string& script, const std::vector<std::string>& args, std::string* out = nullptr);

// Runs inline Python source the same way.
int RunPythonCode(const std::string& code, const std::vector<std::string>& args, std::string* out = nullptr);

// True when /usr/bin/python3 can import every module named (space separated).
bool PythonHas(const std::string& modules);

// Runs a shell command line, capturing stdout when asked; returns its status.
int RunCommand(const std::string& cmd, std::string* out = nullptr);

// Quotes one word for the shell.
std::string ShellQuote(const std::string& s);

// Checks GLSL sources of one stage with the reference compiler,
// glslangValidator ARGS -S STAGE, in one run (each file its own compilation
// unit: no SPIR-V output, whose modes link their inputs together). When that
// run fails, each file is checked again alone, so every failure keeps its own
// status and message. Returns the exit status per path, the compiler's output
// in (*outs)[i] when asked.
std::vector<int> RunGlslangEach(const std::string& args, const std::string& stage,
                                const std::vector<std::string>& paths, std::vector<std::string>* outs = nullptr);

}  // namespace jbtest

// Skip the current test, with a message, when Python oracle modules are missing.
#define JBTEST_REQUIRE_PYTHON(mods)                                                                  \
    do {                                                                                             \
        if (!::jbtest::PythonHas(mods)) GTEST_SKIP() << "python3 modules not available: " << (mods); \
    } while (0)
