// RUDOSpineSlot: the prop that draws one slot of a RUDOSpineSkeleton. The
// skeleton copies its bone's world transform and its slot's colour into it
// at each changed pose, except what the lock flags keep: location, rotation,
// scale, colour (and, through the runtime slot's lock word, the colour and
// attachment the animation would set).
#pragma once

#include "jb-math/JBMetaAffine3D.h"
#include "rudo-gfx/textures/RUDOTextureBase.h"
#include "rudo-skeleton/RUDOSpineDraw.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-scene/RUDOGraphicsProp.h"

struct skSlot;
struct skBone;
class RUDOSpineSkeleton;

class RUDOSpineSlot : public RUDOGraphicsProp {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSpineSlot)
    enum : uint32_t {
        LOCK_VISIBLE = 1,
        LOCK_ATTACHMENT = 2,
        LOCK_COLOR = 4,
        LOCK_LOCATION = 8,
        LOCK_SCALE = 0x10,
        LOCK_ROTATION = 0x20,
    };

    RUDOSpineSlot() { JB_RTTI_INIT(RUDOGraphicsProp); }

    void Draw(int32_t subPrimID) override;
    JBBounds GetModelBounds() override;
    // Two-thread loop: the slot's geometry and its skeleton's transform,
    // taken at the hand-over, are what the render thread draws.
    void CaptureRenderState() override;
    bool HasCapturedGeometry() const { return mCapturedShown; }

    void Bind(RUDOSpineSkeleton* skeleton, skSlot* slot);
    void Detach() { Bind(nullptr, nullptr); }
    // Sets or clears lock flags; the attachment and colour flags also go to
    // the runtime slot's lock word.
    void SetLock(uint32_t flags, bool on);
    // The region texture of the slot's attachment, held (null: none).
    void RefreshTexture();

    skSlot* GetSlot() const { return mSlot; }
    skBone* GetBone() const;
    RUDOSpineSkeleton* GetSkeleton() const { return mSkeleton; }

    uint32_t mLockFlags = 0;

private:
    skSlot* mSlot = nullptr;
    RUDOSpineSkeleton* mSkeleton = nullptr;
    RUDOLuaSharedPtr<RUDOTextureBase> mTexture;
    RUDOSpineCapturedSlot mCaptured;
    JBMetaAffine3D<float> mCapturedSkeletonToWorld;
    bool mCapturedShown = false;
};
