// The script streams' decoding adapters over any bytes, as a script opens
// them: the first byte picks base64, hex or deflate (with the window bits
// of raw, zlib, gzip or automatic headers) in front of a memory stream
// holding the rest; the adapter is read to its end in pieces, with a seek
// back to its start and a second read.
#include "rudo-data/RUDOStreamAdapter.h"
#include "rudo-data/RUDOStreams.h"
#include "testing/JBFuzzLua.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    JBFuzzLua::Open();
    RUDORegisterLuaClasses<RUDOMemStream, RUDOStreamAdapter>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JBFuzzLua::Call(R"(
local s = ...
local pick = s:byte(1) or 0
local m = RUDOMemStream.new()
m:write(s:sub(2))
m:seek(0)
local a = RUDOStreamAdapter.new()
local kind = pick % 6
if kind == 0 then a:openBase64Reader(m)
elseif kind == 1 then a:openHex(m)
else a:openDeflateReader(m, ({-15, 15, 31, 47})[kind - 1]) end
local piece = 1 + math.floor(pick / 6) * 7
for _ = 1, 4096 do
  local got, n = a:read(piece)
  if not n or n == 0 then break end
end
a:seek(0)
a:read(64)
a:readFormat("u32,s16,f,d")
a:close()
)",
                    data, size);
    return 0;
}
