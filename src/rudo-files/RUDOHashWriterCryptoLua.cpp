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

/// local hash = RUDOHashWriterCrypto.new()
/// hash:openSHA256()
/// hash:write("abc")
/// hash:close()
/// local hex = hash:getHashHex()   -- the digest as lowercase hexadecimal text
RUDO_LUA_FACE(RUDOHashWriterCrypto) {
    face.Methods({
        /// (target: RUDOStream = none) -> ok: boolean
        /// Starts an MD5 digest: bytes written to this stream are hashed and passed on to the target (when given); `close`, then read the result.
        {"openMD5", "U*", &OpenDigest<JBHashWriterMD5>},
        /// (target: RUDOStream = none) -> ok: boolean
        /// Starts a SHA-1 digest; bytes written pass on to the target.
        {"openSHA1", "U*", &OpenDigest<JBHashWriterSHA1>},
        /// (target: RUDOStream = none) -> ok: boolean
        /// Starts a SHA-224 digest; bytes written pass on to the target.
        {"openSHA224", "U*", &OpenDigest<JBHashWriterSHA224>},
        /// (target: RUDOStream = none) -> ok: boolean
        /// Starts a SHA-256 digest; bytes written pass on to the target.
        {"openSHA256", "U*", &OpenDigest<JBHashWriterSHA256>},
        /// (target: RUDOStream = none) -> ok: boolean
        /// Starts a SHA-384 digest; bytes written pass on to the target.
        {"openSHA384", "U*", &OpenDigest<JBHashWriterSHA384>},
        /// (target: RUDOStream = none) -> ok: boolean
        /// Starts a SHA-512 digest; bytes written pass on to the target.
        {"openSHA512", "U*", &OpenDigest<JBHashWriterSHA512>},
    });
}

void RUDOHashWriterCryptoInit() { RUDORegisterLuaClasses<RUDOHashWriterCrypto>(); }
