// RUDOScissorRect: a transform node carrying a rectangle (in its local
// space, corners as set) and an optional parent scissor rectangle. Layers
// push the stored rectangle as it is; GetScissorRect gives the window
// rectangle the node's rectangle covers under a world-to-window matrix,
// clamped into its parents'.
#pragma once

#include "jb-math/JBMatrix4x4.h"
#include "jb-math/JBMetaRect.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-sim/RUDOTransform.h"

class RUDOScissorRect : public RUDOTransform {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOScissorRect)
    RUDOScissorRect();
    ~RUDOScissorRect() override;

    JBMetaRect<float> GetRect() const { return mRect; }
    JBMetaRect<float> GetScissorRect(const JBMatrix4x4& worldToWnd) const;
    // Refuses a parent whose chain leads back to this node (false).
    bool SetParentScissor(RUDOScissorRect* parent);

    JBMetaRect<float> mRect;
    RUDOLuaSharedPtr<RUDOScissorRect> mParentScissor;
};
