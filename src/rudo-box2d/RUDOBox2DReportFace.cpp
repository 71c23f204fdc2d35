// The physics faces' reports of a refusal (RUDOBox2DReportFace.h): the
// message of each kind, written with the script's stack.
#include "rudo-box2d/RUDOBox2DReportFace.h"

// The switch gives each refusal its own message; count is read only for VERTEX_COUNT and method
// only for BAD_VALUE. A count of 2 with VERTEX_COUNT logs that vertex count 2 is invalid, then
// returns false.
bool RUDOBox2DReportRefusal(RUDOLuaState state, RUDOBox2DRefusal why, const char* method, int count) {
    switch (why) {
        case RUDOBox2DRefusal::NONE: return true;
        case RUDOBox2DRefusal::QUIET: return false;
        case RUDOBox2DRefusal::LOCKED: RUDOLogMgr::LogF(&state, LOG_ERROR, RUDO_BOX2D_LOCK_MESSAGE); return false;
        case RUDOBox2DRefusal::MISSING_BODY: RUDOLogMgr::LogF(&state, LOG_ERROR, RUDO_BOX2D_MISSING_BODY); return false;
        case RUDOBox2DRefusal::MISSING_JOINT:
            RUDOLogMgr::LogF(&state, LOG_ERROR, RUDO_BOX2D_MISSING_JOINT);
            return false;
        case RUDOBox2DRefusal::VERTEX_COUNT:
            RUDOLogMgr::LogF(&state, LOG_ERROR, RUDO_BOX2D_VERTEX_COUNT, count);
            return false;
        case RUDOBox2DRefusal::BAD_VALUE:
            RUDOLogMgr::LogF(&state, LOG_ERROR, RUDO_BOX2D_BAD_VALUE, method);
            return false;
    }
    // Reached only by a value outside the enumeration, which counts as refused but logs nothing.
    return false;
}
