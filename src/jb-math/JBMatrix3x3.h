// 3x3 matrix of column vectors, stored column by column: element (row r,
// column c) is m[c * 3 + r].
#pragma once

struct JBMatrix3x3 {
    float m[9];

    void Ident();
    float& At(int row, int col) { return m[col * 3 + row]; }
    float At(int row, int col) const { return m[col * 3 + row]; }

    // out = b * a: a is applied first, then b. out may alias a or b.
    static void Multiply(JBMatrix3x3& out, const JBMatrix3x3& a, const JBMatrix3x3& b);

    // Cofactor expansion along the first column.
    float Determinant() const;

    // A determinant of exactly 0 copies m to out and returns false; otherwise
    // out = adjugate * (1 / determinant) and the result is true. out may alias m.
    static bool Inverse(JBMatrix3x3& out, const JBMatrix3x3& m);

    // v' = M * v.
    void Transform(float& x, float& y, float& z) const;
};
