// RUDOHashWriterCrypto: the script hash writer with the message digests MD5,
// SHA-1, SHA-224, SHA-256, SHA-384 and SHA-512 added to its open functions;
// results, HMAC keys and closing are RUDOHashWriter's. Script face:
// RUDOHashWriterCryptoLua.cpp.
#pragma once

#include "rudo-files/RUDOHashWriter.h"

class RUDOHashWriterCrypto : public RUDOHashWriter {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOHashWriterCrypto)
    RUDOHashWriterCrypto() { JB_RTTI_INIT(RUDOHashWriter); }
};

// The module's per-context start: creates and registers the class (its
// class table becomes the global "RUDOHashWriterCrypto").
void RUDOHashWriterCryptoInit();
