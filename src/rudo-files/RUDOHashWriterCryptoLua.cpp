// The script face of "RUDOHashWriterCrypto": one open function per digest.
#include "jb-crypto/JBHashWriterMbedTLS.h"
#include "rudo-files/RUDOHashWriterCrypto.h"
#include "rudo-files/RUDOHashWriterLuaOpen.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

template <class W>
void OpenDigest(RUDOHashWriterCrypto& self, RUDOLuaCall& call) {
    RUDOOpenHashWriter(self, call, new W);
}

}  // namespace

RUDO_LUA_FACE(RUDOHashWriterCrypto) {
    face.Methods({
        {"openMD5", "U*", &OpenDigest<JBHashWriterMD5>},
        {"openSHA1", "U*", &OpenDigest<JBHashWriterSHA1>},
        {"openSHA224", "U*", &OpenDigest<JBHashWriterSHA224>},
        {"openSHA256", "U*", &OpenDigest<JBHashWriterSHA256>},
        {"openSHA384", "U*", &OpenDigest<JBHashWriterSHA384>},
        {"openSHA512", "U*", &OpenDigest<JBHashWriterSHA512>},
    });
}

void RUDOHashWriterCryptoInit() { RUDORegisterLuaClasses<RUDOHashWriterCrypto>(); }
