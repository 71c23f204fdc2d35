// RUDOHashWriter: the script stream adapter whose adapter is a hash writer.
// A script opens it over another stream with one of its open functions
// (Adler-32, CRC-32 in both modes, Whirlpool), writes through it (each byte
// is hashed and passed on), closes it, and reads the result as bytes, hex,
// base64 or a 32-bit number. RUDOHashWriterCrypto adds the message digests.
//
// The writer is the adapter of the RUDOStreamAdapter base, which owns it.
// Installing any other adapter (the inherited open functions) replaces it,
// and the result functions then see no writer. Script face:
// RUDOHashWriterLua.cpp.
#pragma once

#include "jb-crypto/JBHashWriter.h"
#include "rudo-data/RUDOStreamAdapter.h"

class RUDOHashWriter : public RUDOStreamAdapter {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOHashWriter)
    RUDOHashWriter() { JB_RTTI_INIT(RUDOStreamAdapter); }

    // Installs writer (taken over) on target (none allowed) and opens it,
    // which starts a fresh hash. False when it did not open (it then stays
    // installed, closed).
    bool OpenWriter(JBHashWriter* writer, RUDOStream* target);

    // The writer installed by the last OpenWriter, unless another adapter
    // has replaced it since; null before the first.
    JBHashWriter* GetWriter() const;

private:
    JBHashWriter* mWriter = nullptr;
};
