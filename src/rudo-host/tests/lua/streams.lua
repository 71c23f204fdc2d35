-- The stream methods every script stream shares, on memory, byte and
-- adapter streams: reads, writes, formats, strings, seeking, samples,
-- colours, copies and collapse. Prints "FAIL ..." for each wrong result and
-- "STREAMS DONE <failures>" at the end.
local failures = 0
local function hex(s)
  return s and (s:gsub(".", function(c) return string.format("%02x", c:byte()) end)) or "nil"
end
local function check(name, got, want)
  if got ~= want then
    failures = failures + 1
    print("FAIL " .. name .. ": got " .. tostring(got) .. ", want " .. tostring(want))
  end
end
local function checkList(name, got, want)
  check(name .. " count", #got, #want)
  for i = 1, math.max(#got, #want) do check(name .. "[" .. i .. "]", got[i], want[i]) end
end
local function pack(...) return {n = select("#", ...), ...} end
local function mem(bytes)
  local m = RUDOMemStream.new()
  if bytes then m:write(bytes); m:seek(0) end
  return m
end

-- Constants.
check("SEEK_END", RUDOMemStream.SEEK_END, 2)
check("SAMPLE_FLOAT", RUDOFileStream.SAMPLE_FLOAT, 6)
check("DEFAULT_CHUNK_SIZE", RUDOMemStream.DEFAULT_CHUNK_SIZE, 2048)
check("READ_WRITE_NEW", RUDOFileStream.READ_WRITE_NEW, 4)
check("DEFAULT_WBITS", RUDOStreamAdapter.DEFAULT_WBITS, -15)

-- Multi-value readers.
local r = pack(mem("\1\2"):readU8(3))
check("readU8 n", r.n, 3); check("readU8 1", r[1], 1); check("readU8 2", r[2], 2); check("readU8 bytes", r[3], 2)
local m = mem("\1\2\3\4")
m:seek(0, RUDOMemStream.SEEK_END)
r = pack(m:read32())
check("read32 at end n", r.n, 1); check("read32 at end", r[1], 0)
r = pack(mem("\255\127\0\128"):read16(2))
check("read16 a", r[1], 32767); check("read16 b", r[2], -32768); check("read16 bytes", r[3], 4)
r = pack(mem("\0\2"):readBoolean(2))
check("readBoolean", tostring(r[1]) .. tostring(r[2]), "falsetrue")

-- Formats.
r = pack(mem("\5\44\1"):readFormat("u8,u16"))
check("rf n", r.n, 3); check("rf 1", r[1], 5); check("rf 2", r[2], 300); check("rf total", r[3], 3)
r = pack(mem("\5"):readFormat("u8,u16"))
check("rf short n", r.n, 3); check("rf short 1", r[1], 5); check("rf short 2", r[2], nil); check("rf short total", r[3], 1)
r = pack(mem("\1\0\255"):readFormat("u16,,, s8"))
check("rf commas n", r.n, 3); check("rf commas", r[2], -1)
check("rf x", pack(mem("abc"):readFormat("x")).n, 1)
check("rf s", select(1, mem("abc"):readFormat("s")), 0)
r = pack(mem("\1\2\0"):readFormat("u8s16"))
check("rf u8s16", r.n, 3); check("rf u8s16 2", r[2], 2)
m = mem()
check("wf total", m:writeFormat("s8,f", -1, 0.5), 5)
check("wf bytes", hex(m:getString()), "ff0000003f")

-- Writers cut numbers to their width; booleans only from booleans.
m = mem(); m:write16(70000); check("write16 70000", hex(m:getString()), "7011")
m = mem(); m:writeBoolean(1, true, false); check("writeBoolean", hex(m:getString()), "000100")
m = mem(); check("write32 count", m:write32(-1, 2), 8); check("write32", hex(m:getString()), "ffffffff02000000")
m = mem(); m:writeColor32(1, 0.5, 0, 1); check("writeColor32", hex(m:getString()), "ff7f00ff")
m = mem(); m:writeColor32(); check("writeColor32 defaults", hex(m:getString()), "ffffffff")

-- Strings and raw bytes.
m = mem(); check("writeString", m:writeString("abc"), 3); check("writeString bytes", hex(m:getString()), "03000000616263")
m:seek(0); check("readString", m:readString(), "abc")
check("readString empty", pack(mem("\0\0\0\0"):readString()).n, 0)
check("readString cut", pack(mem("\9\0\0\0ab"):readString()).n, 0)
r = pack(mem("xyz"):read(0)); check("read 0", r[1], ""); check("read 0 n", r[2], 0)
m = mem("xyz"); m:seek(0, RUDOMemStream.SEEK_END)
r = pack(m:read(10)); check("read at end", r[1], nil); check("read at end n", r[2], 0)
m = mem("hello"); m:seek(2)
r = pack(m:read()); check("read default size", r[1], "llo"); check("read default n", r[2], 3)
m = mem(); check("write size", m:write("abcdef", 4), 4); check("write size bytes", m:getString(), "abcd")

-- Seeking.
m = mem("0123456789")
m:seek(-2, RUDOMemStream.SEEK_END); check("seek end", m:getCursor(), 8)
m:seek(5, 7); check("seek bad whence", m:getCursor(), 0)
m:seek(3); m:seek(2, RUDOMemStream.SEEK_CUR); check("seek cur", m:getCursor(), 5)
m:seek(20); check("seek beyond", m:getCursor(), 5)
check("getLength", m:getLength(), 10)

-- Samples.
check("sample u8", mem("\0\254"):sample(2, RUDOMemStream.SAMPLE_U8), 0)
check("sample s16", mem("\255\127"):sample(1, RUDOMemStream.SAMPLE_S16), 1)
check("sample 0", mem("\1"):sample(0), 0)

-- Copies.
local src = mem("abcdefgh"); src:seek(2)
m = mem(); check("writeStream rest", m:writeStream(src), 6); check("writeStream bytes", m:getString(), "cdefgh")
src:seek(0); m = mem(); check("writeStream size", m:writeStream(src, 3), 3)
check("writeStream 0", mem():writeStream(src, 0), 0)

-- Collapse: RGBA to RGB, alpha only, and in place.
local rgba = "\1\2\3\4\5\6\7\8"
m = mem(); check("collapse rgb", m:collapse(mem(rgba), 3, 1, 4), 6); check("collapse rgb bytes", hex(m:getString()), "010203050607")
m = mem(); check("collapse alpha", m:collapse(mem(rgba), 3, 1, 4, 8, true), 2); check("collapse alpha bytes", hex(m:getString()), "0408")
m = mem(); check("collapse copy", m:collapse(mem(rgba)), 8)
m = mem(rgba); check("collapse in place", m:collapse(3, 1, 4), 6)
check("collapse in place cursor", m:getCursor(), 6); check("collapse in place length", m:getLength(), 8)
check("collapse in place bytes", hex(m:getString()), "0102030506070708")

-- Memory stream management.
m = RUDOMemStream.new(); m:write("written at once"); check("mem no open", m:getString(), "written at once")
check("mem open 0", m:open(0, 0), false); check("mem open 0 length", m:getLength(), 0)
check("mem empty getString", pack(m:getString()).n, 0)
m = mem("0123456789"); m:seek(4); m:discardFront(); check("discardFront", m:getString(), "456789"); check("discardFront cursor", m:getCursor(), 0)
m = mem("0123456789"); m:seek(4); m:discardBack(); check("discardBack", m:getString(), "012345"); check("discardBack cursor", m:getCursor(), 4)
m = mem("0123456789"); m:seek(3); check("getString keeps cursor", m:getString(), "0123456789"); check("cursor kept", m:getCursor(), 3)

-- Byte streams.
local b = RUDOByteStream.new()
b:open("abc"); check("byte length", b:getLength(), 3); check("byte cursor", b:getCursor(), 0)
check("byte write", b:write("12345"), 3); b:seek(4); check("byte seek refused", b:getCursor(), 3)
b:open(16); check("byte 16 length", b:getLength(), 0); b:seek(4); check("byte 16 seek", b:getCursor(), 0)
b:write("1234"); b:seek(4); check("byte 16 seek after write", b:getCursor(), 4)
b:close(); check("byte closed write", b:write("x"), 0)

-- Data-buffer streams.
local buf = RUDODataBuffer.new(); buf:setString("\0\0\0\0")
local ds = RUDODataBufferStream.new()
check("dbs open", ds:open(buf), true)
check("dbs write32", ds:write32(0x04030201, 7), 4)
check("dbs size while open", buf:getSize(), 4)  -- the same thread may still use the buffer
ds:close()
check("dbs bytes", hex(buf:getString()), "01020304")
check("dbs open none", pack(ds:open(nil)).n, 0)

-- Adapters.
-- Not open (never opened, or its open refused): writes and reads fail.
local sink = RUDOStreamAdapter.new()
check("adapter not open write", sink:write("0123456789"), 0)
r = pack(sink:read(5)); check("adapter not open read", r[1], nil); check("adapter not open read n", r[2], 0)
sink:close()
check("adapter opened on itself", sink:openHex(sink), false)
check("adapter refused write", sink:write("abc"), 0)
local t = mem(); local a = RUDOStreamAdapter.new()
check("b64 open", a:openBase64Writer(t), true)
a:write("abc"); check("b64 at once", t:getString(), "YWJj")
a:write("ab"); check("b64 pending", t:getString(), "YWJj"); a:close(); check("b64 close", t:getString(), "YWJjYWI=")
t = mem(); a:openHex(t); a:writeU8(255, 1); check("hex write", t:getString(), "ff01")
a:openHex(mem("ff01")); r = pack(a:readU8(2)); check("hex read", r[1] .. "," .. r[2], "255,1")
check("deflate reader no target", pack(a:openDeflateReader()).n, 0)
t = mem(); check("ring open", a:openRing(mem("abcd")), 0)
local ringTarget = mem("abcd"); a:openRing(ringTarget); a:write("123456"); check("ring cursor", a:getCursor(), 2)
check("ring bytes", ringTarget:getString(), "5634")
check("ring size 0", pack(a:openRing(mem("abcd"), 0)).n, 0)
check("ring no target", pack(RUDOStreamAdapter.new():openRing()).n, 0)
local text = string.rep("deflate me, ", 50)
t = mem(); a:openDeflateWriter(t, 9, -15); a:write(text); a:close()
check("deflate smaller", t:getLength() < #text, true)
t:seek(0); a:openDeflateReader(t, -15); check("inflate back", a:read(#text), text)

local lone = RUDOStreamAdapter.new()
check("no target refuses", tostring(lone:openBase64Reader()) .. tostring(lone:openBase64Writer()) .. tostring(lone:openHex()), "falsefalsefalse")
check("no target writes nothing", lone:write("abc"), 0)
check("no target reads nothing", lone:read(2), nil)

print("STREAMS DONE " .. failures)
