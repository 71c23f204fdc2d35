// The shapes' own data in a shape stream:
//   combo      u16 child count, then each child as a whole shape sequence
//   ellipse    f32 centre x, centre y, radius x, radius y
//   polygon    u16 vertex count, count x (f32 x, f32 y), u8 closed
//   rectangle  f32 x min, x max, y min, y max
// Counts are 16 bits: a polygon or combo with more than 65,535 entries
// cannot be written (its count would disagree with its data), so writing
// such a shape writes no data at all and the stream says so to readers by
// a zero count, and the error is logged.
#include <cstring>

#include "jb-stream/JBStream.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-vector/RUDOVectorShape.h"
#include "rudo-vector/RUDOVectorTesselatorWriter.h"

namespace {

bool ReadFloats(JBStream& s, float* v, int n) { return s.ReadBytes(v, sizeof(float) * n).size == sizeof(float) * n; }

uint16_t WritableCount(size_t n, const char* what) {
    if (n <= 0xFFFF) return uint16_t(n);
    RUDOLogReporter::LogF(nullptr, LOG_ERROR, "vector shape stream: a %s of %zu entries does not fit; written empty\n",
                          what, n);
    return 0;
}

}  // namespace

bool RUDOVectorCombo::Read(JBStream& stream, RUDOVectorTesselatorWriter& reader) {
    mOpenGroup = false;
    uint16_t n = 0;
    if (stream.ReadBytes(&n, 2).size != 2) return false;
    if (!reader.EnterCombo()) return false;
    bool whole = true;
    for (uint16_t i = 0; i < n && whole; ++i) {
        RUDOVectorShape* child = reader.ReadShape(stream);
        if (child) mChildren.push_back(child);
        whole = child != nullptr;
    }
    reader.LeaveCombo();
    return whole;
}

void RUDOVectorCombo::Write(JBStream& stream, RUDOVectorTesselatorWriter& writer) {
    const uint16_t n = WritableCount(mChildren.size(), "combo");
    stream.WriteBytes(&n, 2);
    for (uint16_t i = 0; i < n; ++i) writer.WriteShape(stream, *mChildren[i]);
}

bool RUDOVectorEllipse::Read(JBStream& stream, RUDOVectorTesselatorWriter&) {
    float v[4];
    if (!ReadFloats(stream, v, 4)) return false;
    Init(v[0], v[1], v[2], v[3]);
    return true;
}

void RUDOVectorEllipse::Write(JBStream& stream, RUDOVectorTesselatorWriter&) {
    const float v[4] = {mX, mY, mXRad, mYRad};
    stream.WriteBytes(v, sizeof v);
}

bool RUDOVectorPoly::Read(JBStream& stream, RUDOVectorTesselatorWriter&) {
    uint16_t n = 0;
    if (stream.ReadBytes(&n, 2).size != 2) return false;
    // The count is checked against what the stream holds before anything is
    // allocated for it.
    const uint64_t length = stream.GetLength(), cursor = stream.GetCursor();
    if (length != ~uint64_t(0) && (cursor > length || (length - cursor) < uint64_t(n) * 8 + 1)) return false;
    mVertices.resize(n);
    if (n && !ReadFloats(stream, &mVertices[0].x, 2 * n)) return false;
    uint8_t closed = 0;
    if (stream.ReadBytes(&closed, 1).size != 1) return false;
    mIsClosed = closed != 0;
    return true;
}

void RUDOVectorPoly::Write(JBStream& stream, RUDOVectorTesselatorWriter&) {
    const uint16_t n = WritableCount(mVertices.size(), "polygon");
    stream.WriteBytes(&n, 2);
    if (n) stream.WriteBytes(mVertices.data(), uint64_t(n) * 8);
    const uint8_t closed = mIsClosed ? 1 : 0;
    stream.WriteBytes(&closed, 1);
}

bool RUDOVectorRect::Read(JBStream& stream, RUDOVectorTesselatorWriter&) {
    float v[4];
    if (!ReadFloats(stream, v, 4)) return false;
    mRect.xMin = v[0];
    mRect.xMax = v[1];
    mRect.yMin = v[2];
    mRect.yMax = v[3];
    return true;
}

void RUDOVectorRect::Write(JBStream& stream, RUDOVectorTesselatorWriter&) {
    const float v[4] = {mRect.xMin, mRect.xMax, mRect.yMin, mRect.yMax};
    stream.WriteBytes(v, sizeof v);
}
