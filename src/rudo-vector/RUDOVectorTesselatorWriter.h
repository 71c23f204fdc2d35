// RUDOVectorTesselatorWriter: the delta coder of vector shape streams. It
// remembers the style of the last shape written, so that before each shape
// only the style fields that changed are written; reading, it holds the
// current style that the stream's records change.
//
// A stream is a sequence of records, each a code byte and its value, little
// endian: codes 0-24 are style fields (table in the .cpp), 25 a shape (type
// byte and data), 26 the end. Other codes carry no value and are skipped.
#pragma once

#include <cstdint>

#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-vector/RUDOVectorStyle.h"

class JBStream;
class RUDOVectorShape;

class RUDOVectorTesselatorWriter : public virtual RUDOLuaObject {
public:
    enum : uint8_t { CODE_SHAPE = 25, CODE_END = 26 };

    RUDO_LUA_FACTORY_CLASS(RUDOVectorTesselatorWriter)
    RUDOVectorTesselatorWriter() { JB_RTTI_INIT(RUDOLuaObject); }

    void WriteShape(JBStream& stream, RUDOVectorShape& shape);
    // The next shape, or null at the end code, at the end of the stream, or
    // when a shape record is cut short or malformed (then `mFailed` is set
    // and the error logged once).
    RUDOVectorShape* ReadShape(JBStream& stream);

    bool mFirst = true;
    bool mFailed = false;
    RUDOVectorStyle mStyle;  // the last style written, or the reader's current style
};
