// Sections: stream-to-buffer copy; generated geometry; colour blends;
// coordinate edits; index edits and vertex merging.
#include "rudo-vector/RUDOGeometryWriter.h"

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "jb-math/JBColor.h"
#include "jb-math/JBInterpolate.h"
#include "jb-stream/JBMemStream.h"
#include "jb-stream/JBStream.h"
#include "rudo-gfx/vertices/RUDOIndexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-vector/RUDOMesh.h"
#include "rudo-vector/RUDORegion.h"

namespace {

using Vec3 = JBMetaVec3D<float>;

// Rounds down, so a partial vertex at the end of a span is ignored: 100 bytes of 24-byte vertices
// are 4 vertices. A format of size 0 gives 0, which keeps the loops built on this count from
// running.
uint64_t WholeVertices(const RUDOVertexFormat& format, uint64_t length) {
    return format.mVertexSize ? length / format.mVertexSize : 0;
}

// The signed distance along the unit axis from start, and the axis length.
struct Axis {
    Vec3 start, dir;
    float length;
    Axis(const Vec3& s, const Vec3& e) : start(s) {
        dir = {e.x - s.x, e.y - s.y, e.z - s.z};
        length = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
        // When start and end coincide, dir stays (0, 0, 0) and Distance is 0 for every finite
        // point, so the gradients below take their start value. Otherwise, from (0, 0, 0) to (10,
        // 0, 0), the point (3, 5, 0) has distance 3.
        if (length != 0.0f) dir = {dir.x / length, dir.y / length, dir.z / length};
    }
    float Distance(float x, float y, float z) const {
        return (x - start.x) * dir.x + (y - start.y) * dir.y + (z - start.z) * dir.z;
    }
};

// 8-bit bilinear sample with the second column and row wrapping round. A
// place that is not a number (from a normal that has none) samples the
// first pixel.
uint32_t SampleBilinear(const RUDOImage& image, float x, float y) {
    if (!std::isfinite(x)) x = 0.0f;
    if (!std::isfinite(y)) y = 0.0f;
    const int64_t w = image.GetWidth(), h = image.GetHeight();
    // A pixel outside the image reads as 0 in all four channels; this also covers an image without
    // pixels, for which the wrapping below is skipped to avoid a division by zero.
    auto at = [&](int64_t px, int64_t py) -> uint32_t {
        if (px < 0 || py < 0 || px >= w || py >= h) return 0;
        return image.GetColor(uint32_t(px), uint32_t(py));
    };
    // In an image 4 wide, x = 3.5 gives x0 = 3 and x1 = 4, which wraps to column 0, so the last
    // column blends into the first without a seam.
    const int64_t x0 = int64_t(std::floor(x)), y0 = int64_t(std::floor(y));
    int64_t x1 = x0 + 1, y1 = y0 + 1;
    if (w > 0 && x1 >= w) x1 %= w;
    if (h > 0 && y1 >= h) y1 %= h;
    // The weights lie in 0..255, so 255 - t in the mix below cannot wrap under zero.
    const uint32_t fx = uint32_t((x - float(x0)) * 255.0f), fy = uint32_t((y - float(y0)) * 255.0f);
    // Each byte is mixed on its own and stays within 0..255, so nothing carries into the next
    // channel. Channels 100 and 200 with t = 127 give (100 * 128 + 200 * 127) / 255 = 149.
    auto mix = [](uint32_t a, uint32_t b, uint32_t t) {
        uint32_t out = 0;
        for (int s = 0; s < 32; s += 8) {
            const uint32_t ca = (a >> s) & 0xFF, cb = (b >> s) & 0xFF;
            out |= ((ca * (255 - t) + cb * t) / 255) << s;
        }
        return out;
    };
    return mix(mix(at(x0, y0), at(x1, y0), fx), mix(at(x0, y1), at(x1, y1), fx), fy);
}

}  // namespace

//----------------------------------------------------------------------------
// Stream-to-buffer copy
//----------------------------------------------------------------------------

uint64_t RUDOGeometryWriter::SpanRest(JBStream& stream) {
    // The lengths are unsigned, so the plain difference would wrap to a huge value for a cursor
    // past the end.
    return stream.GetLength() > stream.GetCursor() ? stream.GetLength() - stream.GetCursor() : 0;
}

uint32_t RUDOGeometryWriter::WriteSpansToBuffers(const RUDOVertexFormat& format, JBStream& vertices,
                                                 uint64_t vertexLength, JBStream& indices, uint64_t indexLength,
                                                 RUDOVertexBuffer& vertexBuffer, RUDOIndexBuffer& indexBuffer,
                                                 uint32_t indexSize) {
    // WriteBuffers rewinds the streams it is given. These temporary copies hold nothing but the
    // spans, so rewinding them lands on the first byte of each span, and their own lengths are
    // passed on.
    JBMemStream v, i;
    v.WriteStream(vertices, vertexLength);
    i.WriteStream(indices, indexLength);
    return WriteBuffers(format, v, v.GetLength(), i, i.GetLength(), vertexBuffer, indexBuffer, indexSize);
}

RUDOMesh* RUDOGeometryWriter::GetMeshOfSpans(RUDOVertexFormat& format, JBStream& vertices, uint64_t vertexLength,
                                             JBStream& indices, uint64_t indexLength, uint32_t indexSize) {
    // The temporary streams may go at the end of this call, because GetMesh has by then copied
    // their bytes into the mesh's buffers.
    JBMemStream v, i;
    v.WriteStream(vertices, vertexLength);
    i.WriteStream(indices, indexLength);
    return GetMesh(format, v, v.GetLength(), i, i.GetLength(), indexSize);
}

RUDOMesh* RUDOGeometryWriter::GetMesh(RUDOVertexFormat& format, JBStream& vertices, uint64_t vertexLength,
                                      JBStream& indices, uint64_t indexLength, uint32_t indexSize) {
    // The strong pointers keep the buffers alive while they are filled; once the mesh holds them,
    // dropping these references on return does no harm.
    JBStrongPtr<RUDOVertexBuffer> vb(new RUDOVertexBuffer());
    JBStrongPtr<RUDOIndexBuffer> ib(new RUDOIndexBuffer());
    const uint32_t count = WriteBuffers(format, vertices, vertexLength, indices, indexLength, *vb, *ib, indexSize);
    RUDOMesh* mesh = new RUDOMesh();
    mesh->SetVertexBuffer(0, vb, &format);
    mesh->SetIndexBuffer(ib);
    mesh->mPrimType = JGL_PRIM_TRIANGLES;
    mesh->mTotalElements = count;
    JBBox box;
    // The bounds come from the bytes now in the vertex buffer, not from the stream, whose cursor
    // has moved. Without bounds to report, the mesh keeps those it was made with.
    if (format.ComputeBounds(box, vb->GetBuffer(), vb->GetLength())) mesh->SetBounds(box);
    return mesh;
}

uint32_t RUDOGeometryWriter::WriteBuffers(const RUDOVertexFormat& format, JBStream& vertices, uint64_t vertexLength,
                                          JBStream& indices, uint64_t indexLength, RUDOVertexBuffer& vertexBuffer,
                                          RUDOIndexBuffer& indexBuffer, uint32_t indexSize) {
    vertices.SetCursor(0);
    indices.SetCursor(0);

    // The vertices go first because the generated indices and the choice of index size depend on
    // the vertex count, which is taken from the filled buffer.
    vertexBuffer.CopyFromStream(vertices, vertexLength);
    vertexBuffer.ScheduleForGPUUpdate();

    // Source indices are 4 bytes wide whatever indexSize asks for; a remainder of fewer than 4
    // bytes is ignored, so 10 bytes are 2 indices.
    const uint64_t count = indexLength / 4;
    const uint64_t vertexCount = WholeVertices(format, vertexBuffer.GetLength());
    // Narrow indices would silently draw other triangles once a mesh has more
    // than 65,536 vertices: such a buffer takes 4-byte indices.
    uint32_t size = indexSize == 2 ? 2 : 4;
    if (size == 2) {
        if (count == 0) {
            // Generated indices end at vertexCount - 1: 65,536 vertices end at 65,535 and still
            // fit 2 bytes, one more vertex does not.
            if (vertexCount > 0x10000) size = 4;
        } else {
            for (uint64_t i = 0; i < count; ++i) {
                uint32_t value = 0;
                if (indices.ReadBytes(&value, 4).size != 4) value = 0;
                // One index above 65,535 decides the size for the whole buffer, so the scan can
                // stop there.
                if (value > 0xFFFF) {
                    size = 4;
                    break;
                }
            }
            // The scan has moved the cursor; without this rewind the copy below would start behind
            // the indices already read.
            indices.SetCursor(0);
        }
    }
    // The size must be settled before indices are put in, since the buffer stores them in this
    // width and the count returned at the end divides by it.
    indexBuffer.SetIndexSize(size);
    if (count != 0) {
        indexBuffer.CopyFromStream(indices, count * 4, 4);
    } else {
        indexBuffer.Reserve(vertexCount * size);
        for (uint64_t i = 0; i < vertexCount; ++i) indexBuffer.WriteIndex(uint32_t(i));
        indexBuffer.ScheduleForGPUUpdate();
    }
    return uint32_t(indexBuffer.GetLength() / indexBuffer.GetIndexSize());
}

//----------------------------------------------------------------------------
// Generated geometry
//----------------------------------------------------------------------------

void RUDOGeometryWriter::WriteBox(const RUDOVertexFormat& format, JBStream& stream, const Vec3& a, const Vec3& b) {
    const float x0 = a.x, y0 = a.y, z0 = a.z, x1 = b.x, y1 = b.y, z1 = b.z;
    // Each face is two triangles with corners of its own, as a corner shared between faces could
    // not carry three different normals. With a below b on each axis, the corners run
    // counterclockwise seen from outside, in line with the face normal; swapping a and b on a
    // single axis would turn that round.
    const struct {
        float n[3];
        float v[6][3];
    } faces[6] = {
        {{0, 0, -1}, {{x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y0, z0}, {x0, y1, z0}, {x1, y1, z0}}},
        {{0, 0, 1}, {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}},
        {{-1, 0, 0}, {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y0, z0}, {x0, y1, z1}, {x0, y1, z0}}},
        {{1, 0, 0}, {{x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}, {x1, y0, z1}, {x1, y1, z0}, {x1, y1, z1}}},
        {{0, -1, 0}, {{x1, y0, z1}, {x0, y0, z1}, {x0, y0, z0}, {x1, y0, z1}, {x0, y0, z0}, {x1, y0, z0}}},
        {{0, 1, 0}, {{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x0, y1, z0}, {x1, y1, z1}, {x1, y1, z0}}},
    };
    for (const auto& f : faces)
        for (const auto& v : f.v) {
            // Taken anew for each vertex, so the box is appended from the stream's cursor on and
            // the cursor ends just behind the last vertex.
            const uint64_t c = stream.GetCursor();
            format.ClearVertex(stream);
            format.WriteCoord(stream, 0, v[0], v[1], v[2], 1.0f);
            format.WriteNormal(stream, 0, f.n[0], f.n[1], f.n[2]);
            format.SeekVertex(stream, c, 1);
        }
}

//----------------------------------------------------------------------------
// Colour blends
//----------------------------------------------------------------------------

void RUDOGeometryWriter::ApplyColorToVertex(const RUDOVertexFormat& format, JBStream& stream, uint32_t mode,
                                            const JBColorVec& c) {
    // Works on the vertex at the cursor, which the callers place with SeekVertex. The mode first
    // gives the full-strength result r, then the colour's alpha sets how far the vertex moves from
    // v to r: adding 0.25 to 0.5 gives r = 0.75, and an alpha of 0.5 ends at 0.625.
    const JBColorVec v = format.ReadColor(stream, 0);
    JBColorVec r = v;
    auto clamp01 = [](float x) { return x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x; };
    switch (mode) {
        // The colour's alpha is a strength here and is not added to the vertex's alpha, which is
        // merely clamped; multiply and subtract keep it as it is.
        case COLOR_ADD: r.Set(clamp01(v.mR + c.mR), clamp01(v.mG + c.mG), clamp01(v.mB + c.mB), clamp01(v.mA)); break;
        case COLOR_MULTIPLY: r.Set(v.mR * c.mR, v.mG * c.mG, v.mB * c.mB, v.mA); break;
        case COLOR_SUBTRACT:
            r.Set(std::fmax(v.mR - c.mR, 0.0f), std::fmax(v.mG - c.mG, 0.0f), std::fmax(v.mB - c.mB, 0.0f), v.mA);
            break;
        // An unknown mode leaves r equal to v, so the blend gives the vertex its own colour back.
        default: break;
    }
    JBColorVec out;
    // Overwriting skips the blend: the colour's alpha is stored in the vertex instead of acting as
    // a strength.
    if (mode == COLOR_OVERWRITE) out = c;
    else out.Lerp(JBInterpolate::LINEAR, v, r, c.mA);
    format.WriteColor(stream, 0, out.mR, out.mG, out.mB, out.mA);
}

void RUDOGeometryWriter::ApplyColor(const RUDOVertexFormat& format, JBStream& stream, uint64_t length, uint32_t mode,
                                    const JBColorVec& color) {
    // Every vertex is sought from this fixed start, so the reads and writes within one vertex
    // cannot shift the next. At the end the cursor stands behind the last whole vertex, not behind
    // a partial one.
    const uint64_t base = stream.GetCursor(), n = WholeVertices(format, length);
    for (uint64_t i = 0; i < n; ++i) {
        format.SeekVertex(stream, base, i);
        ApplyColorToVertex(format, stream, mode, color);
    }
    format.SeekVertex(stream, base, n);
}

void RUDOGeometryWriter::ApplyColor(const RUDOVertexFormat& format, JBStream& stream, uint64_t length, uint32_t mode,
                                    const RUDORegion& region, float pad, const JBColorVec& color) {
    const uint64_t base = stream.GetCursor(), n = WholeVertices(format, length);
    for (uint64_t i = 0; i < n; ++i) {
        format.SeekVertex(stream, base, i);
        const RUDOVertexValue p = format.ReadCoord(stream, 0);
        // The test uses x and y alone, so the region acts as a column along z. Skipping is
        // harmless to the position, since the next round seeks from base again.
        if (!region.PointInside({p.x, p.y}, pad)) continue;
        ApplyColorToVertex(format, stream, mode, color);
    }
    format.SeekVertex(stream, base, n);
}

bool RUDOGeometryWriter::ApplyLightFromImageFile(const RUDOVertexFormat& format, JBStream& stream, uint64_t length,
                                                 uint32_t mode, const char* path, bool gradient, float near, float far,
                                                 const JBMetaVec3D<float>& start, const JBMetaVec3D<float>& end) {
    RUDOImage image;
    if (!image.Load(path, 0)) return false;
    ApplyLightFromImage(format, stream, length, mode, image, gradient, near, far, start, end);
    return true;
}

// Treats the normal as a direction on a sphere: its angle round the z axis picks the column and
// its angle from +z picks the row. In a 256 x 128 image the normal (0, 1, 0) is a quarter turn
// round and halfway down, so it samples column 64, row 64.
void RUDOGeometryWriter::ApplyLightFromImage(const RUDOVertexFormat& format, JBStream& stream, uint64_t length,
                                             uint32_t mode, const RUDOImage& image, bool gradient, float near,
                                             float far, const Vec3& start, const Vec3& end) {
    const uint64_t base = stream.GetCursor(), n = WholeVertices(format, length);
    const float W = float(image.GetWidth()), H = float(image.GetHeight());
    const Axis axis(start, end);
    constexpr double kPi = 3.14159265358979323846;
    for (uint64_t i = 0; i < n; ++i) {
        format.SeekVertex(stream, base, i);
        float t = 1.0f;
        if (gradient) {
            const RUDOVertexValue p = format.ReadCoord(stream, 0);
            const float u = axis.Distance(p.x, p.y, p.z);
            // The fade is flat outside the axis. With near 1, far 0 and length 10, a distance of
            // 2.5 gives 0.75. An axis of length 0 has distance 0 and takes near, so the division
            // is not reached.
            t = u <= 0.0f ? near : u >= axis.length ? far : near + (far - near) * u / axis.length;
        }
        const RUDOVertexValue nrm = format.ReadNormal(stream, 0);
        // A normal along z has no longitude: it samples column 0.
        const float s = std::sqrt(nrm.x * nrm.x + nrm.y * nrm.y);
        double A = 0.0;
        if (s != 0.0f) {
            const double ax = nrm.x / s, ay = nrm.y / s;
            // The arcsine of |ay| gives an angle in the first quarter, which the signs of ax and
            // ay then mirror into the right one: (-0.6, -0.8) goes from about 53 degrees to 127
            // and then to 233. The cap at 1 guards against rounding, as the arcsine of more than 1
            // is not a number.
            A = std::asin(std::fabs(ay) > 1.0 ? 1.0 : std::fabs(ay));
            if (ax < 0) A = kPi - A;
            if (ay < 0) A = 2 * kPi - A;
        }
        const float x = float(A / (2 * kPi) * W);
        const float d = nrm.z;
        // Normals slightly longer than 1 would leave the domain of the arccosine, so z is capped
        // at both ends first: +1 gives angle 0 and the top row.
        const double G = d <= -1.0f ? kPi : d >= 1.0f ? 0.0 : std::acos(double(d));
        const float y = float(G / kPi * H);
        JBColorVec c = JBColorVec::FromRGBA(SampleBilinear(image, x, y));
        // Fading the alpha weakens the add, multiply and subtract blends; with overwrite the faded
        // alpha is what the vertex stores.
        c.mA *= t;
        ApplyColorToVertex(format, stream, mode, c);
    }
    format.SeekVertex(stream, base, n);
}

void RUDOGeometryWriter::ApplyLinearGradient(const RUDOVertexFormat& format, JBStream& stream, uint64_t length,
                                             uint32_t mode, const Vec3& start, const Vec3& end, const JBColorVec& first,
                                             const JBColorVec& second, bool clampStart, bool clampEnd) {
    const uint64_t base = stream.GetCursor(), n = WholeVertices(format, length);
    const Axis axis(start, end);
    for (uint64_t i = 0; i < n; ++i) {
        format.SeekVertex(stream, base, i);
        const RUDOVertexValue p = format.ReadCoord(stream, 0);
        const float m = axis.Distance(p.x, p.y, p.z);
        JBColorVec c;
        // A set clampStart leaves vertices before the start untouched; otherwise they take the
        // first colour. A vertex exactly at the start takes it in both cases, and so does each one
        // when the axis has no length.
        if (m <= 0.0f) {
            if (clampStart && m < 0.0f) continue;
            c = first;
        } else if (m < axis.length) {
            // Reached only with 0 < m < length, so the division is sound: m = 2.5 on an axis of
            // length 10 is a quarter of the way from first to second.
            c.Lerp(JBInterpolate::LINEAR, first, second, m / axis.length);
        } else {
            // The mirror case of the start: with clampEnd set, vertices beyond the end keep their
            // colour, while one exactly at the end takes the second.
            if (clampEnd && m > axis.length) continue;
            c = second;
        }
        ApplyColorToVertex(format, stream, mode, c);
    }
    format.SeekVertex(stream, base, n);
}

//----------------------------------------------------------------------------
// Coordinate edits
//----------------------------------------------------------------------------

namespace {

// The shared loop of the coordinate edits: `edit` gets the value by reference and changes it in
// place. All four components are written back, so a w that `edit` leaves alone is kept.
template <class F>
void EditCoords(const RUDOVertexFormat& format, JBStream& stream, uint64_t length, F edit) {
    const uint64_t base = stream.GetCursor(), n = WholeVertices(format, length);
    for (uint64_t i = 0; i < n; ++i) {
        format.SeekVertex(stream, base, i);
        RUDOVertexValue p = format.ReadCoord(stream, 0);
        edit(p);
        format.WriteCoord(stream, 0, p.x, p.y, p.z, p.w);
    }
}

}  // namespace

void RUDOGeometryWriter::SnapCoords(const RUDOVertexFormat& format, JBStream& stream, uint64_t length, float x, float y,
                                    float z) {
    // A step of 0 leaves the axis as it is and avoids dividing by zero. Halves round upwards: with
    // step 5, 7 becomes 5, 7.5 becomes 10 and -2.5 becomes 0.
    auto snap = [](float v, float s) { return s != 0.0f ? std::floor(v / s + 0.5f) * s : v; };
    EditCoords(format, stream, length, [&](RUDOVertexValue& p) {
        p.x = snap(p.x, x);
        p.y = snap(p.y, y);
        p.z = snap(p.z, z);
    });
}

void RUDOGeometryWriter::TranslateCoords(const RUDOVertexFormat& format, JBStream& stream, uint64_t length, float x,
                                         float y, float z) {
    EditCoords(format, stream, length, [&](RUDOVertexValue& p) {
        p.x += x;
        p.y += y;
        p.z += z;
    });
}

//----------------------------------------------------------------------------
// Index edits and vertex merging
//----------------------------------------------------------------------------

void RUDOGeometryWriter::OffsetIndices(JBStream& stream, uint64_t length, int32_t offset) {
    for (uint64_t i = 0; i < length / 4; ++i) {
        uint32_t v = 0;
        if (stream.ReadBytes(&v, 4).size != 4) v = 0;
        // Steps back over the index just read so that the write replaces it and leaves the cursor
        // at the next one.
        stream.Seek(-4, JB_SEEK_CUR);
        // Unsigned addition wraps modulo 2^32, which makes negative offsets work: 5 plus
        // uint32_t(-2) is 3.
        const uint32_t out = v + uint32_t(offset);
        stream.WriteBytes(&out, 4);
    }
}

// Takes the vertices A B A C to A B C with remap {0, 1, 0, 2}, so an index 3 becomes 2. Of
// vertices that compare equal the first is kept, with its own bytes. Index 0 means the vertex at
// the vertex stream's cursor, not at the stream's start.
void RUDOGeometryWriter::PruneVertices(const RUDOVertexFormat& format, JBStream& vertices, JBStream& indices) {
    const uint32_t size = format.mVertexSize;
    if (size == 0) return;
    const uint64_t start = vertices.GetCursor(), total = vertices.GetLength();
    const uint64_t n = total > start ? (total - start) / size : 0;
    if (n == 0) return;
    std::vector<uint8_t> bytes(size_t(n * size));
    vertices.ReadBytes(bytes.data(), bytes.size());
    // Kept vertices are compacted towards the front of `bytes` as they are
    // found; the map orders their new indices by the format's comparison.
    auto at = [&](uint32_t k) { return bytes.data() + size_t(k) * size; };
    // Holds the vertex being looked up. The map's keys are slot numbers in `bytes`, and the key
    // ~0u stands for this probe, so a vertex can be searched for before it has a slot.
    std::vector<uint8_t> probe(size);
    auto less = [&](uint32_t a, uint32_t b) {
        const uint8_t* pa = a == ~0u ? probe.data() : at(a);
        const uint8_t* pb = b == ~0u ? probe.data() : at(b);
        return format.CompareVertices(pa, pb, 1e-5f, 1e-5f) < 0;
    };
    std::map<uint32_t, uint32_t, decltype(less)> unique(less);
    std::vector<uint32_t> remap(static_cast<size_t>(n));
    uint32_t k = 0;
    for (uint64_t i = 0; i < n; ++i) {
        std::memcpy(probe.data(), at(uint32_t(i)), size);
        auto it = unique.find(~0u);
        if (it != unique.end()) {
            remap[i] = it->second;
            continue;
        }
        // k never exceeds i, so this overwrites only slots that have already been read; when the
        // two are equal the vertex is already in place.
        if (k != i) std::memcpy(at(k), probe.data(), size);
        // The slot must be filled before the key goes in, because the comparison reads the vertex
        // bytes through the key. Kept slots are not written again, so the order of the map stays
        // valid.
        unique.emplace(k, k);
        remap[i] = k++;
    }
    vertices.SetCursor(start);
    vertices.WriteBytes(bytes.data(), uint64_t(k) * size);
    // Without a single whole index the vertices were drawn in sequence, so remap itself is the
    // index list: one entry for each old vertex, pointing at the one that was kept.
    if (indices.GetLength() < 4) {
        indices.WriteBytes(remap.data(), remap.size() * 4);
    } else {
        const uint64_t from = indices.GetCursor(), end = indices.GetLength();
        for (uint64_t p = from; p + 4 <= end; p += 4) {
            uint32_t v = 0;
            if (indices.ReadBytes(&v, 4).size != 4) v = 0;
            indices.Seek(-4, JB_SEEK_CUR);
            const uint32_t out = v < n ? remap[v] : v;
            indices.WriteBytes(&out, 4);
        }
    }
    // The kept vertices have been written over the front of the span, so the stream is cut behind
    // them; the old vertices left there and a partial one at the end go with the cut.
    if (k < n) {
        vertices.SetLength(start + uint64_t(k) * size);
        vertices.Compact();
    }
}
