// The physics faces' report of a refusal (RUDOBox2DRefusal): the message of
// its kind, with the method's name or the count where the message has one,
// written with the script's stack. Logged, never raised.
#pragma once

#include "rudo-box2d/RUDOBox2DPrim.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

// True for NONE; for any other refusal its report (none for QUIET) and false.
// Given a copy of the machine, not the call, so that the call's address
// stays in its entry and its reader in registers.
bool RUDOBox2DReportRefusal(RUDOLuaState state, RUDOBox2DRefusal why, const char* method, int count);

// True when the change was made; otherwise the report (none for QUIET).
// The change made is the common case of every call: that test is inline,
// the reports out of line (RUDOBox2DReportFace.cpp).
inline bool RUDOBox2DReport(RUDOLuaCall& call, RUDOBox2DRefusal why, const char* method, int count = 0) {
    return why == RUDOBox2DRefusal::NONE || RUDOBox2DReportRefusal(call, why, method, count);
}

// An object the change made (or the report and nothing when refused).
// `why` is taken by reference, so that a row may make the object in the
// same call (RUDOBox2DReturn(call, self.AddX(..., why), why, "addX")):
// it is read only once every argument has been evaluated.
template <class O>
void RUDOBox2DReturn(RUDOLuaCall& call, O* made, const RUDOBox2DRefusal& why, const char* method, int count = 0) {
    if (RUDOBox2DReport(call, why, method, count)) call.Return(static_cast<RUDOLuaObject*>(made));
}
