// The scripts' file services through the test driver: the file-system
// singleton, the hash writers and digests against Python's hashlib, hmac and
// zlib and against rhash for Whirlpool, and packing from scripts read back
// by the independent Python reader.
#include <filesystem>
#include <map>
#include <sstream>

#include "driver_support.h"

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

namespace {

// The lines hash_writers.lua prints, computed by Python (hashlib, hmac,
// zlib) and rhash (Whirlpool) on the same files.
const char* kHashOracle = R"PY(
import base64, hashlib, hmac, subprocess, sys, zlib
d = sys.argv[1]
def read(n):
    with open(d + "/" + n, "rb") as f:
        return f.read()
def line(alg, i, key, digest, checksum):
    print("H %s in%d %s %s %s %d" % (alg, i, key, digest.hex(), base64.b64encode(digest).decode(), checksum))
keys = [read("key0.bin"), read("key1.bin")]
for i in range(3):
    data = read("in%d.bin" % i)
    a = zlib.adler32(data)
    line("Adler32", i, "-", a.to_bytes(4, "big"), a)
    c = zlib.crc32(data)
    line("CRC32", i, "-", c.to_bytes(4, "big"), c)
    line("CRC32b", i, "-", c.to_bytes(4, "big"), c)
    w = subprocess.run(["rhash", "--whirlpool", "--simple", d + "/in%d.bin" % i], capture_output=True, text=True, check=True)
    line("Whirlpool", i, "-", bytes.fromhex(w.stdout.split()[0]), 0)
    for alg, name in [("MD5", "md5"), ("SHA1", "sha1"), ("SHA224", "sha224"), ("SHA256", "sha256"), ("SHA384", "sha384"), ("SHA512", "sha512")]:
        line(alg, i, "-", hashlib.new(name, data).digest(), 0)
        for k in range(2):
            line(alg, i, "key%d" % k, hmac.new(keys[k], data, name).digest(), 0)
)PY";

std::vector<std::string> HashLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("H ", 0) == 0) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(FileScripts, HashWritersMatchPythonAndRhash) {
    JBTEST_REQUIRE_PYTHON("hashlib hmac zlib base64");
    if (jbtest::RunCommand("rhash --version > /dev/null 2>&1", nullptr) != 0) GTEST_SKIP() << "rhash is not installed";
    jbtest::TempDir dir;
    std::vector<uint8_t> big;
    for (int r = 0; r < 40; ++r)
        for (int i = 0; i < 256; ++i) big.push_back(uint8_t((i * 7 + r) & 0xFF));
    std::vector<uint8_t> longKey(200);
    for (size_t i = 0; i < longKey.size(); ++i) longKey[i] = uint8_t(255 - i);
    ASSERT_TRUE(jbtest::WriteFileBytes(dir.file("in0.bin"), {}));
    ASSERT_TRUE(jbtest::WriteFileBytes(dir.file("in1.bin"), {'a', 'b', 'c'}));
    ASSERT_TRUE(jbtest::WriteFileBytes(dir.file("in2.bin"), big));
    ASSERT_TRUE(jbtest::WriteFileBytes(dir.file("key0.bin"), {'k', 0, 'y'}));
    ASSERT_TRUE(jbtest::WriteFileBytes(dir.file("key1.bin"), longKey));

    DriverRun r = RunDriver(dir.path(), {"run", Script("hash_writers.lua")});
    ExpectOutputHas(r, {"HASH WRITERS DONE 0", "Bad cast at position 1: unexpected 'RUDOHashWriter'"});
    std::string expected;
    ASSERT_EQ(jbtest::RunPythonCode(kHashOracle, {dir.path()}, &expected), 0) << expected;
    std::vector<std::string> got = HashLines(r.out), want = HashLines(expected);
    ASSERT_EQ(want.size(), 3u * (4 + 6 * 3));
    ASSERT_EQ(got.size(), want.size()) << r.out;
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(want[i], got[i]);
}

// Packing from scripts: rows read back by the Python reader in path order,
// with the kind asked for and the exact content; the background pack calls
// back once with one boolean; wrong queues start nothing.
TEST(FileScripts, PackingFromScripts) {
    JBTEST_REQUIRE_PYTHON("lz4 zstandard");
    jbtest::TempDir dir;
    std::map<std::string, std::string> files = {
        {"b.txt", "bee"}, {"a.txt", std::string("a\0a", 3)}, {"sub/c.txt", std::string(300000, 'c')}};
    for (const auto& kv : files) {
        jbtest::RunCommand("mkdir -p " + jbtest::ShellQuote(dir.file("tree/sub")));
        ASSERT_TRUE(jbtest::WriteFileText(dir.file("tree/" + kv.first), kv.second));
    }
    DriverRun r = RunDriver(dir.path(), {"run", Script("packing.lua")});
    EXPECT_TRUE(r.Has("PACKING DONE 0")) << r.out;
    EXPECT_EQ(r.Count("CALLBACK"), 2u) << r.out;
    ExpectOutputHas(r, {"CALLBACK 1 true", "CALLBACK 1 false", "Bad cast at position 4: unexpected 'RUDOMemStream'"});
    EXPECT_EQ(r.status, 0) << r.out;

    const std::string lister = jbtest::SourceRoot() + "/src/jb-kov/tests/kov_oracle.py";
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        std::string out;
        ASSERT_EQ(jbtest::RunPython(lister, {"list", dir.file("tree" + std::to_string(kind) + ".kov")}, &out), 0);
        std::istringstream lines(out);
        std::string line;
        auto it = files.begin();
        while (std::getline(lines, line) && line.rfind("end ", 0) != 0) {
            ASSERT_NE(it, files.end()) << out;
            std::istringstream w(line);
            std::string path, hex;
            uint64_t offset, k, size, stored;
            std::getline(w, path, '\t');
            w >> offset >> k >> size >> stored >> hex;
            EXPECT_EQ(it->first, path);
            EXPECT_EQ(uint64_t(kind), k);
            EXPECT_EQ(it->second.size(), size);
            std::string content;
            for (size_t i = 0; i + 1 < hex.size(); i += 2)
                content.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
            EXPECT_TRUE(content == it->second) << path;
            ++it;
        }
        EXPECT_EQ(it, files.end());
    }
}

// An empty file packed in any codec opens as empty through every reader of
// a mount (loadFile, a file stream, a data buffer), and every lookup follows
// one rule: a name that checkFileExists finds is one loadFile can open, and
// the other way round. The archives are written by the packer and checked by
// the independent Python reader first.
TEST(FileScripts, PackedMountsOpenEmptyFilesAndLookUpFilesByOneRule) {
    JBTEST_REQUIRE_PYTHON("lz4 zstandard");
    jbtest::TempDir dir;
    std::filesystem::create_directories(dir.file("tree/sub"));
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("tree/empty.txt"), ""));
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("tree/sub/Upper.txt"), "upper"));
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("tree/sub/lower.txt"), "lower"));
    const std::string lua = R"(
local FS = RUDOFileSystem
for _, kind in ipairs({"NONE", "LZ4", "ZSTD"}) do
  local archive = "tree-" .. kind .. ".kov"
  print("PACK", kind, KESPKOVHelper.pack("tree", archive, KESPKOVHelper["COMPRESS_" .. kind]))
  FS.mountVirtualDirectory("m" .. kind, archive)
  local root = "m" .. kind .. "/"
  local content = FS.loadFile(root .. "empty.txt")
  local f = RUDOFileStream.new()
  local opened = f:open(root .. "empty.txt", RUDOFileStream.READ)
  local length = opened and f:getLength() or -1
  f:close()
  local b = RUDODataBuffer.new()
  b:setString("old")
  local loaded = b:load(root .. "empty.txt")
  print("EMPTY", kind, content == "" and "empty" or tostring(content), opened, length, loaded, b:getSize())
  for _, name in ipairs({"sub/Upper.txt", "sub/upper.txt", "sub/UPPER.TXT", "SUB/Upper.txt", "sub/lower.txt",
                         "sub/Lower.txt", "empty.txt", "Empty.txt"}) do
    local exists = FS.checkFileExists(root .. name)
    local got = FS.loadFile(root .. name)
    print("RULE", kind, name, exists, got ~= nil, exists == (got ~= nil) and "agree" or "DISAGREE")
  end
end
)";
    DriverRun r = RunLua(dir, "mounts.lua", lua);
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* kind : {"NONE", "LZ4", "ZSTD"}) {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(r.Has(std::string("PACK\t") + kind + "\ttrue")) << r.out;
        std::string listing;
        ASSERT_EQ(jbtest::RunPython(jbtest::SourceRoot() + "/src/jb-kov/tests/kov_oracle.py",
                                    {"list", dir.file(std::string("tree-") + kind + ".kov")}, &listing),
                  0);
        EXPECT_NE(listing.find("empty.txt\t"), std::string::npos) << listing;
        EXPECT_TRUE(r.Has(std::string("EMPTY\t") + kind + "\tempty\ttrue\t0\ttrue\t0")) << r.out;
        // Names differ in case: different files, for every lookup.
        EXPECT_TRUE(r.Has(std::string("RULE\t") + kind + "\tsub/Upper.txt\ttrue\ttrue\tagree")) << r.out;
        EXPECT_TRUE(r.Has(std::string("RULE\t") + kind + "\tsub/upper.txt\tfalse\tfalse\tagree")) << r.out;
        EXPECT_TRUE(r.Has(std::string("RULE\t") + kind + "\tsub/lower.txt\ttrue\ttrue\tagree")) << r.out;
    }
    EXPECT_FALSE(r.Has("DISAGREE")) << r.out;
}

// Listing never moves the working directory: background loads of relative
// paths, resolved on the worker while the update thread lists other folders,
// all find their files. And a task's relative path is resolved when the task
// is made: a load queued behind a blocked task still reads the file of the
// directory it was started in, after the script changed directory.
TEST(FileScripts, ListingAndBackgroundLoadsDoNotRaceOnTheWorkingDirectory) {
    jbtest::TempDir dir;
    for (const char* sub : {"data", "other/sub"}) std::filesystem::create_directories(dir.file(sub));
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(jbtest::WriteFileText(dir.file("data/f" + std::to_string(i) + ".txt"), "content " + std::to_string(i)));
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(jbtest::WriteFileText(dir.file("other/o" + std::to_string(i)), "o"));
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("other/sub/x"), "x"));
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("rel.txt"), "top level"));
    const std::string lua = R"(
local D, FS = RUDODataBuffer, RUDOFileSystem
local q = RUDOTaskQueue.new()
local good, done, listed = 0, 0, 0
local wd = FS.getWorkingDirectory()
for i = 1, 300 do
  local b = D.new()
  local want = "content " .. (i % 10)
  b:loadAsync("data/f" .. (i % 10) .. ".txt", q, function(buf, ok)
    done = done + 1
    if ok and buf:getString() == want then good = good + 1 end
  end)
  listed = listed + #FS.listFiles("other") + #FS.listDirectories("other")
end
while done < 300 and RUDOTestDrainTasks() > 0 do end
print("LOADS", good, done, listed, FS.getWorkingDirectory() == wd)

-- A save blocked on the buffer's lock holds the worker; the load behind it
-- is started here, the directory changes before the worker reaches it.
local locked = D.new(); locked:setString("locked")
local s = RUDODataBufferStream.new(); s:open(locked)
locked:saveAsync("saved.bin", q, function() end)
local late = D.new(); local result
late:loadAsync("rel.txt", q, function(buf, ok) result = tostring(ok) .. " " .. buf:getString() end)
print("CD", FS.setWorkingDirectory("other"))
s:close()
while result == nil and RUDOTestDrainTasks() > 0 do end
print("LATE", result)
)";
    DriverRun r = RunLua(dir, "race.lua", lua);
    ASSERT_EQ(r.status, 0) << r.out;
    ExpectOutputHas(r, {"LOADS\t300\t300\t60300\ttrue", "CD\ttrue", "LATE\ttrue top level"});
    EXPECT_EQ(jbtest::ReadFileBytes(dir.file("saved.bin")).size(), 6u);
}
