// Runs the test driver (a context made through the host interface) with a
// list of actions, from a given working directory.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "testing/JBTestSupport.h"

#ifndef RUDO_TEST_DRIVER
#error "RUDO_TEST_DRIVER must name the driver executable"
#endif

struct DriverRun {
    int status = -1;
    std::string out;  // stdout and stderr together
    bool Has(const std::string& text) const { return out.find(text) != std::string::npos; }
    size_t Count(const std::string& text) const {
        size_t n = 0;
        for (size_t p = out.find(text); p != std::string::npos; p = out.find(text, p + 1)) ++n;
        return n;
    }
};

// The path of one of the test scripts kept beside the tests.
inline std::string Script(const char* name) { return std::string(JB_TEST_DIR) + "/lua/" + name; }

// Expects each text somewhere in the run's output; a failure names the
// text that is missing.
inline void ExpectOutputHas(const DriverRun& run, std::initializer_list<const char*> texts) {
    for (const char* text : texts) EXPECT_TRUE(run.Has(text)) << "missing: " << text << "\nin: " << run.out;
}

inline DriverRun RunDriver(const std::string& cwd, const std::vector<std::string>& args) {
    std::string cmd = "cd " + jbtest::ShellQuote(cwd) + " && " + jbtest::ShellQuote(RUDO_TEST_DRIVER);
    for (const std::string& a : args) cmd += " " + jbtest::ShellQuote(a);
    cmd += " 2>&1";
    DriverRun run;
    run.status = jbtest::RunCommand(cmd, &run.out);
    return run;
}

// Writes a Lua test script and runs it; the script reports with print().
inline DriverRun RunLua(const jbtest::TempDir& dir, const std::string& name, const std::string& source,
                        std::vector<std::string> extra = {}) {
    EXPECT_TRUE(jbtest::WriteFileText(dir.file(name), source));
    std::vector<std::string> args = {"run", name};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunDriver(dir.path(), args);
}
