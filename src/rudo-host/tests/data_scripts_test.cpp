// Script-level behaviour of the streams, the stream adapters, the data
// buffer and its tasks, run through the test driver and checked against
// Python's struct, base64, binascii, zlib and gzip.
#include <sstream>

#include "driver_support.h"

namespace {

// The whole of a file the script wrote, as text.
std::string FileText(const jbtest::TempDir& dir, const char* name) {
    // The bytes are copied by range, not through a C string, so a zero byte in the file does not
    // cut the text short and the comparisons below stay exact.
    std::vector<uint8_t> bytes = jbtest::ReadFileBytes(dir.file(name));
    return std::string(bytes.begin(), bytes.end());
}

// The lines of the output that start with `prefix`, without it.
std::vector<std::string> Lines(const std::string& out, const std::string& prefix) {
    // Matches are kept in output order, duplicates included. The formats and counted-reads tests
    // rely on that: they require exactly one match, so a tag printed twice or not at all fails
    // instead of being overlooked.
    std::vector<std::string> lines;
    std::istringstream in(out);
    // A line shorter than the prefix simply compares unequal. Callers end their prefix with a
    // space, so that "W1 " could not also pick up a line tagged W10 if the case tables grow.
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line.substr(prefix.size()));
    return lines;
}

// The checks themselves run in the script; this side looks only at its closing line and at the
// exit status. The closing line shows that the script got to its end, which the status is not
// relied on to prove alone.
TEST(DataScripts, StreamMethods) {
    jbtest::TempDir dir;
    DriverRun r = RunDriver(dir.path(), {"run", Script("streams.lua")});
    EXPECT_TRUE(r.Has("STREAMS DONE 0")) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
}

// writeFormat byte layouts and readFormat values against Python's struct.
TEST(DataScripts, FormatsMatchPythonStruct) {
    JBTEST_REQUIRE_PYTHON("struct binascii");
    struct Case {
        // Goes into the generated Lua source inside single quotes, so it must not hold a quote.
        // The cases separate the items with a comma, a comma and a space, or nothing at all, and
        // the parser must accept each of these.
        const char* luaFormat;
        // The leading "<" makes struct pack little-endian and without padding. With native
        // alignment "BH" would take 4 bytes instead of 3 and the layouts could not match.
        const char* structFormat;
        const char* values;  // Lua and Python literals alike
    };
    // The values sit at the edges of their types where that tells something: 65535, 127, -128, and
    // 4000000000, which does not fit a signed 32-bit integer. The fractions are exact in single
    // precision, so the round trip loses nothing. The last case shows that a bare width means a
    // signed integer.
    const Case cases[] = {
        {"u8,u16", "<BH", "5, 300"},
        {"s8,f", "<bf", "-1, 0.5"},
        {"u8s16u32", "<BhI", "200, -2, 4000000000"},
        {"s32, d, u16", "<idH", "-123456, -2.25, 65535"},
        {"f,f,s8", "<ffb", "1.5, -0.125, 127"},
        {"16,32,8", "<hib", "-300, 70000, -128"},
    };
    // Written bytes are printed as hex because a raw newline byte would split the tagged line that
    // Lines() looks for. The brackets around gsub drop its second result, the number of
    // replacements.
    std::string lua =
        "local function hex(s) return (s:gsub('.', function(c) return string.format('%02x', c:byte()) "
        "end)) end\n";
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        // Each case is a do block of its own, opened here and closed by the "end" after the R
        // line, so m, n and r never leak into the next case.
        lua += "do local m = RUDOMemStream.new(); local n = m:writeFormat('" + std::string(c.luaFormat) + "', " +
               c.values + ")\n";
        // For case 0 this prints "W0 3 052c01": 5 is the byte 05, and 300 is 0x012c with its low
        // byte first.
        lua += "print('W" + std::to_string(i) + " ' .. n .. ' ' .. hex(m:getString()))\n";
        // Writing leaves the cursor behind the last byte, so the stream must be rewound before it
        // is read. The table takes every result of readFormat, the byte count at its end included.
        lua += "m:seek(0); local r = {m:readFormat('" + std::string(c.luaFormat) + "')}\n";
        // Seventeen significant digits identify a double exactly, and Python formats its values
        // with the same pattern, so both sides can be compared as text. Whole numbers come out
        // without a decimal point.
        lua += "for k = 1, #r do r[k] = string.format('%.17g', r[k]) end\n";
        lua += "print('R" + std::to_string(i) + " ' .. table.concat(r, ' ')) end\n";
    }
    jbtest::TempDir dir;
    DriverRun r = RunLua(dir, "formats.lua", lua);
    ASSERT_EQ(r.status, 0) << r.out;

    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        std::string want;
        // Python builds the same two lines from the same literals, with the packed length appended
        // to the R line to match readFormat's last result. Case 0 gives "W 3 052c01" and "R 5 300
        // 3".
        ASSERT_EQ(jbtest::RunPythonCode("import sys,struct,binascii\n"
                                        "fmt=sys.argv[1]; vals=eval('['+sys.argv[2]+']')\n"
                                        "b=struct.pack(fmt,*vals)\n"
                                        "back=struct.unpack(fmt,b)\n"
                                        "print('W %d %s' % (len(b), binascii.hexlify(b).decode()))\n"
                                        "print('R ' + ' '.join('%.17g' % v for v in back) + ' %d' % len(b))\n",
                                        {c.structFormat, c.values}, &want),
                  0);
        const std::string tag = std::to_string(i);
        std::vector<std::string> w = Lines(r.out, "W" + tag + " "), rd = Lines(r.out, "R" + tag + " ");
        ASSERT_EQ(w.size(), 1u) << r.out;
        ASSERT_EQ(rd.size(), 1u) << r.out;
        // Lines() removed the numbered tags, so plain "W " and "R " are put back to form the text
        // Python printed. One comparison then covers length, bytes, values and byte count.
        EXPECT_EQ("W " + w[0] + "\nR " + rd[0] + "\n", want) << c.luaFormat;
    }
}

// One stream object goes through all the modes in turn, so the test also covers reopening after a
// close and after a refused open. The script prints what each call answers; the files are read
// back afterwards to see what reached the disk.
TEST(DataScripts, FileStreamModes) {
    jbtest::TempDir dir;
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("existing.txt"), "0123456789"));
    // Order matters here, since later steps use files that earlier ones made: AFFIRM2 must find
    // the 3 bytes that AFFIRM wrote, and APPEND extends the file made by NEW. In the READ step the
    // refused write must not move the cursor, as the read after it still starts at "0123".
    const std::string lua = R"(
local F = RUDOFileStream
local f = F.new()
print("EMPTY", f:open("", F.READ))
print("MODE9", f:open("existing.txt", 9))
print("MISSING", f:open("missing.txt", F.READ))
print("READ", f:open("existing.txt", F.READ), f:getLength(), f:write("zz"), f:read(4))
f:close()
print("CLOSED", f:write("x"), f:read(1))
print("RW", f:open("existing.txt", F.READ_WRITE)); f:seek(2); f:write("ab"); f:close()
print("RWMISSING", f:open("nothere.txt", F.READ_WRITE))
print("AFFIRM", f:open("sub/dir/affirm.txt", F.READ_WRITE_AFFIRM)); f:write("new"); f:close()
print("AFFIRM2", f:open("sub/dir/affirm.txt", F.READ_WRITE_AFFIRM), f:getLength()); f:close()
print("NEW", f:open("existing2.txt", F.READ_WRITE_NEW)); f:write("fresh"); f:close()
print("APPEND", f:open("existing2.txt", F.APPEND)); f:write("+tail"); f:close()
print("WRITENODIR", f:open("w/only.txt", F.WRITE))
print("WRITE", f:open("only.txt", F.WRITE)); f:write("w"); print("WREAD", f:read(1)); f:close()
)";
    DriverRun r = RunLua(dir, "files.lua", lua);
    ASSERT_EQ(r.status, 0) << r.out;
    // Lua's print puts a tab between its arguments, hence the tabs. A write that is not possible
    // answers 0, while a read that is not possible answers nil.
    ExpectOutputHas(r, {"EMPTY\tfalse", "MODE9\tfalse", "MISSING\tfalse", "READ\ttrue\t10\t0\t0123", "CLOSED\t0\tnil",
                        "RW\ttrue", "RWMISSING\tfalse", "AFFIRM\ttrue", "AFFIRM2\ttrue\t3",
                        "WRITENODIR\tfalse",  // only the affirming and new modes create directories
                        "WRITE\ttrue", "WREAD\tnil"});
    // READ_WRITE overwrites in place without truncating: after the seek to 2, "ab" replaces "23"
    // and the other eight characters remain.
    EXPECT_EQ(FileText(dir, "existing.txt"), "01ab456789");
    EXPECT_EQ(FileText(dir, "sub/dir/affirm.txt"), "new");
    EXPECT_EQ(FileText(dir, "existing2.txt"), "fresh+tail");
    EXPECT_EQ(FileText(dir, "only.txt"), "w");
}

// Adapters write what Python decodes, and read what Python encodes.
TEST(DataScripts, AdaptersRoundTripWithPython) {
    JBTEST_REQUIRE_PYTHON("base64 binascii zlib");
    jbtest::TempDir dir;
    // The bytes 01, 02 and ff show that the adapters handle binary data, and the repeated words
    // give deflate something to compress. A zero byte must not be added to this literal: the
    // string is built from a C string and would end there.
    const std::string payload = "adapter payload \x01\x02\xff, adapter payload, adapter payload";
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("payload.bin"), payload));
    // A negative window size such as -15 means raw deflate, with neither header nor checksum;
    // plain zlib.compress adds both. So py.raw and py.zlib need different arguments when Lua reads
    // them back.
    ASSERT_EQ(jbtest::RunPythonCode("import sys,base64,binascii,zlib,os\n"
                                    "d=sys.argv[1]; p=open(os.path.join(d,'payload.bin'),'rb').read()\n"
                                    "open(os.path.join(d,'py.b64'),'wb').write(base64.b64encode(p))\n"
                                    "open(os.path.join(d,'py.hex'),'wb').write(binascii.hexlify(p))\n"
                                    "c=zlib.compressobj(9,zlib.DEFLATED,-15,7)\n"
                                    "open(os.path.join(d,'py.raw'),'wb').write(c.compress(p)+c.flush())\n"
                                    "open(os.path.join(d,'py.zlib'),'wb').write(zlib.compress(p))\n",
                                    {dir.path()}),
              0);
    // "through" and "back" pick the opening method by its name, so one helper serves all the
    // encodings; openHex is used for both directions. The adapter must be closed before getString,
    // because an encoder may hold back its last bytes until then, such as an incomplete base64
    // group or the end of a deflate stream. "back" rewinds its source because filling it left the
    // cursor at the end. Level 42 lies outside zlib's range and must be refused.
    const std::string lua = R"(
local function slurp(name) local f = RUDOFileStream.new(); f:open(name); local s = f:read(); f:close(); return s end
local function spit(name, s) local f = RUDOFileStream.new(); f:open(name, RUDOFileStream.WRITE); f:write(s); f:close() end
local payload = slurp("payload.bin")
local function through(open, ...)
  local out = RUDOMemStream.new(); local a = RUDOStreamAdapter.new()
  a[open](a, out, ...); a:write(payload); a:close(); return out:getString()
end
spit("lua.b64", through("openBase64Writer"))
spit("lua.hex", through("openHex"))
spit("lua.raw", through("openDeflateWriter", 9, -15))
spit("lua.zlib", through("openDeflateWriter", 6, 15))
local function back(file, open, ...)
  local src = RUDOMemStream.new(); src:write(slurp(file)); src:seek(0)
  local a = RUDOStreamAdapter.new(); a[open](a, src, ...)
  local s = a:read(#payload); a:close(); return s == payload
end
print("BACK", back("py.b64", "openBase64Reader"), back("py.hex", "openHex"),
      back("py.raw", "openDeflateReader", -15), back("py.zlib", "openDeflateReader", 15))
local bad = RUDOStreamAdapter.new()
print("BADLEVEL", bad:openDeflateWriter(RUDOMemStream.new(), 42))
)";
    DriverRun r = RunLua(dir, "adapters.lua", lua);
    ASSERT_EQ(r.status, 0) << r.out;
    ExpectOutputHas(r, {"BACK\ttrue\ttrue\ttrue\ttrue", "BADLEVEL\tfalse"});
    std::string out;
    // Base64 and hex have one expected spelling, so the encoded text is compared too, which also
    // rules out line breaks and upper-case digits. Deflate output may differ between levels and
    // settings while being equally valid, so there only the decoded payload counts.
    ASSERT_EQ(jbtest::RunPythonCode("import sys,base64,binascii,zlib,os\n"
                                    "d=sys.argv[1]; p=open(os.path.join(d,'payload.bin'),'rb').read()\n"
                                    "r=lambda n: open(os.path.join(d,n),'rb').read()\n"
                                    "print(base64.b64decode(r('lua.b64'))==p, r('lua.b64')==base64.b64encode(p),\n"
                                    "      binascii.unhexlify(r('lua.hex'))==p, r('lua.hex')==binascii.hexlify(p),\n"
                                    "      zlib.decompress(r('lua.raw'),-15)==p, zlib.decompress(r('lua.zlib'))==p)\n",
                                    {dir.path()}, &out),
              0);
    EXPECT_EQ(out, "True True True True True True\n");
}

// The same operations are tried as functions that return a string and as methods that change the
// buffer in place. The second half pins the exact text of the generated C++ header, down to where
// its line breaks fall.
TEST(DataScripts, DataBufferFunctionsAndHeaderText) {
    JBTEST_REQUIRE_PYTHON("base64 zlib");
    jbtest::TempDir dir;
    // Calling D:base64Encode passes the class table as first argument and must still answer like
    // the dotted call. select("#", ...) counts results, which tells "no result" from a nil that is
    // returned. The in-place steps build on each other: "xyz" becomes "eHl6", decodes back to
    // "xyz", then becomes "78797a". The packed bytes are also written to a file for Python. The
    // last line turns type checking off for one call and must turn it on again.
    const std::string lua = R"(
local D = RUDODataBuffer
local b = D.new()
b:setString("abc"); print("SIZE", b:getSize(), b:getString())
b:clear(); print("CLEARED", b:getSize(), b:getString() == "")
print("B64", D.base64Encode("abc"), D.base64Decode("YWJj"), D:base64Encode("abc"))
print("HEX", D.hexEncode("\255\1"), D.hexDecode("ff01") == "\255\1", D.hexEncode(""))
local text = string.rep("round trip ", 20)
print("DEFLATE", D.inflate(D.deflate(text)) == text, #D.deflate(text) < #text)
print("NOTDEFLATE", select("#", D.inflate("not deflate data")))
print("NEITHER", select("#", D.base64Encode(5)))
b:setString(text); b:deflate(); local packed = b:getString(); b:inflate(); print("INPLACE", b:getString() == text)
b:base64Encode("xyz"); print("INST B64", b:getString()); b:base64Decode(); print("INST B64 BACK", b:getString())
b:hexEncode(); print("INST HEX", b:getString())
print("CONST", D.NO_INFLATE, D.FORCE_INFLATE, D.INFLATE_ON_EXT)
local f = io.open("packed.raw", "wb"); f:write(packed); f:close()
print("H3", D.toCppHeader("\1\2\3", "X", 2))
print("H12", D.toCppHeader(string.rep("\7", 12), "Y"))
print("H13", D.toCppHeader(string.rep("\7", 13), "Z"))
print("H0", D.toCppHeader("\1\2\3", "C", 0))
b:setString("\9\8"); print("HBUF", D.toCppHeader(b, "B"))
print("HNONAME", select("#", D.toCppHeader("abc", "")))
RUDOLogMgr.setTypeCheckLuaParams(false); b:setString(); print("SETNIL", b:getSize()); RUDOLogMgr.setTypeCheckLuaParams(true)
)";
    DriverRun r = RunLua(dir, "buffer.lua", lua);
    ASSERT_EQ(r.status, 0) << r.out;
    // The empty third result of HEX shows as a tab directly followed by the newline: encoding an
    // empty string answers an empty string, not nothing.
    ExpectOutputHas(r, {"SIZE\t3\tabc", "CLEARED\t0\ttrue", "B64\tYWJj\tabc\tYWJj", "HEX\tff01\ttrue\t\n",
                        "DEFLATE\ttrue\ttrue", "NOTDEFLATE\t0", "NEITHER\t0", "INPLACE\ttrue",
                        "INST B64\teHl6\nINST B64 BACK\txyz\nINST HEX\t78797a", "CONST\t0\t1\t2"});
    // Two columns for three bytes give a full row and a row of one. After the row that is not
    // full, the closing brace follows directly, without a line break. The name given forms the
    // guard, the size macro and the array name.
    EXPECT_TRUE(
        r.Has("H3\t#ifndef _X_H\n#define _X_H\n\n#define X_SIZE 0x00000003\n\nunsigned char X [] = {\n"
              "\t0x01, 0x02,\n\t0x03,};\n\n#endif\n"))
        << r.out;
    // Without a column count a row holds 12 values. Exactly 12 bytes fill it, and here a line
    // break does come before the closing brace.
    EXPECT_TRUE(
        r.Has("unsigned char Y [] = {\n\t0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, "
              "0x07,\n};\n"))
        << r.out;
    // The thirteenth byte opens a second row, again closed without a break. With 0 columns each
    // value has its own row, yet the last is followed directly by the brace, unlike the full row
    // of 12. HBUF passes a buffer in place of a string, and an empty name gives no result at all.
    ExpectOutputHas(
        r, {"0x07,\n\t0x07,};\n",
            "unsigned char C [] = {\n\t0x01,\n\t0x02,\n\t0x03,};\n",  // 0 columns: one
            "#define B_SIZE 0x00000002\n\nunsigned char B [] = {\n\t0x09, 0x08,\n};", "HNONAME\t0", "SETNIL\t0"});
    std::string out;
    // Reading the file with -15 proves that deflate without arguments writes a raw stream; a zlib
    // header in front would make this call fail.
    ASSERT_EQ(jbtest::RunPythonCode("import sys,zlib\n"
                                    "print(zlib.decompress(open(sys.argv[1],'rb').read(),-15)==b'round trip '*20)\n",
                                    {dir.file("packed.raw")}, &out),
              0);
    EXPECT_EQ(out, "True\n");
}

// With type checking on (the default), "setString" without a string empties
// the buffer; inflating or raw-deflating nothing gives nothing, in both forms,
// while a zlib or gzip stream keeps its own header and trailer (read back by
// Python's zlib).
TEST(DataScripts, EmptyInputsGiveEmptyResults) {
    JBTEST_REQUIRE_PYTHON("zlib");
    jbtest::TempDir dir;
    // Each setString check first stores "abc", so a size of 0 can only come from the call under
    // test. The number 7 must empty the buffer too, although Lua would readily turn it into a
    // string. The square brackets tell an empty result from a nil one, which would print as
    // "[nil]". Window size 15 selects the zlib wrapper and 31, that is 16 + 15, the gzip one.
    const std::string lua = R"(
local D = RUDODataBuffer
local function hex(s) return (s:gsub('.', function(c) return string.format('%02x', c:byte()) end)) end
local b = D.new()
b:setString("abc"); b:setString(); print("SETNONE", b:getSize())
b:setString("abc"); b:setString(7); print("SETNUMBER", b:getSize())
print("STRFN", "[" .. tostring(D.deflate("")) .. "]", "[" .. tostring(D.inflate("")) .. "]",
      "[" .. tostring(D.inflate("", 15)) .. "]", "[" .. tostring(D.inflate("", 31)) .. "]")
b:clear(); b:deflate(); print("INST DEFLATE", b:getSize())
b:clear(); b:inflate(); print("INST INFLATE", b:getSize())
print("ZLIB", hex(D.deflate("", 9, 15)))
print("GZIP", hex(D.deflate("", 9, 31)))
b:clear(); b:deflate(9, 15); print("INST ZLIB", hex(b:getString()))
print("BACK", D.inflate(D.deflate("", 9, 15), 15) == "", D.inflate(D.deflate("", 9, 31), 31) == "")
)";
    DriverRun r = RunLua(dir, "empty.lua", lua);
    ASSERT_EQ(r.status, 0) << r.out;
    ExpectOutputHas(r, {"SETNONE\t0", "SETNUMBER\t0", "STRFN\t[]\t[]\t[]\t[]", "INST DEFLATE\t0",
                        "INST INFLATE\t0", "BACK\ttrue\ttrue"});
    // The driver's whole output is handed to Python as a file, and Python picks out the tagged hex
    // lines itself.
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("out.txt"), r.out));
    std::string out;
    // Comparing the decoded bytes with nothing is not enough, because a stream cut off early also
    // decodes to nothing. Only eof shows that the stream was complete with its trailer, and the
    // length check rules out an empty string.
    ASSERT_EQ(jbtest::RunPythonCode("import sys,zlib\n"
                                    "for line in open(sys.argv[1]).read().splitlines():\n"
                                    "    tag, _, h = line.partition('\\t')\n"
                                    "    if tag in ('ZLIB', 'GZIP', 'INST ZLIB'):\n"
                                    "        b = bytes.fromhex(h)\n"
                                    "        d = zlib.decompressobj(31 if tag == 'GZIP' else 15)\n"
                                    "        print(tag, len(b) > 0, d.decompress(b) == b'', d.eof)\n",
                                    {dir.file("out.txt")}, &out),
              0);
    EXPECT_EQ(out, "ZLIB True True True\nGZIP True True True\nINST ZLIB True True True\n");
}

TEST(DataScripts, LoadAndSaveWithInflation) {
    JBTEST_REQUIRE_PYTHON("zlib gzip");
    jbtest::TempDir dir;
    // DATA.GZ and data.txt hold the same raw deflate bytes, so any difference in how they load
    // comes from the name alone. real.gz is a true gzip file with header and trailer.
    ASSERT_EQ(jbtest::RunPythonCode("import sys,zlib,gzip,os\n"
                                    "d=sys.argv[1]; t=b'gzip and raw content ' * 30\n"
                                    "open(os.path.join(d,'real.gz'),'wb').write(gzip.compress(t))\n"
                                    "c=zlib.compressobj(9,zlib.DEFLATED,-15)\n"
                                    "open(os.path.join(d,'DATA.GZ'),'wb').write(c.compress(t)+c.flush())\n"
                                    "open(os.path.join(d,'data.txt'),'wb').write(open(os.path.join(d,'DATA.GZ'),'rb')"
                                    ".read())\n",
                                    {dir.path()}),
              0);
    // And one made by the gzip command itself.
    ASSERT_EQ(
        jbtest::RunCommand("cd " + jbtest::ShellQuote(dir.path()) +
                           " && /usr/bin/python3 -c \"import sys; sys.stdout.write('gzip and raw content ' * 30)\" > "
                           "cmd.txt && gzip -9 -c cmd.txt > CMD.Gz"),
        0);
    // INFLATE_ON_EXT has to accept the extension in any of the three spellings used, and both gzip
    // and raw deflate content behind it. Mode 3 is none of the three constants (0, 1 and 2) and
    // still inflates real.gz. BADBITS asks for a zlib header that the raw data lacks: the load
    // answers false, but the buffer then holds the file's bytes as they are, which "raw" supplies
    // for comparison.
    const std::string lua = R"(
local D = RUDODataBuffer
local want = string.rep("gzip and raw content ", 30)
local c = D.new(); print("GZIPCMD", c:load("CMD.Gz", D.INFLATE_ON_EXT), c:getString() == want)
local b = D.new()
b:setString("keep"); print("MISSING", b:load("missing.bin"), b:getString())
print("GZ", b:load("real.gz", D.INFLATE_ON_EXT), b:getString() == want)
print("RAWGZ", b:load("DATA.GZ", D.INFLATE_ON_EXT), b:getString() == want)
print("MODE3", b:load("real.gz", 3), b:getString() == want)
print("TXT", b:load("data.txt", D.INFLATE_ON_EXT), b:getString() == want)
print("FORCE", b:load("data.txt", D.FORCE_INFLATE), b:getString() == want)
local raw = D.new(); raw:load("data.txt")
print("BADBITS", b:load("data.txt", D.FORCE_INFLATE, 15), b:getString() == raw:getString())
b:setString("saved"); print("SAVE", b:save("out/dir/saved.bin"))
)";
    DriverRun r = RunLua(dir, "load.lua", lua);
    ASSERT_EQ(r.status, 0) << r.out;
    // The two kinds of failure differ: a file that cannot be read leaves the old content "keep",
    // while one that is read but does not inflate replaces it. TXT succeeds with the content still
    // packed, since ".txt" does not ask for inflation.
    ExpectOutputHas(
        r, {"MISSING\tfalse\tkeep", "GZ\ttrue\ttrue", "GZIPCMD\ttrue\ttrue", "RAWGZ\ttrue\ttrue", "MODE3\ttrue\ttrue",
            "TXT\ttrue\tfalse", "FORCE\ttrue\ttrue", "BADBITS\tfalse\ttrue", "SAVE\ttrue"});
    // Nothing created out/dir beforehand, so the save has to make the directories itself.
    EXPECT_EQ(FileText(dir, "out/dir/saved.bin"), "saved");
}

// The script drains the tasks after each step, so one request finishes before the next starts and
// the log has a fixed order. The locked save at the end is the exception: it is first drained
// while it cannot run.
TEST(DataScripts, AsynchronousLoadAndSave) {
    JBTEST_REQUIRE_PYTHON("zlib");
    jbtest::TempDir dir;
    ASSERT_EQ(jbtest::RunPythonCode("import sys,zlib\n"
                                    "c=zlib.compressobj(9,zlib.DEFLATED,-15)\n"
                                    "open(sys.argv[1],'wb').write(c.compress(b'async content ' * 40)+c.flush())\n",
                                    {dir.file("async.raw")}),
              0);
    // Saving creates the directories it needs, as saved/async.bin shows, so an absent directory
    // would not make a save fail. A plain file standing where the directory should be does.
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("blocker"), "a file where a directory should be"));
    // Each callback logs its tag, the outcome and the size of the buffer at that moment. A failed
    // load leaves "kept" in b3, so "missing" and "badsave" both report 4 bytes. The comparison
    // with b1 checks that the callback receives the very buffer that started the load. The locked
    // save is requested while b4 holds "old!", but must write what the stream has put there by the
    // time it closes.
    const std::string lua = R"(
local D = RUDODataBuffer
local want = string.rep("async content ", 40)
local q = RUDOTaskQueue.new()
local log = {}
local function cb(tag) return function(buf, ok) log[#log + 1] = tag .. " " .. tostring(ok) .. " " .. buf:getSize() end end

-- Without a queue nothing starts and nothing is called.
local b0 = D.new(); b0:loadAsync("async.raw", nil, cb("never")); b0:loadAsync("async.raw", D.new(), cb("never"))

-- Inflation at publication: the callback sees the inflated buffer.
local b1 = D.new(); b1:loadAsync("async.raw", q, function(buf, ok)
  log[#log + 1] = "pub " .. tostring(ok) .. " " .. tostring(buf:getString() == want) .. " " .. tostring(buf == b1)
end, D.FORCE_INFLATE, false)
RUDOTestDrainTasks()
-- On the worker.
local b2 = D.new(); b2:loadAsync("async.raw", q, function(buf, ok)
  log[#log + 1] = "worker " .. tostring(ok) .. " " .. tostring(buf:getString() == want)
end, D.FORCE_INFLATE, true)
RUDOTestDrainTasks()
-- A missing file and a save that cannot open still reach their callbacks, told so.
local b3 = D.new(); b3:setString("kept"); b3:loadAsync("missing.raw", q, cb("missing"))
RUDOTestDrainTasks()
b3:saveAsync("blocker/sub/x.bin", q, cb("badsave"))
RUDOTestDrainTasks()
b3:saveAsync("saved/async.bin", q, cb("save"))
RUDOTestDrainTasks()
-- The buffer lives on while only the task holds it.
do
  local lonely = D.new(); lonely:loadAsync("async.raw", q, function(buf, ok) log[#log + 1] = "lonely " .. tostring(ok and buf:getSize() > 0) end)
end
lonely = nil; collectgarbage(); collectgarbage()
RUDOTestDrainTasks()
-- A data-buffer stream holds the lock: the save waits for its close.
local b4 = D.new(); b4:setString("old!")
local s = RUDODataBufferStream.new(); s:open(b4)
b4:saveAsync("saved/locked.bin", q, cb("locked"))
print("WHILE OPEN", RUDOTestDrainTasks(0.2))
s:write("new!"); s:close()
RUDOTestDrainTasks()
print("CALLS " .. table.concat(log, ", "))
)";
    DriverRun r = RunLua(dir, "async.lua", lua);
    ASSERT_EQ(r.status, 0) << r.out;
    // The log is matched from its very first entry, directly after "CALLS ", so a "never" callback
    // that ran at the start would break the match.
    EXPECT_TRUE(
        r.Has("CALLS pub true true true, worker true true, missing false 4, badsave false 4, save true 4, "
              "lonely true, locked true 4"))
        << r.out;
    ExpectOutputHas(r, {
                           "WHILE OPEN\t0",
                           "Bad cast"  // a data buffer given as the queue
                       });
    EXPECT_EQ(FileText(dir, "saved/async.bin"), "kept");
    // The log cannot tell the two contents apart, as "old!" and "new!" are both 4 bytes long. Only
    // the file shows that the save waited for the stream.
    EXPECT_EQ(FileText(dir, "saved/locked.bin"), "new!");
}

}  // namespace

// Every kind of stream and adapter left open when the context closes, each
// over a target that nothing else holds: no holder touches what it held
// after the runtime dropped the holds (AddressSanitizer would stop the run),
// and the writers left open still flush their last bytes into their targets
// (read back by Python's zlib and base64).
TEST(DataScripts, StreamsAndAdaptersLeftOpenAtExit) {
    JBTEST_REQUIRE_PYTHON("zlib base64");
    jbtest::TempDir dir;
    // The global table "open" keeps the outer objects reachable until the context closes, while
    // their targets are local or unnamed and have no other holder. The two collections run before
    // the exit, so a target that its stream or adapter failed to hold would already be gone when
    // the last bytes are flushed. In the chain the base64 adapter must flush into the deflate
    // adapter before that one finishes its own stream.
    const std::string lua = R"(
local text = string.rep("left open at exit ", 40)
local function file(name) local f = RUDOFileStream.new(); f:open(name, RUDOFileStream.WRITE); return f end
open = {}
local function keep(x) open[#open + 1] = x; return x end
do
  local b = RUDODataBuffer.new(); b:setString("buffer bytes")
  keep(RUDODataBufferStream.new()):open(b)
end
keep(file("plain.txt")):write("file")
keep(RUDOMemStream.new()):write("mem")
keep(RUDOByteStream.new()):open(16)
do
  local a = keep(RUDOStreamAdapter.new()); a:openDeflateWriter(file("deflated.raw")); a:write(text)
  local z = keep(RUDOStreamAdapter.new()); z:openDeflateWriter(file("deflated.zlib"), 9, 15); z:write(text)
  local e = keep(RUDOStreamAdapter.new()); e:openBase64Writer(file("text.b64")); e:write(text)
  local h = keep(RUDOStreamAdapter.new()); h:openHex(RUDOMemStream.new()); h:write(text)
  local b = RUDODataBuffer.new(); b:setString(string.rep("x", 64))
  local bs = RUDODataBufferStream.new(); bs:open(b)
  local r = keep(RUDOStreamAdapter.new()); r:openRing(bs); r:write("ring")
  local src = RUDOMemStream.new(); src:write(RUDODataBuffer.deflate(text)); src:seek(0)
  local d = keep(RUDOStreamAdapter.new()); d:openDeflateReader(src); d:read(5)
  local src64 = RUDOMemStream.new(); src64:write(RUDODataBuffer.base64Encode(text)); src64:seek(0)
  local d64 = keep(RUDOStreamAdapter.new()); d64:openBase64Reader(src64); d64:read(5)
  -- a chain: base64 over deflate over a file, only the outer one kept
  local inner = RUDOStreamAdapter.new(); inner:openDeflateWriter(file("chain.raw"))
  local outer = keep(RUDOStreamAdapter.new()); outer:openBase64Writer(inner); outer:write(text)
  local hw = keep(RUDOHashWriter.new()); hw:openCRC32b(file("hashed.txt")); hw:write(text)
  -- a data-buffer stream inside an adapter, the buffer held by nothing else
  local b2 = RUDODataBuffer.new(); b2:setString("zz")
  local bs2 = RUDODataBufferStream.new(); bs2:open(b2)
  local w = keep(RUDOStreamAdapter.new()); w:openDeflateWriter(bs2); w:write(text)
end
collectgarbage(); collectgarbage()
print("LEFT OPEN", #open)
)";
    DriverRun r = RunLua(dir, "open.lua", lua);
    ASSERT_EQ(r.status, 0) << r.out;
    // There are 14 calls of "keep"; adding or removing one in the script means changing this
    // number.
    EXPECT_TRUE(r.Has("LEFT OPEN\t14")) << r.out;
    std::string out;
    // zlib.decompress raises an error on a stream without its end, so an adapter that did not
    // finish its output fails the run instead of passing with part of the text. The chain is
    // undone from the outside in: inflate the file first, then decode base64.
    ASSERT_EQ(jbtest::RunPythonCode("import sys,zlib,base64,os\n"
                                    "d=sys.argv[1]; t=b'left open at exit ' * 40\n"
                                    "r=lambda n: open(os.path.join(d,n),'rb').read()\n"
                                    "print(zlib.decompress(r('deflated.raw'), -15) == t,\n"
                                    "      zlib.decompress(r('deflated.zlib')) == t,\n"
                                    "      base64.b64decode(r('text.b64')) == t,\n"
                                    "      base64.b64decode(zlib.decompress(r('chain.raw'), -15)) == t,\n"
                                    "      r('hashed.txt') == t, r('plain.txt') == b'file')\n",
                                    {dir.path()}, &out),
              0);
    EXPECT_EQ(out, "True True True True True True\n");
}

// An adapter or hash writer whose target is itself, directly or through a
// loop of adapters, is refused with a clear error instead of recursing until
// the stack runs out; the streams stay usable.
TEST(DataScripts, AdapterLoopsAreRefused) {
    jbtest::TempDir dir;
    // The loop of three is closed by its last step: b writes to c and c to a, so only opening a on
    // b is refused, and b and c stay open. The writes after the refusals are there to show that
    // they return; reaching LOOPS DONE proves it. FINE then opens the refused adapter on a proper
    // target, where "abc" arrives as 616263.
    const std::string lua = R"(
local A = RUDOStreamAdapter
local a = A.new()
print("SELF", a:openHex(a)); print("WRITE", a:write("abc"))
local b, c = A.new(), A.new()
print("B", b:openHex(c)); print("C", c:openBase64Writer(a)); print("A", a:openDeflateWriter(b))
print("WRITE2", b:write("abc"))
local h = RUDOHashWriter.new()
print("HASH SELF", h:openCRC32(h)); print("HWRITE", h:write("abc"))
local d = A.new(); print("D", d:openHex(h)); print("HASH LOOP", h:openAdler32(d))
local ring = A.new(); print("RING SELF", ring:openRing(ring, 16))
local m = RUDOMemStream.new()
print("FINE", a:openHex(m), a:write("abc"), m:getString())
print("LOOPS DONE")
)";
    DriverRun r = RunLua(dir, "loops.lua", lua);
    ASSERT_EQ(r.status, 0) << r.out;
    ExpectOutputHas(r, {"SELF\tfalse", "B\ttrue", "C\ttrue", "A\tfalse", "HASH SELF\tfalse", "D\ttrue",
                        "HASH LOOP\tfalse", "FINE\ttrue\t3\t616263", "LOOPS DONE"});
    EXPECT_FALSE(r.Has("RING SELF\t0")) << r.out;
    // Five opens in the script would close a loop: a on a, a on b, h on h, h on d, and ring on
    // ring. Hash writers and the ring form are thus expected to report with the same message.
    EXPECT_GE(r.Count("a stream adapter cannot be opened on itself"), 5u) << r.out;
}

// Counted reads and formats answer every value as a result of its own, up to
// what the Lua stack of a native method holds: to 7997 values all come
// back; past it the call is refused with one report naming the method and
// the limit, reads nothing and answers nothing.
TEST(DataScripts, CountedReadsPastTheStackLimitAreRefused) {
    struct Case {
        // Pasted into the script behind "m:", so it can be any Lua call expression, such as one
        // that builds its format with string.rep.
        const char* call;
        int values;  // answered before the byte count; -1 for a refusal
        // Only the part of the message that must appear; null where the call is accepted.
        const char* report;
    };
    // 7997 and 7998 stand on either side of the limit. 4294967295 is the largest unsigned 32-bit
    // number and would turn into -1 in a signed one, so its report checks that the count is taken
    // as asked. The last format ends in a comma, which must not count as a further item: 8000, not
    // 8001.
    const Case cases[] = {
        {"readU8(7997)", 7997, nullptr},
        {"read16(7997)", 7997, nullptr},
        {"readFormat(string.rep('u8', 7997))", 7997, nullptr},
        {"readU8(7998)", -1, "RUDOStream.readU8: 7998 values asked for, but one call answers at most 7997"},
        {"readFloat(20000)", -1, "RUDOStream.readFloat: 20000 values asked for"},
        {"readBoolean(4294967295)", -1, "RUDOStream.readBoolean: 4294967295 values asked for"},
        {"readFormat(string.rep('s8,', 8000))", -1, "RUDOStream.readFormat: 8000 values asked for"},
    };
    // 40000 bytes of value 1 are more than the longest accepted read needs, 7997 * 2 = 15994, so
    // no read comes back short. "pack" stores the number of results in n, because the length
    // operator is unreliable once a result is nil.
    std::string lua =
        "local bytes = string.rep('\\1', 40000)\n"
        "local function pack(...) return {n = select('#', ...), ...} end\n";
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const std::string tag = std::to_string(i);
        lua += "do local m = RUDOMemStream.new() m:write(bytes) m:seek(0)\n";
        lua += "local r = pack(m:" + std::string(cases[i].call) + ")\n";
        lua += "local ones = 0\n";
        // The loop stops before the last result, which is the byte count. With every byte 1, an
        // 8-bit value reads as 1, a 16-bit one as 257 (0x0101) and a boolean as true. A refusal
        // has n = 0, so the loop does not run at all.
        lua += "for k = 1, r.n - 1 do if r[k] == 1 or r[k] == 257 or r[k] == true then ones = ones + 1 end end\n";
        lua += "print('N" + tag + " ' .. r.n .. ' ' .. ones .. ' ' .. m:getCursor()) end\n";
    }
    lua += "print('READS DONE')\n";
    jbtest::TempDir dir;
    DriverRun r = RunLua(dir, "reads.lua", lua);
    ASSERT_EQ(r.status, 0) << r.out;
    // Checked before the cases, so that a script that stopped half-way is reported as such and not
    // as a single absent line.
    ASSERT_TRUE(r.Has("READS DONE")) << r.out;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        const std::vector<std::string> got = Lines(r.out, "N" + std::to_string(i) + " ");
        ASSERT_EQ(got.size(), 1u) << c.call << "\n" << r.out;
        if (c.values < 0) {
            EXPECT_EQ(got[0], "0 0 0") << c.call << ": nothing answered, nothing read";
            EXPECT_EQ(r.Count(c.report), 1u) << c.call << "\n" << r.out;
        } else {
            // The width is taken from the call's text, which works because read16 is the only
            // accepted call containing "16". It gives "7998 7997 15994": the values plus the byte
            // count, the values that matched, and the cursor. The 8-bit calls end with the cursor
            // at 7997.
            const int width = std::string(c.call).find("16") != std::string::npos ? 2 : 1;
            const std::string v = std::to_string(c.values);
            EXPECT_EQ(got[0], std::to_string(c.values + 1) + " " + v + " " + std::to_string(c.values * width))
                << c.call;
        }
    }
    // One report for each of the four refused calls; a fifth would mean that an accepted call
    // complained as well.
    EXPECT_EQ(r.Count("values asked for"), 4u) << r.out;
}

// A task queue the scripts drop is collected while its worker waits for the
// lock of a data buffer a stream holds open on the update thread: the
// collection returns (the queue lives on with its task), and the save runs
// and reaches its callback once the stream closes. The driver runs under a
// time limit, so a collection that waits for the worker fails the test.
TEST(DataScripts, CollectingABusyTaskQueueDoesNotHang) {
    jbtest::TempDir dir;
    // q is local to its block, so after the block only the task can keep the queue alive. The
    // first drain answers 0 because the worker is waiting for the lock that s holds. The final
    // loop ends when the callback has run or when a drain completes nothing more, so it cannot
    // spin for ever if the save is lost.
    const std::string lua = R"(
local D = RUDODataBuffer
local b = D.new(); b:setString("held")
local s = RUDODataBufferStream.new(); s:open(b)
local called
do
  local q = RUDOTaskQueue.new()
  b:saveAsync("saved.bin", q, function(buf, ok) called = tostring(ok) end)
end
print("WHILE LOCKED", RUDOTestDrainTasks(0.2))
collectgarbage(); collectgarbage()
print("COLLECTED")
s:write("HELD"); s:close()
while called == nil and RUDOTestDrainTasks() > 0 do end
print("SAVED", called)
)";
    // The script is written and the driver started by hand here, because the command needs the
    // time limit in front of it.
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("busy.lua"), lua));
    DriverRun r;
    // KILL is sent because a process stuck in a collection might not act on a gentler signal. A
    // killed run has a non-zero status and fails the assertion below. Error output is merged in,
    // so the note that --verbose makes timeout print ends up in r.out.
    r.status = jbtest::RunCommand("cd " + jbtest::ShellQuote(dir.path()) + " && timeout --verbose -s KILL 600 " +
                                      jbtest::ShellQuote(RUDO_TEST_DRIVER) + " run busy.lua 2>&1",
                                  &r.out);
    ASSERT_EQ(r.status, 0) << r.out;
    ExpectOutputHas(r, {"WHILE LOCKED\t0", "COLLECTED", "SAVED\ttrue"});
    // The capitals show that the save ran after the stream's write and close, not with the "held"
    // that was in the buffer when it was requested.
    EXPECT_EQ(FileText(dir, "saved.bin"), "HELD");
}
