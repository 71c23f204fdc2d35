// Everything the current context's log prints, captured into a file and read
// back: for tests that check what the engine reports. Header-only, so only
// tests that link the log (rudo-lua) and the stdio layer (jb-vfs) pay for it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jb-vfs/JBVfsStdio.h"
#include "rudo-lua/RUDOLogReport.h"
#include "testing/JBTestSupport.h"

class JBLogCapture {
public:
    JBLogCapture() = default;
    JBLogCapture(const JBLogCapture&) = delete;
    JBLogCapture& operator=(const JBLogCapture&) = delete;
    ~JBLogCapture() { End(); }

    // Starts (again) capturing into `path`; false when the file cannot be made.
    bool Begin(const std::string& path) {
        End();
        mPath = path;
        mFile = jb_fopen(mPath.c_str(), "w");
        if (!mFile) return false;
        JBLog::Current()->SetRedirectFile(mFile);
        return true;
    }
    // What was printed since Begin; empty when nothing is being captured.
    std::string End() {
        if (!mFile) return std::string();
        JBLog::Current()->SetRedirectFile(nullptr);
        jb_fclose(mFile);
        mFile = nullptr;
        std::vector<uint8_t> bytes = jbtest::ReadFileBytes(mPath);
        return std::string(bytes.begin(), bytes.end());
    }

private:
    std::string mPath;
    JBVfsFile* mFile = nullptr;
};
