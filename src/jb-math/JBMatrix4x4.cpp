#include "jb-math/JBMatrix4x4.h"

#include "jb-math/JBQuad.h"

#include <cstdint>
#include <cstring>

void JBMatrix4x4::Ident() {
    for (int i = 0; i < 16; ++i) m[i] = 0.0f;
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void JBMatrix4x4::Init(const JBMetaAffine3D<float>& a) {
    for (int c = 0; c < 4; ++c) {
        m[c * 4 + 0] = a.m[c * 3 + 0];
        m[c * 4 + 1] = a.m[c * 3 + 1];
        m[c * 4 + 2] = a.m[c * 3 + 2];
        m[c * 4 + 3] = 0.0f;
    }
    m[15] = 1.0f;
}

void JBMatrix4x4::Multiply(JBMatrix4x4& out, const JBMatrix4x4& a, const JBMatrix4x4& b) {
    float r[16];
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            r[c * 4 + row] = a.m[c * 4 + 0] * b.m[0 * 4 + row] + a.m[c * 4 + 1] * b.m[1 * 4 + row] +
                             a.m[c * 4 + 2] * b.m[2 * 4 + row] + a.m[c * 4 + 3] * b.m[3 * 4 + row];
    for (int i = 0; i < 16; ++i) out.m[i] = r[i];
}

void JBMatrix4x4::Append(const JBMatrix4x4& mat) { Multiply(*this, *this, mat); }

void JBMatrix4x4::Prepend(const JBMatrix4x4& mat) { Multiply(*this, mat, *this); }

namespace {

// The twelve 2x2 sub-determinants of the column pairs (0,1) and (2,3). With
// x(i, j) = m[i*4 + j] (column i, row j) the classic row-pair expansion runs
// on the transpose, whose inverse is the transpose of the inverse, so the
// result lands in place without a final transpose.
struct SubDets {
    float s[6], c[6];
    explicit SubDets(const float* m) {
        auto x = [m](int i, int j) { return m[i * 4 + j]; };
        s[0] = x(0, 0) * x(1, 1) - x(1, 0) * x(0, 1);
        s[1] = x(0, 0) * x(1, 2) - x(1, 0) * x(0, 2);
        s[2] = x(0, 0) * x(1, 3) - x(1, 0) * x(0, 3);
        s[3] = x(0, 1) * x(1, 2) - x(1, 1) * x(0, 2);
        s[4] = x(0, 1) * x(1, 3) - x(1, 1) * x(0, 3);
        s[5] = x(0, 2) * x(1, 3) - x(1, 2) * x(0, 3);
        c[5] = x(2, 2) * x(3, 3) - x(3, 2) * x(2, 3);
        c[4] = x(2, 1) * x(3, 3) - x(3, 1) * x(2, 3);
        c[3] = x(2, 1) * x(3, 2) - x(3, 1) * x(2, 2);
        c[2] = x(2, 0) * x(3, 3) - x(3, 0) * x(2, 3);
        c[1] = x(2, 0) * x(3, 2) - x(3, 0) * x(2, 2);
        c[0] = x(2, 0) * x(3, 1) - x(3, 0) * x(2, 1);
    }
    float Det() const { return s[0] * c[5] - s[1] * c[4] + s[2] * c[3] + s[3] * c[2] - s[4] * c[1] + s[5] * c[0]; }
};

}  // namespace

float JBMatrix4x4::Determinant() const { return SubDets(m).Det(); }

bool JBMatrix4x4::Inverse(JBMatrix4x4& out, const JBMatrix4x4& src) {
    SubDets d(src.m);
    float det = d.Det();
    if (det == 0.0f) {
        out = src;
        return false;
    }
    const float* m = src.m;
    auto x = [m](int i, int j) { return m[i * 4 + j]; };
    const float* s = d.s;
    const float* c = d.c;
    float r[16];
    r[0] = x(1, 1) * c[5] - x(1, 2) * c[4] + x(1, 3) * c[3];
    r[1] = -x(0, 1) * c[5] + x(0, 2) * c[4] - x(0, 3) * c[3];
    r[2] = x(3, 1) * s[5] - x(3, 2) * s[4] + x(3, 3) * s[3];
    r[3] = -x(2, 1) * s[5] + x(2, 2) * s[4] - x(2, 3) * s[3];
    r[4] = -x(1, 0) * c[5] + x(1, 2) * c[2] - x(1, 3) * c[1];
    r[5] = x(0, 0) * c[5] - x(0, 2) * c[2] + x(0, 3) * c[1];
    r[6] = -x(3, 0) * s[5] + x(3, 2) * s[2] - x(3, 3) * s[1];
    r[7] = x(2, 0) * s[5] - x(2, 2) * s[2] + x(2, 3) * s[1];
    r[8] = x(1, 0) * c[4] - x(1, 1) * c[2] + x(1, 3) * c[0];
    r[9] = -x(0, 0) * c[4] + x(0, 1) * c[2] - x(0, 3) * c[0];
    r[10] = x(3, 0) * s[4] - x(3, 1) * s[2] + x(3, 3) * s[0];
    r[11] = -x(2, 0) * s[4] + x(2, 1) * s[2] - x(2, 3) * s[0];
    r[12] = -x(1, 0) * c[3] + x(1, 1) * c[1] - x(1, 2) * c[0];
    r[13] = x(0, 0) * c[3] - x(0, 1) * c[1] + x(0, 2) * c[0];
    r[14] = -x(3, 0) * s[3] + x(3, 1) * s[1] - x(3, 2) * s[0];
    r[15] = x(2, 0) * s[3] - x(2, 1) * s[1] + x(2, 2) * s[0];
    float inv = 1.0f / det;
    for (int i = 0; i < 16; ++i) out.m[i] = r[i] * inv;
    return true;
}

bool JBMatrix4x4::InvertInPlace() {
    JBMatrix4x4 copy = *this;
    return Inverse(*this, copy);
}

void JBMatrix4x4::Transform(float v[4]) const {
    float r[4];
    for (int row = 0; row < 4; ++row)
        r[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * v[3];
    for (int i = 0; i < 4; ++i) v[i] = r[i];
}

void JBMatrix4x4::Transform(JBMetaVec3D<float>& p) const {
    float nx = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    float ny = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    float nz = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    p.x = nx;
    p.y = ny;
    p.z = nz;
}

void JBMatrix4x4::Transform(JBMetaVec2D<float>& p) const {
    float nx = m[0] * p.x + m[4] * p.y + m[12];
    float ny = m[1] * p.x + m[5] * p.y + m[13];
    p.x = nx;
    p.y = ny;
}

void JBMatrix4x4::TransformQuad(JBQuad& q) const {
    for (int i = 0; i < 4; ++i) Transform(q.mV[i]);
}

bool JBMatrix4x4::IsIdentity() const {
    // The drawing code asks this of two matrices per item, and the identity,
    // the common answer for texture transforms, was the dearest case of an
    // element-by-element loop. So the elements are compared as bits, all of
    // them, with no early exit, which the compiler turns into a few vector
    // instructions. The answer is the float compare's: the one float equal
    // to 1 has the bits of 1, and the floats equal to 0 are +0 and -0, whose
    // bits differ only in the sign (so a NaN is never part of an identity).
    static constexpr uint32_t kOne = 0x3f800000u;
    static constexpr uint32_t kBits[16] = {kOne, 0, 0, 0, 0, kOne, 0, 0, 0, 0, kOne, 0, 0, 0, 0, kOne};
    static constexpr uint32_t kMask[16] = {~0u,         0x7fffffffu, 0x7fffffffu, 0x7fffffffu, 0x7fffffffu, ~0u,
                                           0x7fffffffu, 0x7fffffffu, 0x7fffffffu, 0x7fffffffu, ~0u,         0x7fffffffu,
                                           0x7fffffffu, 0x7fffffffu, 0x7fffffffu, ~0u};
    uint32_t bits[16];
    std::memcpy(bits, m, sizeof(bits));
    uint32_t differ = 0;
    for (int i = 0; i < 16; ++i) differ |= (bits[i] ^ kBits[i]) & kMask[i];
    return differ == 0;
}

void JBMatrix4x4::Translate(float x, float y, float z) {
    Ident();
    m[12] = x;
    m[13] = y;
    m[14] = z;
}

void JBMatrix4x4::Scale(float x, float y, float z) {
    Ident();
    m[0] = x;
    m[5] = y;
    m[10] = z;
}

void JBMatrix4x4::RotateZ(float cosine, float sine) {
    Ident();
    m[0] = cosine;
    m[1] = sine;
    m[4] = -sine;
    m[5] = cosine;
}

JBMatrix4x4 JBMatrix4x4::Translation(float x, float y, float z) {
    JBMatrix4x4 out;
    out.Translate(x, y, z);
    return out;
}

JBMatrix4x4 JBMatrix4x4::Scaling(float x, float y, float z) {
    JBMatrix4x4 out;
    out.Scale(x, y, z);
    return out;
}

JBMatrix4x4 JBMatrix4x4::RotationZ(float cosine, float sine) {
    JBMatrix4x4 out;
    out.RotateZ(cosine, sine);
    return out;
}

JBMatrix4x4 JBMatrix4x4::Then(const JBMatrix4x4& a, const JBMatrix4x4& b) {
    JBMatrix4x4 out;
    Multiply(out, a, b);
    return out;
}
