// The scripts' file services through the test driver: the file-system
// singleton, the hash writers and digests against Python's hashlib, hmac and
// zlib and against rhash for Whirlpool, and packing from scripts read back
// by the independent Python reader.
#include <map>
#include <sstream>

#include "driver_support.h"

namespace {

std::string Script(const char* name) { return std::string(JB_TEST_DIR) + "/lua/" + name; }

}  // namespace

TEST(FileScripts, FileSystemSingleton) {
    JBTEST_REQUIRE_PYTHON("zipfile");
    jbtest::TempDir dir;
    ASSERT_EQ(jbtest::RunPythonCode("import sys, zipfile\n"
                                    "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                    "    z.writestr('top.txt', 'top')\n"
                                    "    z.writestr('docs/z.txt', 'z')\n"
                                    "    z.writestr('docs/a.txt', 'a')\n"
                                    "    z.writestr('docs/b.bin', b'\\x00\\x01\\x02\\xff')\n"
                                    "    z.writestr('more/deep/x.txt', 'x')\n"
                                    "    z.writestr(zipfile.ZipInfo('empty/'), '')\n",
                                    {dir.file("zip.zip")}),
              0);
    std::vector<uint8_t> zipBefore = jbtest::ReadFileBytes(dir.file("zip.zip"));
    DriverRun r = RunDriver(dir.path(), {"run", Script("file_system.lua")});
    EXPECT_TRUE(r.Has("FILE SYSTEM DONE 0")) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.Has("Cannot save " + dir.path() + "/mnt/top.txt: it lies inside a mounted archive")) << r.out;
    EXPECT_TRUE(zipBefore == jbtest::ReadFileBytes(dir.file("zip.zip")));
    // The bytes on disk are exactly what the script saved.
    std::vector<uint8_t> want;
    for (int i = 0; i < 256; ++i) want.push_back(uint8_t(i));
    want.insert(want.end(), {0, 255, 0});
    EXPECT_TRUE(want == jbtest::ReadFileBytes(dir.file("made/on/the/way/bytes.bin")));
}
