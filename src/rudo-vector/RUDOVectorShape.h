// RUDOVectorShape and its four kinds: a combo (shapes united into one
// outline), an ellipse, a polygon (or open polyline) and a rectangle. Each
// carries a full copy of the style current when it was pushed, adds its
// fill and stroke outlines to a tesselator, and emits mesh data through the
// vector tesselator's emission operations.
#pragma once

#include <cstdint>
#include <vector>

#include "jb-math/JBMetaRect.h"
#include "rudo-vector/RUDOVectorStyle.h"

class JBStream;
class JBTesselator;
class RUDORegion;
class RUDOVectorTesselatorWriter;
class RUDOVectorTesselator;
class RUDOVertexFormat;

class RUDOVectorShape {
public:
    enum : uint8_t { TYPE_COMBO = 0, TYPE_ELLIPSE = 1, TYPE_POLYGON = 2, TYPE_RECT = 3 };
    enum : uint32_t { TESSELATE_FILLS = 1, TESSELATE_STROKES = 2, TESSELATE_ALL = 3 };

    virtual int AddFillContours(JBTesselator& tess) = 0;
    virtual int AddStrokeContours(JBTesselator& tess, bool interior, bool exterior);
    virtual uint8_t GetType() = 0;
    virtual bool GroupShapes(RUDOVectorShape** shapes, uint32_t count);
    virtual bool IsClosed() = 0;
    virtual ~RUDOVectorShape() = default;
    // The shape's own data in a shape stream; Read is false when the data is
    // cut short or claims more than the stream holds (the shape is then
    // unusable and is dropped).
    virtual bool Read(JBStream& stream, RUDOVectorTesselatorWriter& reader) = 0;
    virtual bool SetVertices(const JBMetaVec2D<float>* vertices, uint32_t count, bool closed);
    virtual int Tesselate(RUDOVectorTesselator& drawing, JBStream& vertices, JBStream& indices,
                          const RUDOVertexFormat& format, uint32_t flags);
    virtual int AddContours(RUDOVectorTesselator& drawing, JBTesselator& tess, uint32_t flags);
    virtual int TesselateToRegion(RUDOVectorTesselator& drawing, RUDORegion& region, uint32_t flags);
    virtual void Write(JBStream& stream, RUDOVectorTesselatorWriter& writer) = 0;

    // A new shape of a type number, or null for any other number.
    static RUDOVectorShape* Create(uint32_t type);

    bool IsStroked() const { return mStyle.mStrokeStyle != RUDOVectorStyle::STROKE_NONE && mStyle.mStrokeWidth > 0.0f; }

    RUDOVectorStyle mStyle;
    bool mOpenGroup = false;

protected:
    void AddOffsetContour(JBTesselator& tess, const JBMetaVec2D<float>* ring, uint32_t n, float width, bool forward);
};

class RUDOVectorCombo : public RUDOVectorShape {
public:
    RUDOVectorCombo() { mOpenGroup = true; }
    ~RUDOVectorCombo() override;
    int AddFillContours(JBTesselator& tess) override;
    uint8_t GetType() override { return TYPE_COMBO; }
    bool GroupShapes(RUDOVectorShape** shapes, uint32_t count) override;
    bool IsClosed() override { return true; }
    bool Read(JBStream& stream, RUDOVectorTesselatorWriter& reader) override;
    void Write(JBStream& stream, RUDOVectorTesselatorWriter& writer) override;

    std::vector<RUDOVectorShape*> mChildren;
};

class RUDOVectorEllipse : public RUDOVectorShape {
public:
    int AddFillContours(JBTesselator& tess) override;
    uint8_t GetType() override { return TYPE_ELLIPSE; }
    bool IsClosed() override { return true; }
    bool Read(JBStream& stream, RUDOVectorTesselatorWriter& reader) override;
    void Write(JBStream& stream, RUDOVectorTesselatorWriter& writer) override;
    void Init(float x, float y, float xRad, float yRad);

    float mX = 0, mY = 0, mXRad = 0, mYRad = 0;
};

class RUDOVectorPoly : public RUDOVectorShape {
public:
    int AddFillContours(JBTesselator& tess) override;
    int AddStrokeContours(JBTesselator& tess, bool interior, bool exterior) override;
    uint8_t GetType() override { return TYPE_POLYGON; }
    bool IsClosed() override { return mIsClosed; }
    bool Read(JBStream& stream, RUDOVectorTesselatorWriter& reader) override;
    void Write(JBStream& stream, RUDOVectorTesselatorWriter& writer) override;
    bool SetVertices(const JBMetaVec2D<float>* vertices, uint32_t count, bool closed) override;

    std::vector<JBMetaVec2D<float>> mVertices;
    bool mIsClosed = true;
};

class RUDOVectorRect : public RUDOVectorShape {
public:
    int AddFillContours(JBTesselator& tess) override;
    uint8_t GetType() override { return TYPE_RECT; }
    bool IsClosed() override { return true; }
    bool Read(JBStream& stream, RUDOVectorTesselatorWriter& reader) override;
    void Write(JBStream& stream, RUDOVectorTesselatorWriter& writer) override;
    int Tesselate(RUDOVectorTesselator& drawing, JBStream& vertices, JBStream& indices, const RUDOVertexFormat& format,
                  uint32_t flags) override;
    int TesselateToRegion(RUDOVectorTesselator& drawing, RUDORegion& region, uint32_t flags) override;
    // Stored as given: (x0, y0, x1, y1) becomes x min x0, x max x1, y min y0, y max y1.
    void Init(float x0, float y0, float x1, float y1);

    JBMetaRect<float> mRect;
};
