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

RUDO_LUA_FACE(RUDOHashWriter) {
    face.Methods({
        {"close", "U", [](RUDOHashWriter& self, RUDOLuaCall&) { self.Close(); }},
        {"getChecksum", "U",
         [](RUDOHashWriter& self, RUDOLuaCall& call) {
             if (JBHashWriter* w = self.GetWriter()) call.Return(double(w->GetChecksum()));
         }},
        {"getHash", "U", &ReturnHash<0>},
        {"getHashBase64", "U", &ReturnHash<2>},
        {"getHashHex", "U", &ReturnHash<1>},
        {"openAdler32", "U*",
         [](RUDOHashWriter& self, RUDOLuaCall& call) { RUDOOpenHashWriter(self, call, new JBHashWriterAdler32); }},
        {"openCRC32", "U*",
         [](RUDOHashWriter& self, RUDOLuaCall& call) {
             RUDOOpenHashWriter(self, call, NewCRC32(JBHashWriterCRC32::MODE_TABLE));
         }},
        {"openCRC32b", "U*",
         [](RUDOHashWriter& self, RUDOLuaCall& call) {
             RUDOOpenHashWriter(self, call, NewCRC32(JBHashWriterCRC32::MODE_ZLIB));
         }},
        {"openWhirlpool", "U*",
         [](RUDOHashWriter& self, RUDOLuaCall& call) { RUDOOpenHashWriter(self, call, new JBHashWriterWhirlpool); }},
        // Binary-safe key; absent gives an empty key. Set it right after an
        // open function, before any byte, for the standard HMAC.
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
