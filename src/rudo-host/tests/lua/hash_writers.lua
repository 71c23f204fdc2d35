-- The script hash writers and digests. Run from a directory holding the
-- inputs in0.bin, in1.bin, in2.bin and the keys key0.bin, key1.bin (written
-- by the test). For every algorithm and input prints
--   H <algorithm> <input> <key or -> <hex> <base64> <checksum>
-- which the test compares with Python and rhash; prints "FAIL ..." for each
-- wrong edge case and "HASH WRITERS DONE <failures>" at the end.
local failures = 0
local function check(name, got, want)
  if got ~= want then
    failures = failures + 1
    print("FAIL " .. name .. ": got " .. tostring(got) .. ", want " .. tostring(want))
  end
end
local function count(...) return select("#", ...) end

local inputs = {}
for i = 0, 2 do inputs[i] = RUDOFileSystem.loadFile("in" .. i .. ".bin") end
local keys = {[0] = RUDOFileSystem.loadFile("key0.bin"), [1] = RUDOFileSystem.loadFile("key1.bin")}

local checksums = {"Adler32", "CRC32", "CRC32b", "Whirlpool"}
local digests = {"MD5", "SHA1", "SHA224", "SHA256", "SHA384", "SHA512"}

-- Writes the bytes through h (opened with `open` over a memory stream) in
-- pieces of 1000, closes, and checks that the stream holds the same bytes.
local function run(algorithm, data, key)
  local target = RUDOMemStream.new()
  local h = RUDOHashWriterCrypto.new()
  check(algorithm .. " opens", h["open" .. algorithm](h, target), true)
  if key then h:setHMACKey(key) end
  for p = 1, #data, 1000 do h:write(data:sub(p, p + 999)) end
  h:close()
  target:seek(0)
  check(algorithm .. " passes the bytes on", target:read(#data + 1) or "", data)
  return h
end

for i = 0, 2 do
  for _, a in ipairs(checksums) do
    local h = run(a, inputs[i])
    print(string.format("H %s in%d - %s %s %.0f", a, i, h:getHashHex(), h:getHashBase64(), h:getChecksum()))
    check(a .. " raw = hex", (h:getHash():gsub(".", function(c) return string.format("%02x", c:byte()) end)),
          h:getHashHex())
  end
  for _, a in ipairs(digests) do
    local h = run(a, inputs[i])
    print(string.format("H %s in%d - %s %s %.0f", a, i, h:getHashHex(), h:getHashBase64(), h:getChecksum()))
    for k = 0, 1 do
      h = run(a, inputs[i], keys[k])
      print(string.format("H %s in%d key%d %s %s %.0f", a, i, k, h:getHashHex(), h:getHashBase64(), h:getChecksum()))
    end
  end
end

-- Edge cases.
local m = RUDOMemStream.new()
local h = RUDOHashWriter.new()
check("new writer has no hash", count(h:getHash()), 0)
check("new writer has no checksum", count(h:getChecksum()), 0)
h:setHMACKey("ignored")
h:openAdler32(m)
check("adler of nothing", h:getChecksum(), 1)
h:openWhirlpool(m)
h:write("abc")
h:close()
check("whirlpool is 64 bytes", #h:getHash(), 64)
check("whirlpool checksum", h:getChecksum(), 0)
check("result stays after close", #h:getHash(), 64)
h:openCRC32(m)
h:write("first part ")
h:openCRC32(m)
h:write("abc")
h:close()
check("a second open restarts", h:getHashHex(), "352441c2")
h:openHex(m)
check("an inherited open replaces the writer", count(h:getHash()), 0)
check("no hex either", count(h:getHashHex()), 0)
local c = RUDOHashWriterCrypto.new()
check("crypto has the checksums too", c:openCRC32b(m), true)
c:write("abc"); c:close()
check("crc32b", c:getChecksum(), 891568578)
c:openSHA512(m); c:close()
check("sha512 size", #c:getHash(), 64)
c:openMD5(m); c:close()
check("md5 size", #c:getHash(), 16)
check("no target still hashes", c:openSHA1(), true)
c:write("abc"); c:close()
check("sha1 of abc without target", c:getHashHex(), "a9993e364706816aba3e25717850c26c9cd0d89d")
-- A digest open function on a plain hash writer is a bad cast.
local openMD5 = c.openMD5
check("openMD5 on a plain writer", count(openMD5(h, m)), 0)
check("digest open on a non-stream target", count(c:openSHA256(RUDOTaskQueue.new())), 1)

print("HASH WRITERS DONE " .. failures)
