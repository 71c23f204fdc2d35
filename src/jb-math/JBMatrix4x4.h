// 4x4 matrix of column vectors, stored column by column: element (row r,
// column c) is m[c * 4 + r]; the translation is elements 12-14 and the bottom
// row is elements 3, 7, 11, 15. Composing a first and b second stores b * a.
#pragma once

#include "jb-math/JBMetaAffine3D.h"
#include "jb-math/JBMetaVec2D.h"
#include "jb-math/JBMetaVec3D.h"

struct JBQuad;

struct JBMatrix4x4 {
    float m[16];

    void Ident();
    float& At(int row, int col) { return m[col * 4 + row]; }
    float At(int row, int col) const { return m[col * 4 + row]; }

    // The affine's 3x4 in the top three rows, bottom row (0, 0, 0, 1).
    void Init(const JBMetaAffine3D<float>& a);

    // out = b * a: out[c*4 + r] = sum_k a[c*4 + k] * b[k*4 + r]. out may alias a or b.
    static void Multiply(JBMatrix4x4& out, const JBMatrix4x4& a, const JBMatrix4x4& b);
    // this = m * this: this is applied first, then m.
    void Append(const JBMatrix4x4& mat);
    // this = this * m: m is applied first, then this.
    void Prepend(const JBMatrix4x4& mat);

    float Determinant() const;
    // Cofactors from the twelve 2x2 sub-determinants of the column pairs. A
    // determinant of exactly 0 copies m to out and returns false. out may alias m.
    static bool Inverse(JBMatrix4x4& out, const JBMatrix4x4& m);
    bool InvertInPlace();

    // v' = M * v with all four rows (w included).
    void Transform(float v[4]) const;
    // Point with w = 1; no perspective divide.
    void Transform(JBMetaVec3D<float>& p) const;
    // The 2D part: x' = m0*x + m4*y + m12, y' = m1*x + m5*y + m13.
    void Transform(JBMetaVec2D<float>& p) const;
    void TransformQuad(JBQuad& q) const;

    // Exactly 1 on the diagonal and 0 elsewhere.
    bool IsIdentity() const;

    // These two set the matrix (they do not compose with what it held).
    void Translate(float x, float y, float z);
    void Scale(float x, float y, float z);
    // Turns (x, y) counter-clockwise by the angle of this cosine and sine
    // (callers pick the trigonometry their results are held to).
    void RotateZ(float cosine, float sine);

    // The same as fresh matrices, and the product "a first, then b".
    static JBMatrix4x4 Translation(float x, float y, float z);
    static JBMatrix4x4 Scaling(float x, float y, float z);
    static JBMatrix4x4 RotationZ(float cosine, float sine);
    static JBMatrix4x4 Then(const JBMatrix4x4& a, const JBMatrix4x4& b);
};
