// A table of named rows of floats written for a Python oracle to check.
// Each row is "kind v0 v1 ...", floats printed with 9 significant digits so
// they read back exactly.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testing/JBTestSupport.h"

class JBOracleTable {
public:
    void Row(const std::string& kind, const std::vector<double>& values) {
        text_ += kind;
        char buf[40];
        for (double v : values) {
            snprintf(buf, sizeof buf, " %.9g", v);
            text_ += buf;
        }
        text_ += '\n';
        ++rows_;
    }
    // A row already formatted by the caller (no newline).
    void RawRow(const std::string& line) {
        text_ += line;
        text_ += '\n';
        ++rows_;
    }
    size_t Rows() const { return rows_; }

    // Writes the table and runs tests/<script> on it. The script prints one
    // line per failed row and "checked N" at the end, and exits non-zero on
    // any failure.
    void Check(const std::string& script) {
        jbtest::TempDir dir;
        std::string path = dir.file("table.txt");
        ASSERT_TRUE(jbtest::WriteFileText(path, text_));
        std::string out;
        int rc = jbtest::RunPython(std::string(JB_TEST_DIR) + "/" + script, {path}, &out);
        EXPECT_EQ(rc, 0) << out;
        EXPECT_NE(out.find("checked " + std::to_string(rows_)), std::string::npos)
            << "the oracle did not check every row:\n"
            << out;
    }

private:
    std::string text_;
    size_t rows_ = 0;
};
