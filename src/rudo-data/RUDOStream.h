// RUDOStream: the one script interface of every byte stream.
//
// It joins the abstract JBStream (a virtual base, shared with the concrete
// core stream a subclass also derives from) with the Lua object base, and
// stores nothing. Every concrete script stream (file, memory, byte,
// data-buffer stream, stream adapter, and the classes of other areas that
// are streams) inherits its methods: integers, floats, booleans, strings,
// colours and samples, format-driven records, seeking, copying and
// "collapse". Engine code handed a stream by a script uses it only as a
// JBStream.
//
// Values are little-endian; a boolean is one byte; a length-prefixed string
// is a u32 byte count followed by the bytes.
#pragma once

#include <cstdint>

#include "jb-stream/JBStream.h"
#include "rudo-lua/object/RUDOLuaObject.h"

class RUDOStream : public virtual JBStream, public virtual RUDOLuaObject {
public:
    JB_RTTI_TYPENAME(RUDOStream)
    // The constants and methods every concrete stream class inherits; not a
    // class of its own (only the concrete streams are).
    RUDO_LUA_FACE_BASE(RUDOStream)
    RUDOStream() { JB_RTTI_INIT(RUDOLuaObject); }
};

// The token grammar of "readFormat" and "writeFormat": "s"/"u" mark a token
// signed or unsigned (the later mark wins), "8", "1"(6) and "3"(2) end it as
// an integer of 1, 2 or 4 bytes (signed without a mark), "f" and "d" as a
// float or double; every other character is skipped, and so is the run of
// commas after a token.
struct RUDOStreamFormat {
    enum Kind : uint32_t { S8, U8, S16, U16, S32, U32, FLOAT, DOUBLE };

    // Reads the next token at `cursor` and moves past it; false at the end
    // of the format (a pending mark without a width is dropped).
    static bool Next(const char*& cursor, Kind& kind);
    static uint32_t Width(Kind kind);
};
