// Shared set-up of the file-system tests: initialisation, captured error
// reports, the generated zip fixtures and clean-up of mounts and the working
// directory.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jb-vfs/JBFileSys.h"
#include "jb-vfs/JBVfsFileSystem.h"
#include "jb-vfs/JBVfsLog.h"
#include "jb-vfs/JBVfsStdio.h"
#include "testing/JBTestSupport.h"

namespace vfstest {

// Error reports seen since the last Clear.
std::vector<std::string>& Logged();

// The folder written by make_zip_fixtures.py (generated once per process);
// empty when Python could not run.
const std::string& FixtureDir();

// Reads a whole file through the stdio layer; false when it does not open.
bool ReadAllVfs(const std::string& path, std::vector<uint8_t>* out);

class VfsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Mounts and remembers the mount so that TearDown removes it.
    int Mount(const std::string& virtualPath, const std::string& archivePath, const char* type = nullptr);

    std::string savedWd_;
    std::vector<std::string> mounts_;
    jbtest::TempDir tmp_;
};

}  // namespace vfstest
