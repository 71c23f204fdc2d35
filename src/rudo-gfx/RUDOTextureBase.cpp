/*
 * Forwards a texture's binding, sampling parameters and deletion to the graphics layer, with
 * binding and parameters skipped while no interface is active.
 */
#include "rudo-gfx/RUDOTextureBase.h"

#include "jb-gfx/JBGfx.h"
#include "rudo-gfx/RUDOGfxResourceClerk.h"

void RUDOTextureBase::OnGPUBind() {
    if (JBGfx* gfx = ActiveGfx()) gfx->BindTexture(mTexture.Resource());
}

void RUDOTextureBase::OnGPUUnbind() {
    if (JBGfx* gfx = ActiveGfx()) gfx->BindTexture(JBGfxResource::EMPTY);
}

void RUDOTextureBase::OnGPUDeleteOrDiscard(bool shouldDelete) {
    RUDOGfxResourceClerk::DeleteOrDiscard(mTexture, shouldDelete);
    mTexture.Clear();
}

bool RUDOTextureBase::OnGPUUpdate() {
    if (JBGfx* gfx = ActiveGfx()) {
        // These calls name no texture, so they act on the one bound at the time: this texture has
        // to be bound first.
        gfx->TexParameteri(JGL_TEXTURE_WRAP_R, mWrap);
        gfx->TexParameteri(JGL_TEXTURE_WRAP_S, mWrap);
        gfx->TexParameteri(JGL_TEXTURE_WRAP_T, mWrap);
        gfx->TexParameteri(JGL_TEXTURE_MIN_FILTER, mMinFilter);
        gfx->TexParameteri(JGL_TEXTURE_MAG_FILTER, mMagFilter);
    }
    return true;
}
