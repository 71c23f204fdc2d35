// The physics faces' report of a refusal (RUDOBox2DRefusal): the message of
// its kind, with the method's name or the count where the message has one,
// written with the script's stack. Logged, never raised.
#pragma once

#include "rudo-box2d/RUDOBox2DPrim.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

// True when the change was made; otherwise the report (none for QUIET).
inline bool RUDOBox2DReport(RUDOLuaCall& call, RUDOBox2DRefusal why, const char* method, int count = 0) {
    switch (why) {
        case RUDOBox2DRefusal::NONE: return true;
        case RUDOBox2DRefusal::QUIET: return false;
        case RUDOBox2DRefusal::LOCKED: RUDOLogMgr::LogF(&call, LOG_ERROR, RUDO_BOX2D_LOCK_MESSAGE); return false;
        case RUDOBox2DRefusal::MISSING_BODY: RUDOLogMgr::LogF(&call, LOG_ERROR, RUDO_BOX2D_MISSING_BODY); return false;
        case RUDOBox2DRefusal::MISSING_JOINT:
            RUDOLogMgr::LogF(&call, LOG_ERROR, RUDO_BOX2D_MISSING_JOINT);
            return false;
        case RUDOBox2DRefusal::VERTEX_COUNT:
            RUDOLogMgr::LogF(&call, LOG_ERROR, RUDO_BOX2D_VERTEX_COUNT, count);
            return false;
        case RUDOBox2DRefusal::BAD_VALUE:
            RUDOLogMgr::LogF(&call, LOG_ERROR, RUDO_BOX2D_BAD_VALUE, method);
            return false;
    }
    return false;
}

// An object the change made (or the report and nothing when refused).
// `why` is taken by reference, so that a row may make the object in the
// same call (RUDOBox2DReturn(call, self.AddX(..., why), why, "addX")):
// it is read only once every argument has been evaluated.
template <class O>
void RUDOBox2DReturn(RUDOLuaCall& call, O* made, const RUDOBox2DRefusal& why, const char* method, int count = 0) {
    if (RUDOBox2DReport(call, why, method, count)) call.Return(static_cast<RUDOLuaObject*>(made));
}
