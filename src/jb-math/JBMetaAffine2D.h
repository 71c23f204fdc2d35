// 2x3 affine transform of column vectors, stored column by column:
// elements 0-1 the image of the x axis, 2-3 that of the y axis, 4-5 the
// translation. x' = m0*x + m2*y + m4, y' = m1*x + m3*y + m5.
#pragma once

#include "jb-math/JBFloat.h"
#include "jb-math/JBMetaVec2D.h"

template <typename T>
struct JBMetaAffine2D {
    T m[6];

    void Ident() {
        m[0] = 1;
        m[1] = 0;
        m[2] = 0;
        m[3] = 1;
        m[4] = 0;
        m[5] = 0;
    }
    void Init(T a0, T a1, T a2, T a3, T a4, T a5) {
        m[0] = a0;
        m[1] = a1;
        m[2] = a2;
        m[3] = a3;
        m[4] = a4;
        m[5] = a5;
    }

    void Translate(T tx, T ty) { Init(1, 0, 0, 1, tx, ty); }
    void Scale(T sx, T sy) { Init(sx, 0, 0, sy, 0, 0); }
    // Counter-clockwise by an angle in radians.
    void Rotate(T radians) {
        T c = (T)JBFloat::Cos((float)radians), s = (T)JBFloat::Sin((float)radians);
        Init(c, s, -s, c, 0, 0);
    }

    void TransformPoint(T& x, T& y) const {
        T nx = m[0] * x + m[2] * y + m[4];
        T ny = m[1] * x + m[3] * y + m[5];
        x = nx;
        y = ny;
    }
    void TransformVec(T& x, T& y) const {
        T nx = m[0] * x + m[2] * y;
        T ny = m[1] * x + m[3] * y;
        x = nx;
        y = ny;
    }
    void Transform(JBMetaVec2D<T>& p) const { TransformPoint(p.x, p.y); }
    JBMetaVec2D<T> Apply(const JBMetaVec2D<T>& p) const {
        JBMetaVec2D<T> r = p;
        TransformPoint(r.x, r.y);
        return r;
    }

    // out = b * a: a is applied first, then b. out may alias a or b.
    static void Multiply(JBMetaAffine2D& out, const JBMetaAffine2D& a, const JBMetaAffine2D& b) {
        T r[6];
        r[0] = b.m[0] * a.m[0] + b.m[2] * a.m[1];
        r[1] = b.m[1] * a.m[0] + b.m[3] * a.m[1];
        r[2] = b.m[0] * a.m[2] + b.m[2] * a.m[3];
        r[3] = b.m[1] * a.m[2] + b.m[3] * a.m[3];
        r[4] = b.m[0] * a.m[4] + b.m[2] * a.m[5] + b.m[4];
        r[5] = b.m[1] * a.m[4] + b.m[3] * a.m[5] + b.m[5];
        for (int i = 0; i < 6; ++i) out.m[i] = r[i];
    }
    // this = m * this: this is applied first, then m.
    void Append(const JBMetaAffine2D& mat) { Multiply(*this, *this, mat); }
    // this = this * m: m is applied first, then this.
    void Prepend(const JBMetaAffine2D& mat) { Multiply(*this, mat, *this); }

    T Determinant() const { return m[0] * m[3] - m[2] * m[1]; }

    // A determinant of exactly 0 copies m to out and returns false.
    static bool Inverse(JBMetaAffine2D& out, const JBMetaAffine2D& a) {
        T d = a.Determinant();
        if (d == (T)0) {
            out = a;
            return false;
        }
        T inv = (T)1 / d;
        T r0 = a.m[3] * inv, r1 = -a.m[1] * inv, r2 = -a.m[2] * inv, r3 = a.m[0] * inv;
        T r4 = -(r0 * a.m[4] + r2 * a.m[5]);
        T r5 = -(r1 * a.m[4] + r3 * a.m[5]);
        out.Init(r0, r1, r2, r3, r4, r5);
        return true;
    }
};

typedef JBMetaAffine2D<float> JBAffine2D;
