// The host interface's table, driven as the host drives it: every failure
// logged with its text and answered with -1.
#include "driver_support.h"

#include <fstream>

namespace {

// Runs scripts through the driver program and checks the output for logged messages and the result
// of each command. A test writes its files to a temporary directory, then passes a list of
// commands that are carried out in order within one run. Commands share state: load, text and
// memory set the main function, call uses it, and mount and cd change where later files are found.
// That is why many tests put several commands in one run and count how often a text appears.
class HostInterface : public ::testing::Test {
protected:
    jbtest::TempDir dir;
    // ASSERT returns only from this helper. If the write fails, the failure is recorded but the
    // calling test goes on.
    void Write(const std::string& name, const std::string& text) {
        ASSERT_TRUE(jbtest::WriteFileText(dir.file(name), text));
    }
};

}  // namespace

TEST_F(HostInterface, ScriptRunsAndPrints) {
    DriverRun r = RunLua(dir, "hello.lua", "print('hello from ' .. RUDOEnvironment.getClassName())");
    EXPECT_EQ(r.status, 0) << r.out;
    ExpectOutputHas(r, {"hello from RUDOEnvironment", "RESULT run 0"});
}

TEST_F(HostInterface, MissingFileIsLoggedAndFails) {
    // The failed load leaves no main function, so the call that follows fails with a message of
    // its own.
    DriverRun r = RunDriver(dir.path(), {"load", "nowhere.lua", "call"});
    ExpectOutputHas(r, {"Could not find file nowhere.lua \n", "RESULT load -1",
                        "Missing function to call; use YUTLoadFunc* to load a function", "RESULT call -1"});
}

TEST_F(HostInterface, DirectoryIsNotAScript) {
    // The path exists and has a script's name, yet it must be answered like a missing file.
    ASSERT_EQ(jbtest::RunCommand("mkdir " + jbtest::ShellQuote(dir.file("folder.lua"))), 0);
    DriverRun r = RunDriver(dir.path(), {"load", "folder.lua"});
    ExpectOutputHas(r, {"Could not find file folder.lua", "RESULT load -1"});
}

TEST_F(HostInterface, SyntaxErrorIsLoggedWithTheMessage) {
    Write("broken.lua", "local x = = 1\n");
    DriverRun r = RunDriver(dir.path(), {"load", "broken.lua"});
    ExpectOutputHas(r, {"Error loading script:\n", "broken.lua", "unexpected symbol", "RESULT load -1"});
}

TEST_F(HostInterface, RuntimeErrorIsReportedWithTraceback) {
    // The error is raised one call deep, so the name "inner" in the output shows that the
    // traceback was taken before the stack unwound.
    Write("fails.lua", "local function inner() error('exploded here') end\ninner()\n");
    DriverRun r = RunDriver(dir.path(), {"run", "fails.lua"});
    ExpectOutputHas(r, {"exploded here", "stack traceback", "inner", "RESULT run -1"});
}

TEST_F(HostInterface, BytecodeIsRefused) {
    Write("source.lua", "print('bytecode ran')\n");
    int rc = jbtest::RunCommand("cd " + jbtest::ShellQuote(dir.path()) + " && luajit -b source.lua compiled.lua");
    // Without the luajit command there is no bytecode to test with, so the test is skipped and not
    // failed.
    if (rc != 0) GTEST_SKIP() << "the luajit command is not available to make bytecode";
    std::vector<uint8_t> bytes = jbtest::ReadFileBytes(dir.file("compiled.lua"));
    ASSERT_FALSE(bytes.empty());
    // Binary Lua chunks start with the escape byte 0x1b. Checking it proves that the file really
    // is bytecode, so the refusal below is for the right reason.
    ASSERT_EQ(bytes[0], 0x1b);
    // The text version runs second in the same run. One "bytecode ran" in total therefore means
    // that the binary was refused and that the refusal did not block the next script.
    DriverRun r = RunDriver(dir.path(), {"run", "compiled.lua", "run", "source.lua"});
    ExpectOutputHas(r, {"Error loading script:\n", "binary chunk", "RESULT run -1"});
    EXPECT_EQ(r.Count("bytecode ran"), 1u) << "only the text version ran: " << r.out;
}

TEST_F(HostInterface, MainFunctionRunsOncePerLoad) {
    Write("once.lua", "print('ran')\n");
    // The first call uses up the loaded function, so the second finds none, although the script
    // itself succeeded.
    DriverRun r = RunDriver(dir.path(), {"load", "once.lua", "call", "call"});
    EXPECT_EQ(r.Count("ran\n"), 1u) << r.out;
    ExpectOutputHas(r, {"RESULT call 0", "Missing function to call", "RESULT call -1"});
}

TEST_F(HostInterface, FailedLoadEmptiesThePreviousFunction) {
    Write("good.lua", "print('good ran')\n");
    Write("bad.lua", "this is not lua\n");
    // After the failed load, call must not fall back on good.lua, which would run a script the
    // host did not ask for last.
    DriverRun r = RunDriver(dir.path(), {"load", "good.lua", "load", "bad.lua", "call"});
    EXPECT_FALSE(r.Has("good ran")) << r.out;
    EXPECT_TRUE(r.Has("RESULT call -1")) << r.out;
}

TEST_F(HostInterface, TrailingZeroBytesAreIgnored) {
    // Fourteen characters of script are followed by three zero bytes; only the fourteen reach the
    // compiler.
    std::vector<uint8_t> bytes = {'p', 'r', 'i', 'n', 't', '(', '"', 'z', 'e', 'r', 'o', 's', '"', ')', 0, 0, 0};
    ASSERT_TRUE(jbtest::WriteFileBytes(dir.file("zeros.lua"), bytes));
    // Empty text is a valid chunk in Lua, yet a file with only zeros and a file with no bytes must
    // both fail to load.
    ASSERT_TRUE(jbtest::WriteFileBytes(dir.file("onlyzeros.lua"), {0, 0, 0, 0}));
    ASSERT_TRUE(jbtest::WriteFileBytes(dir.file("empty.lua"), {}));
    DriverRun r = RunDriver(dir.path(), {"run", "zeros.lua", "load", "onlyzeros.lua", "load", "empty.lua"});
    EXPECT_TRUE(r.Has("zeros\nRESULT run 0")) << r.out;
    // A file of zero bytes is passed as one zero byte, which does not compile.
    EXPECT_EQ(r.Count("RESULT load -1"), 2u) << r.out;
    EXPECT_TRUE(r.Has("Error loading script")) << r.out;
}

TEST_F(HostInterface, DeflatedMemoryScriptIsInflatedFirst) {
    JBTEST_REQUIRE_PYTHON("zlib");
    // A window size of -15 makes zlib write a raw deflate stream, without the zlib header and
    // checksum.
    ASSERT_EQ(jbtest::RunPythonCode("import sys, zlib\n"
                                    "c = zlib.compressobj(9, zlib.DEFLATED, -15)\n"
                                    "data = c.compress(b\"print('inflated ok')\") + c.flush()\n"
                                    "open(sys.argv[1], 'wb').write(data)\n",
                                    {dir.file("packed.bin")}),
              0);
    Write("plain.lua", "print('plain through memory')\n");
    // The same memory command takes both files, so the loader itself has to find out which one is
    // compressed.
    DriverRun r = RunDriver(dir.path(), {"memory", "packed.bin", "call", "memory", "plain.lua", "call"});
    EXPECT_TRUE(r.Has("inflated ok")) << r.out;
    // Plain text does not inflate; the failure is ignored and the text compiles as it is.
    EXPECT_TRUE(r.Has("plain through memory")) << r.out;
    EXPECT_EQ(r.Count("RESULT call 0"), 2u) << r.out;
}

TEST_F(HostInterface, TextLoad) {
    // The second text is an unfinished call and does not compile; its -1 shows that text loads
    // report errors as file loads do.
    DriverRun r = RunDriver(dir.path(), {"text", "print('from text')", "call", "text", "print(", "call"});
    ExpectOutputHas(r, {"from text", "RESULT text -1"});
}

TEST_F(HostInterface, ArgumentsAsArgTableAndAsParameters) {
    // The script reports both ways of receiving arguments. select('#', ...) counts the parameters,
    // and the inner parentheses in tostring((...)) force exactly one value, so it prints nil when
    // there are none.
    Write("args.lua",
          "local n = select('#', ...)\n"
          "print(string.format('arg: [%s] [%s] [%s] [%s] n=%d first=%s', tostring(arg[-1]), tostring(arg[0]),"
          " tostring(arg[1]), tostring(arg[2]), n, tostring((...))))\n");
    // The argument line "one  two" has two spaces and must give two words with no empty one
    // between them; it fills arg[1] and arg[2] but passes no parameters, so n is 0. In the second
    // half, alpha and beta arrive as parameters, so n is 2, and arg[1] is nil again, so the
    // earlier words do not linger.
    DriverRun r = RunDriver(
        dir.path(), {"load", "args.lua", "argline", "one  two", "load", "args.lua", "argparams", "alpha", "beta"});
    ExpectOutputHas(
        r, {"arg: [prog] [script] [one] [two] n=0 first=nil", "arg: [prog] [script] [nil] [nil] n=2 first=alpha"});
}

TEST_F(HostInterface, MountFailureIsLogged) {
    DriverRun r = RunDriver(dir.path(), {"mount", "pkg", "missing.zip"});
    EXPECT_TRUE(r.Has("Error mounting missing.zip at path pkg")) << r.out;
    EXPECT_FALSE(r.Has("RESULT mount 0")) << r.out;
}

TEST_F(HostInterface, ZipPackageMountsAndRuns) {
    JBTEST_REQUIRE_PYTHON("zipfile");
    ASSERT_EQ(jbtest::RunPythonCode("import sys, zipfile\n"
                                    "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                    "    z.writestr('main_package.lua', \"print('package says hi')\")\n",
                                    {dir.file("_system.g")}),
              0);
    // The script is reached through the mount point, so its path starts with "_system" and not
    // with the package's file name. The package is recognised as a zip despite its extension.
    DriverRun r = RunDriver(dir.path(), {"mount", "_system", "_system.g", "run", "_system/main_package.lua"});
    ExpectOutputHas(r, {"RESULT mount 0", "package says hi"});
}

TEST_F(HostInterface, ChangeWorkingDirectory) {
    ASSERT_EQ(jbtest::RunCommand("mkdir -p " + jbtest::ShellQuote(dir.file("content/game"))), 0);
    Write("content/game/here.lua", "print('in game folder')\n");
    // The script exists only in content/game, so each run of here.lua shows which directory is
    // current. The second run follows the failed change and must still find it.
    DriverRun r = RunDriver(dir.path(), {"cd", "content/game", "run", "here.lua", "cd", "nowhere", "run", "here.lua"});
    EXPECT_EQ(r.Count("RESULT cd "), 2u) << r.out;
    // Two cd results, of which only one is 0, mean that the change to the missing folder reported
    // a failure.
    EXPECT_EQ(r.Count("RESULT cd 0"), 1u) << "a missing folder is a failure: " << r.out;
    EXPECT_EQ(r.Count("in game folder"), 2u) << "a failed change keeps the working directory: " << r.out;
}
