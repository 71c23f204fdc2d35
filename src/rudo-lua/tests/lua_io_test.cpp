// The scripts' io and os file functions over the engine's stdio layer: files
// inside a mounted zip (made by Python's zipfile) open like ordinary files.
#include "RudoLuaTestFixture.h"
#include "jb-vfs/JBFileSys.h"

// Carries strings between the test and its scripts through Lua globals, in both directions.
class RudoLuaIOTest : public RudoLuaTest {
protected:
    // The length is passed along, so a value with zero bytes inside arrives whole.
    void SetGlobal(const char* name, const std::string& value) {
        lua_pushlstring(L, value.data(), value.size());
        lua_setglobal(L, name);
    }
    // Copies the text before the pop, since Lua's pointer is good only while the value is on the
    // stack. A nil, or another value that is neither a string nor a number, comes back as "<nil>".
    std::string GetGlobalString(const char* name) {
        lua_getglobal(L, name);
        size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        std::string out = s ? std::string(s, n) : "<nil>";
        lua_pop(L, 1);
        return out;
    }
};

TEST_F(RudoLuaIOTest, ScriptReadsAFileInsideAMountedZip) {
    JBTEST_REQUIRE_PYTHON("zipfile");
    std::string zip = dir.file("pack.zip");
    // One entry is deflated and the other stored, so both kinds of zip data are read through the
    // mount.
    ASSERT_EQ(jbtest::RunPythonCode("import sys, zipfile\n"
                                    "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                    "    z.writestr('data/hello.txt', 'first line\\nsecond 42 3.5\\nlast')\n"
                                    "    z.writestr('stored.bin', bytes(range(256)) * 4, zipfile.ZIP_STORED)\n",
                                    {zip}),
              0);
    std::string mount = dir.file("mnt");
    ASSERT_TRUE(JBFileSys::MountVirtualDirectory(mount.c_str(), zip.c_str()));
    SetGlobal("ROOT", mount);
    // The reads follow one another: '*l' eats the first newline, six characters give "second", the
    // two numbers skip the blanks before them, and '*a' takes "\nlast". Another '*l' at the end
    // gives nil. Seeking to 6 skips "first ", so the next line read is "line".
    ASSERT_EQ(Run("local f = assert(io.open(ROOT .. '/data/hello.txt'))\n"
                  "assert(io.type(f) == 'file')\n"
                  "LINE1 = f:read('*l')\n"
                  "WORD = f:read(6)\n"
                  "NUM1, NUM2 = f:read('*n', '*n')\n"
                  "REST = f:read('*a')\n"
                  "AT_END = f:read('*l')\n"
                  "f:seek('set', 6)\n"
                  "AFTER_SEEK = f:read('*l')\n"
                  "SIZE = f:seek('end')\n"
                  "f:close()\n"
                  "assert(io.type(f) == 'closed file')\n"
                  "local n = 0\n"
                  "for line in io.lines(ROOT .. '/data/hello.txt') do n = n + 1; LAST = line end\n"
                  "LINES = n\n"
                  "local b = assert(io.open(ROOT .. '/stored.bin', 'rb'))\n"
                  "BIN = b:read('*a')\n"
                  "b:close()\n"
                  "MISSING, MSG = io.open(ROOT .. '/nope.txt')\n"),
              0);
    EXPECT_EQ(GetGlobalString("LINE1"), "first line");
    EXPECT_EQ(GetGlobalString("WORD"), "second");
    // Both numbers stay on the stack until the pop of two below.
    lua_getglobal(L, "NUM1");
    EXPECT_EQ(lua_tonumber(L, -1), 42);
    lua_getglobal(L, "NUM2");
    EXPECT_EQ(lua_tonumber(L, -1), 3.5);
    lua_pop(L, 2);
    EXPECT_EQ(GetGlobalString("REST"), "\nlast");
    EXPECT_EQ(GetGlobalString("AT_END"), "<nil>");
    EXPECT_EQ(GetGlobalString("AFTER_SEEK"), "line");
    lua_getglobal(L, "SIZE");
    // 10 characters and a newline, 13 and a newline, then 4: 29 bytes, the unpacked size.
    EXPECT_EQ(lua_tonumber(L, -1), 29);
    lua_pop(L, 1);
    lua_getglobal(L, "LINES");
    EXPECT_EQ(lua_tonumber(L, -1), 3);
    lua_pop(L, 1);
    EXPECT_EQ(GetGlobalString("LAST"), "last");
    std::string bin = GetGlobalString("BIN");
    // Four runs of 256 bytes. A wrong size stops the test before the loop compares contents.
    ASSERT_EQ(bin.size(), 1024u);
    // The cast matters where char is signed: bytes from 128 up would otherwise compare as negative
    // numbers.
    for (size_t i = 0; i < bin.size(); ++i) ASSERT_EQ((unsigned char)bin[i], i % 256) << i;
    EXPECT_EQ(GetGlobalString("MISSING"), "<nil>");
    EXPECT_NE(GetGlobalString("MSG").find("nope.txt"), std::string::npos);
    JBFileSys::MountVirtualDirectory(mount.c_str(), nullptr);
}

TEST_F(RudoLuaIOTest, WriteRenameRemoveAndDefaults) {
    std::string a = dir.file("a.txt"), b = dir.file("b.txt");
    SetGlobal("A", a);
    SetGlobal("B", b);
    // A write returns the file itself, so calls can be chained. After the rename the old name no
    // longer opens. Closing standard output is refused with nil and a reason rather than an error,
    // and removing the same file twice gives nil and a message the second time.
    ASSERT_EQ(Run("local f = assert(io.open(A, 'w'))\n"
                  "assert(f:write('x = ', 1.5, '\\n') == f)\n"
                  "f:write('two\\n')\n"
                  "assert(f:flush())\n"
                  "assert(f:setvbuf('no'))\n"
                  "f:close()\n"
                  "assert(select('#', pcall(f.read, f)) == 2, 'reading a closed file is an error')\n"
                  "assert(os.rename(A, B))\n"
                  "assert(io.open(A) == nil)\n"
                  "io.input(B)\n"
                  "FIRST = io.read()\n"
                  "SECOND = io.read('*L')\n"
                  "io.close(io.input())\n"
                  "local out = io.output()\n"
                  "assert(out == io.stdout)\n"
                  "local ok, why = io.stdout:close()\n"
                  "assert(ok == nil and why == 'cannot close standard file')\n"
                  "assert(os.remove(B))\n"
                  "local r1, r2 = os.remove(B)\n"
                  "assert(r1 == nil and type(r2) == 'string')\n"
                  "TMP = os.tmpname()\n"
                  "local p = io.popen('echo hi')\n"
                  "assert(io.type(p) == 'file', 'a pipe of the virtual machine is still a file')\n"
                  "p:close()\n"
                  "assert(io.type(p) == 'closed file' and io.type(42) == nil)\n"),
              0);
    EXPECT_EQ(GetGlobalString("FIRST"), "x = 1.5");
    // '*L' keeps the line end, while the plain read before it dropped its own.
    EXPECT_EQ(GetGlobalString("SECOND"), "two\n");
    EXPECT_FALSE(JBFileSys::CheckFileExists(b.c_str()));
    std::string tmp = GetGlobalString("TMP");
    EXPECT_FALSE(tmp.empty());
    // The temporary name may already belong to a file, so it is removed here; the result is
    // ignored in case there is none.
    std::remove(tmp.c_str());
}

TEST_F(RudoLuaIOTest, IoFilesAreForeignToTheEngine) {
    // An io file handle passed where an engine object is expected is refused cleanly.
    RUDOLuaState state(L);
    lua_settop(L, 0);
    // The stack was cleared just before, so the returned handle sits at index 1, where the two
    // checks look.
    Eval("return io.stdout");
    EXPECT_EQ(state.GetUserDataObject(1), nullptr);
    EXPECT_FALSE(state.IsRudoUserdata(1));
    lua_settop(L, 0);
}

TEST_F(RudoLuaIOTest, NumbersReadLikeTheCLibrary) {
    // Each text is read as two numbers in one call. Reading stops at the first failure: "12abc"
    // gives 12 and then nil, while "abc" fails at once and is written as a single "nil".
    struct Case {
        const char* text;
        const char* expect;  // the values read by f:read('*n', '*n'), or "nil"
    } cases[] = {
        {"42 3.5", "42 3.5"}, {"  -2e3\n+7", "-2000 7"}, {"0x10 .5", "16 0.5"},
        {"abc", "nil"},       {"12abc", "12 nil"},       {"", "nil"},
    };
    for (const Case& c : cases) {
        std::string path = dir.file("n.txt");
        jbtest::WriteFileText(path, c.text);
        SetGlobal("P", path);
        // The second value is added only when the first was read, which keeps a failed first read
        // to the one word "nil".
        ASSERT_EQ(Run("local f = io.open(P)\n"
                      "local a, b = f:read('*n', '*n')\n"
                      "f:close()\n"
                      "OUT = tostring(a) .. (a ~= nil and (' ' .. tostring(b)) or '')\n"),
                  0);
        EXPECT_EQ(GetGlobalString("OUT"), c.expect) << c.text;
    }
}
