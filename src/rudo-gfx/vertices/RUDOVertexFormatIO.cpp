// Reading, writing, bounding, comparing and printing single vertices laid
// out by a vertex format. These run once per vertex and attribute while
// geometry is built, so they allocate nothing: values go through a local
// buffer of at most four components.
//
// Sections: packing; attribute reads and writes; whole vertices; bounds;
// comparison; printing.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "jb-gfx/JBGfx.h"
#include "jb-math/JBBox.h"
#include "jb-math/JBColorVec.h"
#include "jb-stream/JBByteStream.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"

namespace {

constexpr uint32_t kVertexMaxComponents = 4;
// Four components of the widest type, a 4-byte float, make 16 bytes. Local buffers of this size
// rely on VertexComponents capping the count.
constexpr uint32_t kVertexMaxBytes = 16;

// Scale between a stored integer and its normalized value: PackAttribute multiplies by it and
// UnpackAttribute divides, so both must take it from here. Floats and attributes that are not
// normalized get 1.
float VertexNormFactor(const RUDOVertexAttribute& a) {
    if (!a.mNormalized) return 1.0f;
    switch (a.mType) {
        case JGL_TYPE_BYTE: return 127.0f;
        case JGL_TYPE_UNSIGNED_BYTE: return 255.0f;
        case JGL_TYPE_SHORT: return 32767.0f;
        case JGL_TYPE_UNSIGNED_SHORT: return 65535.0f;
        default: return 1.0f;
    }
}

// Truncation toward zero, the low bits kept by the caller's narrowing; a
// value beyond any integer (or NaN) must not reach an undefined cast.
int64_t VertexTruncate(float v) {
    if (!(v == v)) return 0;
    const double d = static_cast<double>(v);
    // The limit lies just below 2^63, about 9.223e18, so the cast below stays in range. Infinity
    // ends here too and narrows to all one bits, while the negative limit narrows to 0.
    if (d >= 9.2e18) return INT64_MAX;
    if (d <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(d);
}

uint32_t VertexComponents(const RUDOVertexAttribute& a) {
    return a.mSize < kVertexMaxComponents ? a.mSize : kVertexMaxComponents;
}

// Reads `size` bytes at cursor + offset into `out` and seeks back; the
// components the stream ends inside of read as zero.
void VertexReadAt(JBStream& stream, uint32_t offset, uint32_t size, uint32_t width, uint8_t* out) {
    const uint64_t c = stream.GetCursor();
    uint64_t got = 0;
    // A failed seek leaves `got` at 0, so the whole output is zeroed below.
    if (stream.SetCursor(c + offset) == 0) got = stream.ReadBytes(out, size).size;
    // Keeps `size - whole` from wrapping around in the memset.
    if (got > size) got = size;
    // Rounds down to whole components: of 12 bytes of floats with 10 read, `whole` is 8 and the
    // third float becomes zero instead of keeping half its bytes.
    const uint64_t whole = width ? got / width * width : 0;
    std::memset(out + whole, 0, size - whole);
    stream.SetCursor(c);
}

}  // namespace

// ---------------------------------------------------------------------------
// Packing

uint32_t RUDOVertexFormat::PackAttribute(const RUDOVertexAttribute& a, const RUDOVertexValue& v, uint8_t* out) {
    const uint32_t width = TypeWidth(a.mType);
    // A type without a width packs nothing; WriteAttribute takes the 0 as a sign to leave the
    // stream alone.
    if (width == 0) return 0;
    const uint32_t n = VertexComponents(a);
    const float values[4] = {v.x, v.y, v.z, v.w};
    const float f = VertexNormFactor(a);
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t* p = out + i * width;
        if (a.mType == JGL_TYPE_FLOAT) {
            std::memcpy(p, &values[i], 4);
            continue;
        }
        // Fractions are cut, not rounded: 0.5 in a normalized unsigned byte is 127.5, stored as
        // 127, and reads back as about 0.498.
        const int64_t t = VertexTruncate(values[i] * f);
        if (width == 1) {
            // One unsigned cast serves both signs, since only the low bits are kept: -3 becomes
            // 0xFD, which UnpackAttribute reads as -3 through int8_t.
            const uint8_t b = static_cast<uint8_t>(t);
            *p = b;
        } else {
            const uint16_t s = static_cast<uint16_t>(t);
            std::memcpy(p, &s, 2);
        }
    }
    return n * width;
}

RUDOVertexValue RUDOVertexFormat::UnpackAttribute(const RUDOVertexAttribute& a, const uint8_t* in, float y, float z,
                                                  float w) {
    RUDOVertexValue v;
    const uint32_t width = TypeWidth(a.mType);
    if (width == 0) return v;
    const float f = VertexNormFactor(a);
    // Components the attribute does not store keep the caller's defaults: two floats read with
    // defaults 0, 0, 1 give (x, y, 0, 1).
    float values[4] = {0.0f, y, z, w};
    const uint32_t n = VertexComponents(a);
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* p = in + i * width;
        float c = 0.0f;
        switch (a.mType) {
            case JGL_TYPE_BYTE: c = static_cast<float>(static_cast<int8_t>(*p)); break;
            case JGL_TYPE_UNSIGNED_BYTE: c = static_cast<float>(*p); break;
            case JGL_TYPE_SHORT: {
                int16_t s;
                std::memcpy(&s, p, 2);
                c = static_cast<float>(s);
                break;
            }
            case JGL_TYPE_UNSIGNED_SHORT: {
                uint16_t s;
                std::memcpy(&s, p, 2);
                c = static_cast<float>(s);
                break;
            }
            default: std::memcpy(&c, p, 4); break;
        }
        values[i] = c / f;
    }
    v.x = values[0];
    v.y = values[1];
    v.z = values[2];
    v.w = values[3];
    return v;
}

// ---------------------------------------------------------------------------
// Attribute reads and writes

RUDOVertexValue RUDOVertexFormat::ReadAttribute(JBStream& stream, uint32_t attribute, float y, float z, float w) const {
    // A number past the end is not an error: the caller gets x = 0 and its own defaults.
    // ReadAttributeByUse counts on this.
    if (attribute >= mTotalAttributes) {
        RUDOVertexValue v;
        v.y = y;
        v.z = z;
        v.w = w;
        return v;
    }
    const RUDOVertexAttribute& a = mAttributes[attribute];
    uint8_t bytes[kVertexMaxBytes];
    const uint32_t size = VertexComponents(a) * TypeWidth(a.mType);
    VertexReadAt(stream, a.mOffset, size, TypeWidth(a.mType), bytes);
    return UnpackAttribute(a, bytes, y, z, w);
}

RUDOVertexValue RUDOVertexFormat::ReadAttributeByUse(JBStream& stream, uint32_t use, uint32_t n, float y, float z,
                                                     float w) const {
    // When the use or its n-th attribute is absent, mTotalAttributes serves as a number sure to be
    // out of range, so ReadAttribute answers with the defaults.
    const uint32_t attribute = use < TOTAL_ATTRIBUTE_USES && n < mAttributeUseTable[use].size()
                                   ? mAttributeUseTable[use][n]
                                   : mTotalAttributes;
    return ReadAttribute(stream, attribute, y, z, w);
}

JBColorVec RUDOVertexFormat::ReadColor(JBStream& stream, uint32_t n) const {
    // Alpha defaults to 1, so a three-component colour reads as opaque and a missing one as opaque
    // black.
    const RUDOVertexValue v = ReadAttributeByUse(stream, ATTRIBUTE_COLOR, n, 0.0f, 0.0f, 1.0f);
    JBColorVec c;
    c.Set(v.x, v.y, v.z, v.w);
    return c;
}

RUDOVertexValue RUDOVertexFormat::ReadCoord(JBStream& stream, uint32_t n) const {
    return ReadAttributeByUse(stream, ATTRIBUTE_COORD, n, 0.0f, 0.0f, 1.0f);
}

RUDOVertexValue RUDOVertexFormat::ReadNormal(JBStream& stream, uint32_t n) const {
    RUDOVertexValue v = ReadAttributeByUse(stream, ATTRIBUTE_NORMAL, n, 0.0f, 0.0f, 0.0f);
    // Clears a stored fourth component, so a normal comes back with w = 0 in any format.
    v.w = 0.0f;
    return v;
}

void RUDOVertexFormat::WriteAttribute(JBStream& stream, uint32_t attribute, float x, float y, float z, float w) const {
    if (attribute >= mTotalAttributes) return;
    const RUDOVertexAttribute& a = mAttributes[attribute];
    RUDOVertexValue v;
    v.x = x;
    v.y = y;
    v.z = z;
    v.w = w;
    uint8_t bytes[kVertexMaxBytes];
    // Packed before the stream is touched, so an unknown type returns without moving the cursor.
    // Values beyond the declared size are dropped, such as z and w for a two-component attribute.
    const uint32_t size = PackAttribute(a, v, bytes);
    if (size == 0) return;
    const uint64_t c = stream.GetCursor();
    stream.SetCursor(c + a.mOffset);
    stream.WriteBytes(bytes, size);
    stream.SetCursor(c);
}

void RUDOVertexFormat::WriteColor(JBStream& stream, uint32_t n, uint32_t rgba) const {
    const JBColorVec c = JBColorVec::FromRGBA(rgba);
    WriteColor(stream, n, c.mR, c.mG, c.mB, c.mA);
}

void RUDOVertexFormat::WriteColor(JBStream& stream, uint32_t n, float r, float g, float b, float a) const {
    // Checked before the table is indexed; without an n-th colour nothing is written. WriteCoord
    // and WriteNormal follow the same rule.
    if (GetAttributeByUse(ATTRIBUTE_COLOR, n))
        WriteAttribute(stream, mAttributeUseTable[ATTRIBUTE_COLOR][n], r, g, b, a);
}

void RUDOVertexFormat::WriteCoord(JBStream& stream, uint32_t n, float x, float y, float z, float w) const {
    if (GetAttributeByUse(ATTRIBUTE_COORD, n))
        WriteAttribute(stream, mAttributeUseTable[ATTRIBUTE_COORD][n], x, y, z, w);
}

void RUDOVertexFormat::WriteNormal(JBStream& stream, uint32_t n, float x, float y, float z) const {
    if (GetAttributeByUse(ATTRIBUTE_NORMAL, n))
        WriteAttribute(stream, mAttributeUseTable[ATTRIBUTE_NORMAL][n], x, y, z, 0.0f);
}

// ---------------------------------------------------------------------------
// Whole vertices

void RUDOVertexFormat::ClearVertex(JBStream& stream) const {
    static const uint8_t zeros[64] = {};
    const uint64_t c = stream.GetCursor();
    // Written in blocks of up to 64 bytes, so no buffer of vertex size is needed: a 100-byte
    // vertex takes 64 and then 36.
    for (uint32_t left = mVertexSize; left > 0;) {
        const uint32_t n = left < sizeof zeros ? left : static_cast<uint32_t>(sizeof zeros);
        stream.WriteBytes(zeros, n);
        left -= n;
    }
    stream.SetCursor(c);
}

uint64_t RUDOVertexFormat::SeekVertex(JBStream& stream, uint64_t base, uint64_t vertex) const {
    stream.SetCursor(base + vertex * mVertexSize);
    // Asks the stream where it stands instead of returning the computed offset. With base 16 and
    // 12-byte vertices, vertex 3 is sought at 52.
    return stream.GetCursor();
}

// ---------------------------------------------------------------------------
// Bounds

bool RUDOVertexFormat::ComputeBounds(JBBox& box, JBStream& stream, uint64_t length) const {
    if (mVertexSize == 0) return false;
    // A partial vertex at the end is left out: 50 bytes of 12-byte vertices count as 4.
    const uint64_t n = length / mVertexSize;
    const std::vector<uint32_t>& coords = mAttributeUseTable[ATTRIBUTE_COORD];
    if (n == 0 || coords.empty()) return false;
    const uint64_t c = stream.GetCursor();
    // The box starts from a real point; starting from the origin would pull (0, 0, 0) into the
    // bounds of a mesh that lies elsewhere.
    const RUDOVertexValue first = ReadAttribute(stream, coords[0], 0.0f, 0.0f, 1.0f);
    JBBox bounds;
    JBMetaVec3D<float> p;
    p.Init(first.x, first.y, first.z);
    bounds.Init(p);
    bounds.Inflate(1e-7f);
    for (uint64_t i = 0; i < n; ++i) {
        stream.SetCursor(c + i * mVertexSize);
        for (uint32_t attribute : coords) {
            const RUDOVertexValue v = ReadAttribute(stream, attribute, 0.0f, 0.0f, 1.0f);
            p.Init(v.x, v.y, v.z);
            bounds.Grow(p);
        }
    }
    // Unlike the single-vertex routines, this leaves the cursor behind the last whole vertex.
    stream.SetCursor(c + n * mVertexSize);
    box = bounds;
    return true;
}

bool RUDOVertexFormat::ComputeBounds(JBBox& box, const void* vertices, uint64_t length) const {
    JBByteStream stream(vertices, length, length);
    return ComputeBounds(box, stream, length);
}

// ---------------------------------------------------------------------------
// Comparison

int RUDOVertexFormat::CompareVertices(const void* a, const void* b, float tolerance, float normalTolerance) const {
    // Goes through the attributes in declaration order and lets the first difference decide. Both
    // pointers must reach a full vertex, as the bytes are read without a length.
    const uint8_t* pa = static_cast<const uint8_t*>(a);
    const uint8_t* pb = static_cast<const uint8_t*>(b);
    // With tolerance 0.1, 1.0 and 1.05 are equal; with 0.01 the result is -1. A NaN on either side
    // fails the test and counts as equal.
    auto order = [](float x, float y, float t) { return std::fabs(x - y) > t ? (x < y ? -1 : 1) : 0; };
    for (uint32_t i = 0; i < mTotalAttributes; ++i) {
        const RUDOVertexAttribute& at = mAttributes[i];
        const RUDOVertexValue va = UnpackAttribute(at, pa + at.mOffset, 0.0f, 0.0f, 1.0f);
        const RUDOVertexValue vb = UnpackAttribute(at, pb + at.mOffset, 0.0f, 0.0f, 1.0f);
        // Integer components outside normals must match exactly.
        const float t = at.mType == JGL_TYPE_FLOAT ? tolerance : 0.0f;
        int d = 0;
        if (at.mUse == ATTRIBUTE_NORMAL) {
            const float dot = va.x * vb.x + va.y * vb.y + va.z * vb.z;
            if (dot < 1.0f - normalTolerance) {
                // The dot product tells that the normals differ but not which comes first, so the
                // first unequal component gives the sign: (1, 0, 0) against (0, 1, 0) gives 1. Two
                // zero normals have dot 0 but no unequal component and stay equal.
                if (va.x != vb.x) {
                    d = va.x < vb.x ? -1 : 1;
                } else if (va.y != vb.y) {
                    d = va.y < vb.y ? -1 : 1;
                } else if (va.z != vb.z) {
                    d = va.z < vb.z ? -1 : 1;
                }
            }
        } else {
            d = order(va.x, vb.x, t);
            if (!d) d = order(va.y, vb.y, t);
            if (!d) d = order(va.z, vb.z, t);
        }
        if (!d) d = order(va.w, vb.w, t);
        if (d) return d;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Printing

void RUDOVertexFormat::PrintVertices(JBStream& stream, uint64_t length) const {
    if (mVertexSize == 0) return;
    const uint64_t n = length / mVertexSize;
    // Reads straight through the stream without using mOffset, so it depends on attributes being
    // packed without gaps in declaration order. The cursor is not put back.
    for (uint64_t i = 0; i < n; ++i) {
        std::printf("vertex %d:\n", static_cast<int>(i));
        for (uint32_t j = 0; j < mTotalAttributes; ++j) {
            const RUDOVertexAttribute& a = mAttributes[j];
            std::printf("  %d: ", static_cast<int>(j));
            // Not capped at four like the other routines: every declared component must be
            // consumed for the next attribute to start at its own bytes.
            for (uint32_t k = 0; k < a.mSize; ++k) {
                if (k > 0) std::printf(", ");
                // Cleared for each component, so one past the end of the stream prints as 0 and
                // not as the previous value.
                uint8_t bytes[4] = {};
                const uint32_t width = TypeWidth(a.mType);
                if (width == 0) continue;
                stream.ReadBytes(bytes, width);
                switch (a.mType) {
                    case JGL_TYPE_BYTE: std::printf("%d", static_cast<int>(static_cast<int8_t>(bytes[0]))); break;
                    case JGL_TYPE_UNSIGNED_BYTE: std::printf("%d", static_cast<int>(bytes[0])); break;
                    case JGL_TYPE_SHORT: {
                        int16_t s;
                        std::memcpy(&s, bytes, 2);
                        std::printf("%d", static_cast<int>(s));
                        break;
                    }
                    case JGL_TYPE_UNSIGNED_SHORT: {
                        uint16_t s;
                        std::memcpy(&s, bytes, 2);
                        std::printf("%d", static_cast<int>(s));
                        break;
                    }
                    default: {
                        float f;
                        std::memcpy(&f, bytes, 4);
                        std::printf("%f", static_cast<double>(f));
                        break;
                    }
                }
            }
            std::printf("\n");
        }
    }
}
