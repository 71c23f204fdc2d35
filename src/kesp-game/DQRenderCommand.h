// Render commands: small drawables a script puts into the render table
// between its layers, so that a state change happens at a precise point of
// the frame. Each acts every time the render manager draws it (never in the
// debug pass), with its fields as they are then; until an init method gives
// it a kind it does nothing. The enabled flag is kept for scripts and not
// consulted by the draw.
//
//   DQRenderCommand    camera change: makes its camera (or none) the
//                      current camera of the game's render manager.
//   KESPRenderCommand  switch mask: sets the material manager's switch
//                      mask, which picks the sub-batch of every material
//                      batch switch drawn after it (in this frame and the
//                      following ones, until another command sets it).
#pragma once

#include <cstdint>

#include "jb-core/JBStrongPtr.h"
#include "jb-gfx/JBGfxResource.h"
#include "rudo-gfx/frame/RUDODrawable.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaObject.h"
#include "rudo-render/RUDOCamera.h"

class DQRenderCommand : public RUDOLuaObject, public RUDODrawable, public JBGfxListener {
public:
    RUDO_LUA_FACTORY_CLASS(DQRenderCommand)
    enum : int32_t { KIND_NONE = 0, KIND_CAMERA_CHANGE = 1 };
    DQRenderCommand() { JB_RTTI_INIT(RUDOLuaObject, RUDODrawable); }

    void InitCameraChange(RUDOCamera* camera) {
        mKind = KIND_CAMERA_CHANGE;
        mCamera = camera;
    }
    void Draw(int32_t subPrimID) override;

    bool mEnabled = true;
    int32_t mKind = KIND_NONE;
    JBStrongPtr<RUDOCamera> mCamera;
};

class KESPRenderCommand : public RUDOLuaObject, public RUDODrawable, public JBGfxListener {
public:
    RUDO_LUA_FACTORY_CLASS(KESPRenderCommand)
    enum : int32_t { KIND_NONE = 0, KIND_SWITCH_MASK = 1 };
    KESPRenderCommand() { JB_RTTI_INIT(RUDOLuaObject, RUDODrawable); }

    void InitSwitchMaterialMask(uint32_t mask) {
        mKind = KIND_SWITCH_MASK;
        mMask = mask;
    }
    void Draw(int32_t subPrimID) override;

    bool mEnabled = true;
    int32_t mKind = KIND_NONE;
    uint32_t mMask = 0xFFFFFFFFu;
};
