// What a pin transform needs of a view layer: the mapping of its world to
// clip space through its camera and viewport, and back. The rendering
// pipeline's layers implement it; a pin depends on its layers as nodes, so
// it updates after them.
#pragma once

#include "jb-math/JBMatrix4x4.h"
#include "rudo-sim/RUDONode.h"

class RUDOViewLayer : public virtual RUDONode {
public:
    RUDOViewLayer() { JB_RTTI_INIT(RUDONode); }

    virtual JBMatrix4x4 GetWorldToClipMtx() = 0;
    virtual JBMatrix4x4 GetClipToWorldMtx() = 0;
};
