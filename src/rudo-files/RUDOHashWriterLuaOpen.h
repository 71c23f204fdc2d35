// The open step the script hash writers share: install the writer over the
// stream at the next argument and answer whether it opened.
#pragma once

#include "rudo-files/RUDOHashWriter.h"
#include "rudo-lua/object/RUDOLuaFace.h"

inline void RUDOOpenHashWriter(RUDOHashWriter& self, RUDOLuaCall& call, JBHashWriter* writer) {
    // A stream, or none; a userdata of another class is reported.
    RUDOStream* target = nullptr;
    if (call.IsType(call.Position(), LUA_TUSERDATA)) target = call.NextObject<RUDOStream>();
    else call.Skip();
    call.Return(self.OpenWriter(writer, target));
}
