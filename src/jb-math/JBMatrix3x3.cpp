/*
 * Composes, inverts and applies 3x3 matrices of column vectors. Multiply, Inverse and Transform
 * gather their results in locals and store them last, so an output may share storage with an
 * input. Inverse depends on Determinant to detect a singular matrix.
 */
#include "jb-math/JBMatrix3x3.h"

void JBMatrix3x3::Ident() {
    for (int i = 0; i < 9; ++i) m[i] = 0.0f;
    m[0] = m[4] = m[8] = 1.0f;
}

void JBMatrix3x3::Multiply(JBMatrix3x3& out, const JBMatrix3x3& a, const JBMatrix3x3& b) {
    float r[9];
    // Column c of the result is b applied to column c of a.
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            r[c * 3 + row] = a.m[c * 3 + 0] * b.m[0 * 3 + row] + a.m[c * 3 + 1] * b.m[1 * 3 + row] +
                             a.m[c * 3 + 2] * b.m[2 * 3 + row];
    for (int i = 0; i < 9; ++i) out.m[i] = r[i];
}

float JBMatrix3x3::Determinant() const {
    return m[0] * (m[4] * m[8] - m[7] * m[5]) - m[3] * (m[1] * m[8] - m[7] * m[2]) + m[6] * (m[1] * m[5] - m[4] * m[2]);
}

bool JBMatrix3x3::Inverse(JBMatrix3x3& out, const JBMatrix3x3& src) {
    float d = src.Determinant();
    // The test is exact: a nearly singular matrix is still inverted and may yield huge values, and
    // a NaN determinant also returns true.
    if (d == 0.0f) {
        out = src;
        return false;
    }
    const float* s = src.m;
    float r[9];
    // Adjugate: the transposed cofactor matrix.
    r[0] = s[4] * s[8] - s[7] * s[5];
    r[1] = s[7] * s[2] - s[1] * s[8];
    r[2] = s[1] * s[5] - s[4] * s[2];
    r[3] = s[6] * s[5] - s[3] * s[8];
    r[4] = s[0] * s[8] - s[6] * s[2];
    r[5] = s[3] * s[2] - s[0] * s[5];
    r[6] = s[3] * s[7] - s[6] * s[4];
    r[7] = s[6] * s[1] - s[0] * s[7];
    r[8] = s[0] * s[4] - s[3] * s[1];
    // For a diagonal of 2, 4, 5, d is 40 and r[0] is 20, giving 0.5.
    float inv = 1.0f / d;
    for (int i = 0; i < 9; ++i) out.m[i] = r[i] * inv;
    return true;
}

void JBMatrix3x3::Transform(float& x, float& y, float& z) const {
    float nx = m[0] * x + m[3] * y + m[6] * z;
    float ny = m[1] * x + m[4] * y + m[7] * z;
    float nz = m[2] * x + m[5] * y + m[8] * z;
    x = nx;
    y = ny;
    z = nz;
}
