/*
 * Applies a camera or switch-mask change at the moment the command is drawn, and skips it when the
 * manager is absent.
 */
#include "kesp-game/DQRenderCommand.h"

#include "kesp-game/DQRenderMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"

void DQRenderCommand::Draw(int32_t) {
    if (mKind != KIND_CAMERA_CHANGE) return;
    if (DQRenderMgr* mgr = DQRenderMgr::Get()) mgr->SetCurrentCamera(mCamera.Get());
}

void KESPRenderCommand::Draw(int32_t) {
    if (mKind != KIND_SWITCH_MASK) return;
    if (RUDOMaterialMgr* materials = RUDOMaterialMgr::Get()) materials->SetSwitchMask(mMask);
}
