// RUDOViewport: where a view draws on the window and how much world it
// shows there: a rectangle in window pixels (kept as the script set it,
// reversed or not; sizes use absolute widths), the world span across it,
// an offset of the projected image in clip units and a rotation.
//
// Matrices here act on row vectors, p' = p * M, the translation in the
// fourth row, and A * B applies A first; element (row i, column j) of such
// a matrix is m[i * 4 + j] of JBMatrix4x4, which is what JBMatrix4x4's own
// column-vector reading stores, so Multiply (out, A, B) is A * B here.
// Clip space: x and y -1..1 with y up, depth -1..1 (or 0..1 under the
// render manager's clip-depth convention 1). Window: pixels, y down, the
// rectangle's minimum y its top edge.
#pragma once

#include "jb-math/JBMatrix4x4.h"
#include "jb-math/JBMetaRect.h"
#include "jb-math/JBMetaVec2D.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDOViewport : public virtual RUDOLuaObject, public JBMetaRect<float> {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOViewport)
    RUDOViewport();

    JBMetaRect<float> GetRect() const { return *this; }
    float GetWidth() const;
    float GetHeight() const;
    float GetAspect() const { return GetWidth() / GetHeight(); }
    JBMetaVec2D<float> GetPixelsPerUnit() const;

    JBMatrix4x4 MakeWorldToClipMtx() const;
    JBMatrix4x4 MakeClipToWorldMtx() const;
    JBMatrix4x4 MakeClipToWindowMtx() const;
    JBMatrix4x4 MakeWindowToClipMtx() const;

    void SetScale(float x, float y);

    bool mWorldSpanXSet = true;
    bool mWorldSpanYSet = true;
    JBMetaVec2D<float> mWorldSpan;
    JBMetaVec2D<float> mClipOffset;
    float mRotation = 0.0f;
};

// Builders of the row-vector matrices above.
namespace RUDOViewMath {
JBMatrix4x4 Scale(float x, float y, float z);
JBMatrix4x4 Translate(float x, float y, float z);
// Turns (x, y) counter-clockwise by `radians`.
JBMatrix4x4 RotateZ(float radians);
// a first, then b.
JBMatrix4x4 Mul(const JBMatrix4x4& a, const JBMatrix4x4& b);
// The render manager's clip-depth convention (0 without one).
int ClipDepthConvention();
}  // namespace RUDOViewMath
