// The script face of "RUDOHashWriter": the four open functions, the result
// readers, "setHMACKey" and "close", beside the inherited stream and
// adapter rows.
#include "jb-crypto/JBHashWriterChecksum.h"
#include "jb-crypto/JBHashWriterWhirlpool.h"
#include "jb-util/JBString.h"
#include "rudo-files/RUDOHashWriter.h"
#include "rudo-files/RUDOHashWriterLuaOpen.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

JBHashWriter* NewCRC32(int32_t mode) {
    JBHashWriterCRC32* w = new JBHashWriterCRC32;
    w->SetMode(mode);
    return w;
}

// The result bytes in the chosen form, or nothing without a writer.
template <int Form>
void ReturnHash(RUDOHashWriter& self, RUDOLuaCall& call) {
    JBHashWriter* w = self.GetWriter();
    if (!w) return;
    const uint8_t* bytes = w->GetHash();
    const uint32_t size = w->GetHashSize();
    if (Form == 0) {
        call.Push(bytes, size);
        call.Returned(1);
        return;
    }
    JBString text;
    if (Form == 1) text.HexEncode(bytes, size);
    else text.Base64Encode(bytes, size);
    call.Push(std::string(text.c_str()));
    call.Returned(1);
}

}  // namespace

/// local crc = RUDOHashWriter.new()
/// crc:openCRC32b()                      -- the CRC-32 zip and zlib compute
/// crc:write("abc")
/// local checksum = crc:getChecksum()    -- a number below 2^32
RUDO_LUA_FACE(RUDOHashWriter) {
    face.Methods({
        /// () -> nothing
        /// Finishes the hash: read the result with `getHash`, `getHashHex` or `getHashBase64` after it.
        {"close", "U", [](RUDOHashWriter& self, RUDOLuaCall&) { self.Close(); }},
        /// () -> checksum: number
        /// The running 32-bit checksum of an Adler-32 or CRC-32 writer (0 for digests); nothing before an open.
        {"getChecksum", "U",
         [](RUDOHashWriter& self, RUDOLuaCall& call) {
             if (JBHashWriter* w = self.GetWriter()) call.Return(double(w->GetChecksum()));
         }},
        /// () -> hash: string
        /// The result as raw bytes (after `close`); nothing before an open.
        {"getHash", "U", &ReturnHash<0>},
        /// () -> hash: string
        /// The result as base64 text (after `close`). Nothing before a hash was opened.
        {"getHashBase64", "U", &ReturnHash<2>},
        /// () -> hash: string
        /// The result as lowercase hexadecimal text (after `close`): the usual way to print a digest. Nothing before a hash was opened.
        {"getHashHex", "U", &ReturnHash<1>},
        /// (target: RUDOStream = none) -> ok: boolean
        /// Starts an Adler-32 checksum: bytes written to this stream are counted and passed on to the target (when one is given).
        {"openAdler32", "U*",
         [](RUDOHashWriter& self, RUDOLuaCall& call) { RUDOOpenHashWriter(self, call, new JBHashWriterAdler32); }},
        /// (target: RUDOStream = none) -> ok: boolean
        /// Starts a CRC-32 by the table variant; bytes written pass on to the target.
        {"openCRC32", "U*",
         [](RUDOHashWriter& self, RUDOLuaCall& call) {
             RUDOOpenHashWriter(self, call, NewCRC32(JBHashWriterCRC32::MODE_TABLE));
         }},
        /// (target: RUDOStream = none) -> ok: boolean
        /// Starts a CRC-32 as zlib and zip compute it; bytes written pass on to the target.
        {"openCRC32b", "U*",
         [](RUDOHashWriter& self, RUDOLuaCall& call) {
             RUDOOpenHashWriter(self, call, NewCRC32(JBHashWriterCRC32::MODE_ZLIB));
         }},
        /// (target: RUDOStream = none) -> ok: boolean
        /// Starts a Whirlpool digest; bytes written pass on to the target.
        {"openWhirlpool", "U*",
         [](RUDOHashWriter& self, RUDOLuaCall& call) { RUDOOpenHashWriter(self, call, new JBHashWriterWhirlpool); }},
        // Binary-safe key; absent gives an empty key. Set it right after an
        // open function, before any byte, for the standard HMAC.
        /// (key: string = "") -> nothing
        /// Makes the hash a keyed HMAC with this key (any bytes); set it right after an open, before writing any byte.
        {"setHMACKey", "US",
         [](RUDOHashWriter& self, RUDOLuaCall& call) {
             JBHashWriter* w = self.GetWriter();
             if (!w) return;
             size_t size = 0;
             const char* key =
                 call.IsType(call.Position(), LUA_TSTRING) ? lua_tolstring(call, call.Position(), &size) : "";
             w->SetHMACKey(key, size);
         }},
    });
}
