/*
 * Wraps each test in a set-up and clean-up of the process-wide file system. SetUp sends log
 * messages to one shared list, emptied for each test, and saves the working directory; TearDown
 * unmounts what Mount recorded, then restores the directory and the log function.
 */
#include "VfsTestUtil.h"

#include <cstdio>

namespace vfstest {

namespace {

void CaptureLog(const char* message) { Logged().push_back(message); }

struct FixtureHolder {
    jbtest::TempDir dir;
    std::string path;
    FixtureHolder() {
        std::string script = std::string(JB_TEST_DIR) + "/make_zip_fixtures.py";
        // If the script fails, path stays empty, which tells tests to skip.
        if (jbtest::RunPython(script, {dir.path()}) == 0) path = dir.path();
    }
};

}  // namespace

std::vector<std::string>& Logged() {
    static std::vector<std::string> sLogged;
    return sLogged;
}

const std::string& FixtureDir() {
    static FixtureHolder sHolder;
    return sHolder.path;
}

bool ReadAllVfs(const std::string& path, std::vector<uint8_t>* out) {
    JBVfsFile* f = jb_fopen(path.c_str(), "rb");
    if (!f) return false;
    out->clear();
    uint8_t buf[3000];
    size_t n;
    while ((n = jb_fread(buf, 1, sizeof(buf), f)) > 0) out->insert(out->end(), buf, buf + n);
    jb_fclose(f);
    return true;
}

void VfsTest::SetUp() {
    jb_vfs_init();
    jb_vfs_set_log_func(CaptureLog);
    Logged().clear();
    savedWd_ = JBVfsFileSystem::Get()->GetWorkingDirectory();
}

void VfsTest::TearDown() {
    for (const auto& m : mounts_) JBVfsFileSystem::Get()->MountVirtual(m.c_str(), nullptr, nullptr, 0);
    jb_chdir(savedWd_.c_str());
    jb_vfs_set_log_func(nullptr);
}

int VfsTest::Mount(const std::string& virtualPath, const std::string& archivePath, const char* type) {
    // Recorded before the attempt, so TearDown also unmounts a path whose mount failed.
    mounts_.push_back(virtualPath);
    return JBVfsFileSystem::Get()->MountVirtual(virtualPath.c_str(), archivePath.c_str(), type, 0);
}

}  // namespace vfstest
