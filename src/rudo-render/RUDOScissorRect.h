// RUDOScissorRect: a transform node carrying a rectangle (in its local
// space, corners as set) and an optional parent scissor rectangle. Layers
// push the stored rectangle as it is; GetScissorRect gives the window
// rectangle the node's rectangle covers under a world-to-window matrix,
// clamped into its parents'.
#pragma once

#include <vector>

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
    // The window rectangle `rect` (in the space `localToWorld` leaves)
    // covers under `worldToWnd`, and a rectangle clamped into another.
    static JBMetaRect<float> WindowRect(const JBMetaAffine3D<float>& localToWorld, const JBMetaRect<float>& rect,
                                        const JBMatrix4x4& worldToWnd);
    static void ClampInto(JBMetaRect<float>& rect, const JBMetaRect<float>& into);
    // Refuses a parent whose chain leads back to this node (false).
    bool SetParentScissor(RUDOScissorRect* parent);

    JBMetaRect<float> mRect;
    RUDOLuaSharedPtr<RUDOScissorRect> mParentScissor;
};

// A scissor rectangle as a frame of the two-thread loop reads it: each
// node of the chain (the rectangle, then its parents) with its matrix, as
// the hand-over found them; the frame then reads no scissor node.
class RUDOScissorRectCopy {
public:
    // The chain of `rect` now; null: no scissor.
    void Take(const RUDOScissorRect* rect);
    bool IsSet() const { return !mChain.empty(); }
    // As RUDOScissorRect::GetScissorRect of the chain taken.
    JBMetaRect<float> GetScissorRect(const JBMatrix4x4& worldToWnd) const;

private:
    struct Link {
        JBMetaAffine3D<float> mLocalToWorld;
        JBMetaRect<float> mRect;
    };
    std::vector<Link> mChain;
};
