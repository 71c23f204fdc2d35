// The width and height a render target's face reads: whole pixels from 1
// to the longest side the device can make. Anything else (0, negative,
// fractional, NaN, past the device's limit, or no number at all) is
// refused, reported, rather than handed to the device, which cannot make it.
#pragma once

#include <cstdint>

#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/object/RUDOLuaFace.h"

inline bool RUDONextTargetSize(RUDOLuaCall& call, uint32_t& width, uint32_t& height) {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    const uint32_t most = gfx ? gfx->GetTargetSideLimit() : RUDOGfxMgr::kTargetSideBeforeContext;
    int32_t w, h;
    if (!call.NextInt(w, 1, most, "width") || !call.NextInt(h, 1, most, "height")) return false;
    if (w == 0 || h == 0) {  // absent (the reads' default)
        RUDOLogReporter::LogF(&call, LOG_ERROR, "%s: no size given: a width and height from 1 to %u expected\n",
                              call.CalledName(), most);
        return false;
    }
    width = static_cast<uint32_t>(w);
    height = static_cast<uint32_t>(h);
    return true;
}
