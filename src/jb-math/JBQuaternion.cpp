/*
 * Converts rotations between Euler angles in degrees, column-major matrices and w, x, y, z
 * quaternions, and blends two quaternions. Both matrix readers copy into a row-indexed 3x3 and
 * share FromRows, which ends by normalising. The affine and 4x4 writers both take their rotation
 * from ToMatrix3x3. ToEuler and the matrix writers use the elements as they stand and so expect
 * unit length, while Slerp divides by the lengths of its keys itself.
 */
#include "jb-math/JBQuaternion.h"

#include <cmath>

#include "jb-math/JBFloat.h"

void JBQuaternion::FromEuler(float a, float b, float c) {
    // A quaternion holds the cosine and sine of half the turn. With a = 90 and b = c = 0, ha is 45
    // degrees and the result is about (0.7071, 0, 0.7071, 0), a turn about y.
    float ha = a * JBFloat::kDegToRad * 0.5f;
    float hb = b * JBFloat::kDegToRad * 0.5f;
    float hc = c * JBFloat::kDegToRad * 0.5f;
    float ca = JBFloat::Cos(ha), sa = JBFloat::Sin(ha);
    float cb = JBFloat::Cos(hb), sb = JBFloat::Sin(hb);
    float cc = JBFloat::Cos(hc), sc = JBFloat::Sin(hc);
    e[0] = ca * cb * cc - sa * sb * sc;
    e[1] = sa * sb * cc + ca * cb * sc;
    e[2] = sa * cb * cc + ca * sb * sc;
    e[3] = ca * sb * cc - sa * cb * sc;
}

namespace {
// Turns rounding noise into +0, which keeps atan2f from flipping sign at the half turn: a
// numerator of -1e-8 over a denominator of -1 would give -180 degrees, and +0 gives 180.
inline float SnapSmall(float v) { return (v > -1e-5f && v < 1e-5f) ? 0.0f : v; }
}  // namespace

void JBQuaternion::ToEuler(float& a, float& b, float& c) const {
    float w = e[0], x = e[1], y = e[2], z = e[3];
    float num1 = SnapSmall(2.0f * (w * y - z * x));
    float den1 = SnapSmall(1.0f - 2.0f * (y * y + z * z));
    float num3 = SnapSmall(2.0f * (w * x - z * y));
    float den3 = SnapSmall(1.0f - 2.0f * (x * x + z * z));
    // The sine of the second angle. Rounding can push it just past 1, where asinf returns NaN,
    // hence the clamp on both sides.
    float s = 2.0f * (w * z + x * y);
    if (s < -1.0f) s = -1.0f;
    if (s > 1.0f) s = 1.0f;
    a = (float)(atan2f(num1, den1) * JBFloat::kRadToDeg);
    b = (float)(asinf(s) * JBFloat::kRadToDeg);
    c = (float)(atan2f(num3, den3) * JBFloat::kRadToDeg);
}

namespace {

// R(i, j) is row i, column j of a column-major 3x3.
void FromRows(JBQuaternion& q, const float R[3][3]) {
    // For a rotation matrix T equals 4 * w * w, so s below is 4 * |w|. R[2][1] - R[1][2] is 4 * w
    // * x, and dividing by s leaves x. The identity gives T = 4, s = 4, w = 1.
    float T = R[0][0] + R[1][1] + R[2][2] + 1.0f;
    float w, x, y, z;
    if (T > 1.001f) {
        float s = 2.0f * sqrtf(T);
        w = s / 4.0f;
        x = (R[2][1] - R[1][2]) / s;
        y = (R[0][2] - R[2][0]) / s;
        z = (R[1][0] - R[0][1]) / s;
    } else if (R[1][1] < R[0][0] && R[2][2] < R[0][0]) {
        // Here w is at most about one half and may be 0, so the division uses the element with the
        // largest diagonal entry instead. A half turn about x has the diagonal 1, -1, -1: T = 0, s
        // = 4, x = 1 and w = 0.
        float s = (float)(2.0 * std::sqrt((double)(1.0f + R[0][0] - R[1][1] - R[2][2])));
        x = s / 4.0f;
        w = (R[2][1] - R[1][2]) / s;
        y = (R[1][0] + R[0][1]) / s;
        z = (R[0][2] + R[2][0]) / s;
    } else if (R[1][1] > R[2][2]) {
        // If R[0][0] and R[1][1] tie above R[2][2], the strict test before this one fails and the
        // case lands here, where y is as large as x.
        float s = (float)(2.0 * std::sqrt((double)(1.0f + R[1][1] - R[0][0] - R[2][2])));
        y = s / 4.0f;
        w = (R[0][2] - R[2][0]) / s;
        x = (R[1][0] + R[0][1]) / s;
        z = (R[2][1] + R[1][2]) / s;
    } else {
        float s = (float)(2.0 * std::sqrt((double)(1.0f + R[2][2] - R[0][0] - R[1][1])));
        z = s / 4.0f;
        w = (R[1][0] - R[0][1]) / s;
        x = (R[0][2] + R[2][0]) / s;
        y = (R[2][1] + R[1][2]) / s;
    }
    q.Set(w, x, y, z);
    q.Normalize();
}

}  // namespace

void JBQuaternion::FromMatrix3x3(const JBMatrix3x3& m) {
    float R[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) R[r][c] = m.m[c * 3 + r];
    FromRows(*this, R);
}

// The stride of 4 steps over the bottom row, and c stops before the translation column.
void JBQuaternion::FromMatrix4x4(const JBMatrix4x4& m) {
    float R[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) R[r][c] = m.m[c * 4 + r];
    FromRows(*this, R);
}

void JBQuaternion::ToMatrix3x3(JBMatrix3x3& m) const {
    float w = e[0], x = e[1], y = e[2], z = e[3];
    // This form holds only at unit length: x = 2 with the rest 0 would give m[4] = -7 instead of
    // -1.
    m.m[0] = 1.0f - 2.0f * (y * y + z * z);
    m.m[1] = 2.0f * (x * y + w * z);
    m.m[2] = 2.0f * (x * z - w * y);
    m.m[3] = 2.0f * (x * y - w * z);
    m.m[4] = 1.0f - 2.0f * (x * x + z * z);
    m.m[5] = 2.0f * (y * z + w * x);
    m.m[6] = 2.0f * (x * z + w * y);
    m.m[7] = 2.0f * (y * z - w * x);
    m.m[8] = 1.0f - 2.0f * (x * x + y * y);
}

void JBQuaternion::ToAffine3D(JBMetaAffine3D<float>& a) const {
    JBMatrix3x3 r;
    ToMatrix3x3(r);
    for (int i = 0; i < 9; ++i) a.m[i] = r.m[i];
    a.m[9] = a.m[10] = a.m[11] = 0.0f;
}

void JBQuaternion::ToMatrix4x4(JBMatrix4x4& m) const {
    JBMatrix3x3 r;
    ToMatrix3x3(r);
    for (int c = 0; c < 3; ++c) {
        for (int row = 0; row < 3; ++row) m.m[c * 4 + row] = r.m[c * 3 + row];
        m.m[c * 4 + 3] = 0.0f;
    }
    m.m[12] = m.m[13] = m.m[14] = 0.0f;
    m.m[15] = 1.0f;
}

// A length of 0 would divide 0 by 0, so the caller must hold a non-zero quaternion.
float JBQuaternion::Normalize() {
    float len = sqrtf(e[0] * e[0] + e[1] * e[1] + e[2] * e[2] + e[3] * e[3]);
    for (float& v : e) v /= len;
    return len;
}

void JBQuaternion::Scale(float s) {
    for (float& v : e) v *= s;
}

void JBQuaternion::Sub(const JBQuaternion& q) {
    for (int i = 0; i < 4; ++i) e[i] -= q.e[i];
}

void JBQuaternion::Add(const JBQuaternion& q) {
    for (int i = 0; i < 4; ++i) e[i] += q.e[i];
}

float JBQuaternion::Dot(const JBQuaternion& q) const {
    return e[0] * q.e[0] + e[1] * q.e[1] + e[2] * q.e[2] + e[3] * q.e[3];
}

void JBQuaternion::Slerp(JBQuaternion& out, const JBQuaternion& q0, const JBQuaternion& q1, float t) {
    float len0 = sqrtf(q0.Dot(q0));
    float len1 = sqrtf(q1.Dot(q1));
    // Written as a negated test so that a NaN length is caught as well as a zero one.
    if (!(len0 > 0.0f) || !(len1 > 0.0f)) {
        out = q0;  // no rotation to go from or to
        return;
    }
    // q and -q are the same rotation: of the two, the one nearer q0 is the
    // goal, so the turn takes the short way (keys 0 and 360 degrees apart are
    // no turn at all, not a collapse to zero).
    float dot = q0.Dot(q1) / (len0 * len1);
    float sign = 1.0f;
    if (dot < 0.0f) {
        dot = -dot;
        sign = -1.0f;
    }
    // Rounding can lift dot above 1, where acosf returns NaN. No lower clamp is needed, as dot is
    // no longer negative here.
    float theta = acosf(dot < 1.0f ? dot : 1.0f);
    if (theta < 0.001f) {
        out = q0;
        return;
    }
    // The usual division by sin(theta) is left out, because both weights lack the same factor and
    // the final scaling to unit length restores it.
    float s0 = sinf((1.0f - t) * theta) / len0;
    float s1 = sign * sinf(t * theta) / len1;
    JBQuaternion r;
    for (int i = 0; i < 4; ++i) r.e[i] = q0.e[i] * s0 + q1.e[i] * s1;
    // A unit result, whatever the rounding or the keys' lengths: a longer
    // one would scale and shear the matrix made from it.
    float len = sqrtf(r.Dot(r));
    if (len > 0.0f) r.Scale(1.0f / len);
    out = r;
}
