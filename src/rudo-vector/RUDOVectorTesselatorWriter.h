// RUDOVectorTesselatorWriter: the delta coder of vector shape streams. It
// remembers the style of the last shape written, so that before each shape
// only the style fields that changed are written; reading, it holds the
// current style that the stream's records change.
//
// A stream is a sequence of records, each a code byte and its value, little
// endian: codes 0-24 are style fields (table in the .cpp), 25 a shape (type
// byte and data), 26 the end. Other codes carry no value and are skipped.
//
// A combo's children are read by recursion, one level per nested combo, so a
// stream nested deeper than kMaxDepth combos is refused (logged, and read as
// cut short there) rather than letting the recursion run out of stack.
#pragma once

#include <cstdint>

#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-vector/RUDOVectorStyle.h"

class JBStream;
class RUDOVectorShape;

class RUDOVectorTesselatorWriter : public virtual RUDOLuaObject {
public:
    enum : uint8_t { CODE_SHAPE = 25, CODE_END = 26 };
    static constexpr uint32_t kMaxDepth = 1024;

    RUDO_LUA_FACTORY_CLASS(RUDOVectorTesselatorWriter)
    RUDOVectorTesselatorWriter() { JB_RTTI_INIT(RUDOLuaObject); }

    void WriteShape(JBStream& stream, RUDOVectorShape& shape);
    // The next shape, or null at the end code, at the end of the stream, or
    // when a shape record is cut short or malformed (then `mFailed` is set
    // and the error logged once).
    RUDOVectorShape* ReadShape(JBStream& stream);
    // Enters one more combo level while reading; false (the error logged,
    // `mFailed` set) when that would pass kMaxDepth. Each true is matched
    // by a LeaveCombo.
    bool EnterCombo();
    void LeaveCombo() { --mDepth; }

    bool mFirst = true;
    bool mFailed = false;
    uint32_t mDepth = 0;     // combos open while reading
    RUDOVectorStyle mStyle;  // the last style written, or the reader's current style
};
