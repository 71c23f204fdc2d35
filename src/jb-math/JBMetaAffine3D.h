// 3x4 affine transform of column vectors, stored column by column:
// elements 0-2, 3-5, 6-8 are the images of the x, y and z axes, 9-11 the
// translation. x' = m0*x + m3*y + m6*z + m9 (likewise for y and z).
// Composing a first and b second stores b * a.
#pragma once

#include "jb-math/JBFloat.h"
#include "jb-math/JBMetaVec2D.h"
#include "jb-math/JBMetaVec3D.h"

template <typename T>
struct JBMetaAffine3D {
    T m[12];

    void Ident() {
        for (int i = 0; i < 12; ++i) m[i] = 0;
        m[0] = m[4] = m[8] = 1;
    }

    // Element at (row, column): column * 3 + row (column 3 is the translation).
    T& At(int row, int col) { return m[col * 3 + row]; }
    T At(int row, int col) const { return m[col * 3 + row]; }

    // Points carry the translation, vectors do not.
    void TransformPoint(T& x, T& y, T& z) const {
        T nx = m[0] * x + m[3] * y + m[6] * z + m[9];
        T ny = m[1] * x + m[4] * y + m[7] * z + m[10];
        T nz = m[2] * x + m[5] * y + m[8] * z + m[11];
        x = nx;
        y = ny;
        z = nz;
    }
    void TransformVec(T& x, T& y, T& z) const {
        T nx = m[0] * x + m[3] * y + m[6] * z;
        T ny = m[1] * x + m[4] * y + m[7] * z;
        T nz = m[2] * x + m[5] * y + m[8] * z;
        x = nx;
        y = ny;
        z = nz;
    }
    void Transform(JBMetaVec3D<T>& p) const { TransformPoint(p.x, p.y, p.z); }
    void TransformVec(JBMetaVec3D<T>& v) const { TransformVec(v.x, v.y, v.z); }
    // The 2D part: x' = m0*x + m3*y + m9, y' = m1*x + m4*y + m10.
    void Transform(JBMetaVec2D<T>& p) const {
        T nx = m[0] * p.x + m[3] * p.y + m[9];
        T ny = m[1] * p.x + m[4] * p.y + m[10];
        p.x = nx;
        p.y = ny;
    }
    void TransformVec(JBMetaVec2D<T>& v) const {
        T nx = m[0] * v.x + m[3] * v.y;
        T ny = m[1] * v.x + m[4] * v.y;
        v.x = nx;
        v.y = ny;
    }

    // out = b * a: a is applied first, then b. out may alias a or b.
    // Both operands are read into locals and each result is stored once:
    // chained products then stay in registers instead of round-tripping
    // through a stack copy (each element is the same sum, in the same order).
    [[gnu::always_inline]] static void Multiply(JBMetaAffine3D& out, const JBMetaAffine3D& a, const JBMetaAffine3D& b) {
        const T a0 = a.m[0], a1 = a.m[1], a2 = a.m[2], a3 = a.m[3], a4 = a.m[4], a5 = a.m[5];
        const T a6 = a.m[6], a7 = a.m[7], a8 = a.m[8], a9 = a.m[9], a10 = a.m[10], a11 = a.m[11];
        const T b0 = b.m[0], b1 = b.m[1], b2 = b.m[2], b3 = b.m[3], b4 = b.m[4], b5 = b.m[5];
        const T b6 = b.m[6], b7 = b.m[7], b8 = b.m[8], b9 = b.m[9], b10 = b.m[10], b11 = b.m[11];
        const T r0 = b0 * a0 + b3 * a1 + b6 * a2;
        const T r1 = b1 * a0 + b4 * a1 + b7 * a2;
        const T r2 = b2 * a0 + b5 * a1 + b8 * a2;
        const T r3 = b0 * a3 + b3 * a4 + b6 * a5;
        const T r4 = b1 * a3 + b4 * a4 + b7 * a5;
        const T r5 = b2 * a3 + b5 * a4 + b8 * a5;
        const T r6 = b0 * a6 + b3 * a7 + b6 * a8;
        const T r7 = b1 * a6 + b4 * a7 + b7 * a8;
        const T r8 = b2 * a6 + b5 * a7 + b8 * a8;
        const T r9 = b0 * a9 + b3 * a10 + b6 * a11 + b9;
        const T r10 = b1 * a9 + b4 * a10 + b7 * a11 + b10;
        const T r11 = b2 * a9 + b5 * a10 + b8 * a11 + b11;
        out.m[0] = r0;
        out.m[1] = r1;
        out.m[2] = r2;
        out.m[3] = r3;
        out.m[4] = r4;
        out.m[5] = r5;
        out.m[6] = r6;
        out.m[7] = r7;
        out.m[8] = r8;
        out.m[9] = r9;
        out.m[10] = r10;
        out.m[11] = r11;
    }
    // this = m * this: this is applied first, then m.
    void Append(const JBMetaAffine3D& mat) { Multiply(*this, *this, mat); }
    // this = this * m: m is applied first, then this.
    void Prepend(const JBMetaAffine3D& mat) { Multiply(*this, mat, *this); }

    // M = T * Rz * Ry * Rx * K; angles in radians.
    void ScaleRotateTranslate(T kx, T ky, T kz, T rx, T ry, T rz, T tx, T ty, T tz) {
        T cx = JBFloat::Cos((float)rx), sx = JBFloat::Sin((float)rx);
        T cy = JBFloat::Cos((float)ry), sy = JBFloat::Sin((float)ry);
        T cz = JBFloat::Cos((float)rz), sz = JBFloat::Sin((float)rz);
        ScaleRotateTranslateCS(kx, ky, kz, cx, sx, cy, sy, cz, sz, tx, ty, tz);
    }
    // The same from the cosines and sines of the three angles, for callers
    // that keep them between builds.
    void ScaleRotateTranslateCS(T kx, T ky, T kz, T cx, T sx, T cy, T sy, T cz, T sz, T tx, T ty, T tz) {
        m[0] = kx * (cz * cy);
        m[1] = kx * (sz * cy);
        m[2] = kx * (-sy);
        m[3] = ky * (cz * sy * sx - sz * cx);
        m[4] = ky * (sz * sy * sx + cz * cx);
        m[5] = ky * (cy * sx);
        m[6] = kz * (cz * sy * cx + sz * sx);
        m[7] = kz * (sz * sy * cx - cz * sx);
        m[8] = kz * (cy * cx);
        m[9] = tx;
        m[10] = ty;
        m[11] = tz;
    }
    void ScaleRotateTranslate(const JBMetaVec3D<T>& k, const JBMetaVec3D<T>& r, const JBMetaVec3D<T>& t) {
        ScaleRotateTranslate(k.x, k.y, k.z, r.x, r.y, r.z, t.x, t.y, t.z);
    }

    void RotateX(T angle) {
        T c = JBFloat::Cos((float)angle), s = JBFloat::Sin((float)angle);
        Ident();
        m[4] = c;
        m[5] = s;
        m[7] = -s;
        m[8] = c;
    }
    void RotateY(T angle) {
        T c = JBFloat::Cos((float)angle), s = JBFloat::Sin((float)angle);
        Ident();
        m[0] = c;
        m[2] = -s;
        m[6] = s;
        m[8] = c;
    }
    void RotateZ(T angle) {
        T c = JBFloat::Cos((float)angle), s = JBFloat::Sin((float)angle);
        Ident();
        m[0] = c;
        m[1] = s;
        m[3] = -s;
        m[4] = c;
    }
    void Translate(T x, T y, T z) {
        Ident();
        m[9] = x;
        m[10] = y;
        m[11] = z;
    }
    void Scale(T x, T y, T z) {
        Ident();
        m[0] = x;
        m[4] = y;
        m[8] = z;
    }

    JBMetaVec3D<T> GetTranslation() const { return {m[9], m[10], m[11]}; }
    void SetTranslation(T x, T y, T z) {
        m[9] = x;
        m[10] = y;
        m[11] = z;
    }
    // The first column, normalised (a zero column stays zero).
    JBMetaVec3D<T> GetXAxisNormalized() const {
        JBMetaVec3D<T> v = {m[0], m[1], m[2]};
        v.Norm();
        return v;
    }

    // Determinant of the 3x3 axis part.
    T Determinant() const {
        return m[0] * (m[4] * m[8] - m[7] * m[5]) - m[3] * (m[1] * m[8] - m[7] * m[2]) +
               m[6] * (m[1] * m[5] - m[4] * m[2]);
    }

    // Axis part by adjugate / determinant, translation = -(inverse axis part) * t.
    // A determinant of exactly 0 copies a to out and returns false.
    static bool Inverse(JBMetaAffine3D& out, const JBMetaAffine3D& a) {
        T d = a.Determinant();
        if (d == (T)0) {
            out = a;
            return false;
        }
        T inv = (T)1 / d;
        const T* s = a.m;
        T r[12];
        r[0] = (s[4] * s[8] - s[7] * s[5]) * inv;
        r[1] = (s[7] * s[2] - s[1] * s[8]) * inv;
        r[2] = (s[1] * s[5] - s[4] * s[2]) * inv;
        r[3] = (s[6] * s[5] - s[3] * s[8]) * inv;
        r[4] = (s[0] * s[8] - s[6] * s[2]) * inv;
        r[5] = (s[3] * s[2] - s[0] * s[5]) * inv;
        r[6] = (s[3] * s[7] - s[6] * s[4]) * inv;
        r[7] = (s[6] * s[1] - s[0] * s[7]) * inv;
        r[8] = (s[0] * s[4] - s[3] * s[1]) * inv;
        for (int row = 0; row < 3; ++row) r[9 + row] = -(r[row] * s[9] + r[3 + row] * s[10] + r[6 + row] * s[11]);
        for (int i = 0; i < 12; ++i) out.m[i] = r[i];
        return true;
    }
};

typedef JBMetaAffine3D<float> JBAffine3D;
