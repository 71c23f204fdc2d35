/*
 * Records a uniform's shape and sends its values to the active JBGfx, by the call its type
 * selects.
 */
#include "rudo-gfx/shaders/RUDOShaderUniform.h"

#include "jb-gfx/JBGfx.h"
#include "rudo-gfx/RUDOGfxMgr.h"

void RUDOShaderUniform::Init(uint32_t type, uint32_t width, uint32_t count) {
    mType = type;
    mWidth = width;
    mCount = count;
    // Row count and row size stay untouched here until the format's ComputeLayout sets them with
    // the real offset.
    mOffset = 0;
}

void RUDOShaderUniform::Bind(const void* values) const {
    if (mLocation == -1) return;
    RUDOGfxMgr* mgr = RUDOGfxMgr::Get();
    JBGfx* gfx = mgr ? mgr->GetActiveGfx() : nullptr;
    if (!gfx) return;
    const int32_t count = static_cast<int32_t>(mCount);
    // A type that is neither float nor int sends nothing.
    if (mType == UNIFORM_TYPE_FLOAT) {
        gfx->UniformFloat(mLocation, 0, mWidth, count, static_cast<const float*>(values));
    } else if (mType == UNIFORM_TYPE_INT) {
        gfx->UniformInt(mLocation, 0, mWidth, count, static_cast<const int32_t*>(values));
    }
}

void RUDOShaderUniformBlock::SetFormat(RUDOShaderUniformFormat* format) { mFormat = format; }
