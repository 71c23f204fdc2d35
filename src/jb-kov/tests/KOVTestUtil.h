// Fixtures of the packed-archive tests: content generators and archives
// written by the independent Python writer (kov_oracle.py beside this file).
#pragma once

#include "testing/JBTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kovtest {

inline std::string OracleScript() { return std::string(JB_TEST_DIR) + "/kov_oracle.py"; }

// Content that compresses somewhat (words from a small vocabulary mixed with
// noise), deterministic for a seed, so that codec blocks are neither trivial
// nor incompressible.
inline std::vector<uint8_t> Content(size_t n, uint32_t seed) {
    static const char* words[] = {"tile ", "sprite ", "deck ", "layer ", "prop ", "\n", "0123 ", "physics "};
    std::vector<uint8_t> out;
    out.reserve(n);
    uint32_t x = seed * 2654435761u + 1;
    while (out.size() < n) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        if ((x & 7) == 0) {
            out.push_back(static_cast<uint8_t>(x >> 8));
        } else {
            // A word at once (unoptimised test builds pay per byte pushed).
            const char* w = words[(x >> 4) & 7];
            const size_t len = std::min(std::strlen(w), n - out.size());
            out.insert(out.end(), w, w + len);
        }
    }
    return out;
}

// One row of a manifest for the Python writer.
struct Row {
    std::string path;
    uint32_t kind = 0;
    std::vector<uint8_t> data;
    std::string extra;  // further JSON members, e.g. "\"size\": 5"
};

inline std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Writes an archive at dir/name with the Python writer; header members
// (version, reserved, count, truncate) go in headerExtra. Returns its path.
inline std::string Pack(const jbtest::TempDir& dir, const std::string& name, const std::vector<Row>& rows,
                        const std::string& headerExtra = "") {
    std::string manifest = "{\"entries\": [";
    for (size_t i = 0; i < rows.size(); ++i) {
        std::string src = dir.file(name + ".src" + std::to_string(i));
        EXPECT_TRUE(jbtest::WriteFileBytes(src, rows[i].data));
        if (i) manifest += ", ";
        manifest += "{\"path\": " + JsonString(rows[i].path) + ", \"kind\": " + std::to_string(rows[i].kind) +
                    ", \"src\": " + JsonString(src);
        if (!rows[i].extra.empty()) manifest += ", " + rows[i].extra;
        manifest += "}";
    }
    manifest += "]";
    if (!headerExtra.empty()) manifest += ", " + headerExtra;
    manifest += "}";
    std::string manifestPath = dir.file(name + ".json");
    EXPECT_TRUE(jbtest::WriteFileText(manifestPath, manifest));
    std::string out = dir.file(name);
    EXPECT_EQ(0, jbtest::RunPython(OracleScript(), {"pack", out, manifestPath}));
    return out;
}

// Captures what is printed to standard output (where jb_printf goes).
class StdoutCapture {
public:
    StdoutCapture() { testing::internal::CaptureStdout(); }
    ~StdoutCapture() {
        if (!taken_) testing::internal::GetCapturedStdout();
    }
    std::string Take() {
        taken_ = true;
        return testing::internal::GetCapturedStdout();
    }

private:
    bool taken_ = false;
};

}  // namespace kovtest
