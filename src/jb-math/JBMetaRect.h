// Axis-aligned rectangle stored as xMin, xMax, yMin, yMax. Scripts see the
// order xMin, yMin, xMax, yMax; the Init that takes four numbers uses the
// script order so call sites read the same on both sides.
#pragma once

#include <cmath>

#include "jb-math/JBMatrix4x4.h"
#include "jb-math/JBMetaAffine3D.h"
#include "jb-math/JBMetaVec2D.h"

template <typename T>
struct JBMetaRect {
    T xMin, xMax, yMin, yMax;

    // From (xMin, yMin, xMax, yMax), stored without ordering.
    void Init(T x0, T y0, T x1, T y1) {
        xMin = x0;
        yMin = y0;
        xMax = x1;
        yMax = y1;
    }
    // A rect of one point.
    void Init(T x, T y) {
        xMin = xMax = x;
        yMin = yMax = y;
    }
    void Init(const JBMetaVec2D<T>& p) { Init(p.x, p.y); }

    // Grows by a point axis by axis: below the minimum it becomes the minimum,
    // else above the maximum it becomes the maximum. Correct for a rect that
    // started as a point; an inverted rect (min above max) is not repaired.
    void Grow(T x, T y) {
        if (x < xMin) xMin = x;
        else if (x > xMax) xMax = x;
        if (y < yMin) yMin = y;
        else if (y > yMax) yMax = y;
    }
    void Grow(const JBMetaVec2D<T>& p) { Grow(p.x, p.y); }
    // Grows to cover another rect (per edge min and max).
    void Grow(const JBMetaRect& r) {
        if (r.xMin < xMin) xMin = r.xMin;
        if (r.xMax > xMax) xMax = r.xMax;
        if (r.yMin < yMin) yMin = r.yMin;
        if (r.yMax > yMax) yMax = r.yMax;
    }

    // Swaps min and max on an axis where min is above max.
    void Bless() {
        if (xMin > xMax) {
            T t = xMin;
            xMin = xMax;
            xMax = t;
        }
        if (yMin > yMax) {
            T t = yMin;
            yMin = yMax;
            yMax = t;
        }
    }

    T Width() const { return xMax - xMin; }
    T Height() const { return yMax - yMin; }
    JBMetaVec2D<T> GetCenter() const { return {xMin + (xMax - xMin) * (T)0.5, yMin + (yMax - yMin) * (T)0.5}; }

    // Inclusive: a point on the border is inside.
    bool Contains(T x, T y) const { return x >= xMin && x <= xMax && y >= yMin && y <= yMax; }
    // True unless one lies strictly beyond the other on an axis (touching overlaps).
    bool Overlap(const JBMetaRect& r) const {
        return !(r.xMax < xMin || r.xMin > xMax || r.yMax < yMin || r.yMin > yMax);
    }

    // Clamps each edge into the other rect's range on its axis.
    void Clip(const JBMetaRect& r) {
        xMin = xMin < r.xMin ? r.xMin : (xMin > r.xMax ? r.xMax : xMin);
        xMax = xMax < r.xMin ? r.xMin : (xMax > r.xMax ? r.xMax : xMax);
        yMin = yMin < r.yMin ? r.yMin : (yMin > r.yMax ? r.yMax : yMin);
        yMax = yMax < r.yMin ? r.yMin : (yMax > r.yMax ? r.yMax : yMax);
    }

    // Moves this inside outer on each axis without resizing: centred where
    // outer is not larger, else shifted back from the side it sticks out of.
    void ConstrainWithin(const JBMetaRect& outer) {
        ConstrainAxis(xMin, xMax, outer.xMin, outer.xMax);
        ConstrainAxis(yMin, yMax, outer.yMin, outer.yMax);
    }

    // Fits this inside outer keeping its aspect, about its old centre.
    void FitWithin(const JBMetaRect& outer) {
        T ow = outer.Width(), oh = outer.Height();
        if (ow == (T)0 || oh == (T)0) {
            xMin = xMax = yMin = yMax = (T)0;
            return;
        }
        T w = Width(), h = Height();
        if (ow >= w && oh >= h) {
            ConstrainWithin(outer);
            return;
        }
        T aspect = h == (T)0 ? (T)0 : w / h;
        JBMetaVec2D<T> c = GetCenter();
        if (aspect >= ow / oh) {
            T nh = ow / aspect;
            xMin = outer.xMin;
            xMax = outer.xMax;
            yMin = c.y - nh * (T)0.5;
            yMax = yMin + nh;
            ConstrainAxis(yMin, yMax, outer.yMin, outer.yMax);
        } else {
            T nw = aspect * oh;
            yMin = outer.yMin;
            yMax = outer.yMax;
            xMin = c.x - nw * (T)0.5;
            xMax = xMin + nw;
            ConstrainAxis(xMin, xMax, outer.xMin, outer.xMax);
        }
    }

    // Grows this about its centre to the aspect |w| / |h| of aspectInOut
    // (0 when that has no height) and stores the result in aspectInOut.
    void GrowToAspect(JBMetaRect& aspectInOut) const {
        T aw = (T)std::fabs(aspectInOut.Width()), ah = (T)std::fabs(aspectInOut.Height());
        T r = ah == (T)0 ? (T)0 : aw / ah;
        T w = Width(), h = Height(), nw, nh;
        if (w != (T)0 && h != (T)0) {
            if (r >= w / h) {
                nw = h * r;
                nh = h;
            } else {
                nw = w;
                nh = w / r;
            }
        } else if (w > (T)0) {
            nw = w;
            nh = w / r;
        } else if (h > (T)0) {
            nw = h * r;
            nh = h;
        } else {
            aspectInOut.xMin = aspectInOut.xMax = aspectInOut.yMin = aspectInOut.yMax = (T)0;
            return;
        }
        JBMetaVec2D<T> c = GetCenter();
        aspectInOut.xMin = c.x - nw * (T)0.5;
        aspectInOut.xMax = c.x + nw * (T)0.5;
        aspectInOut.yMin = c.y - nh * (T)0.5;
        aspectInOut.yMax = c.y + nh * (T)0.5;
    }

    // Bounds of the four corners through the 2D part of a 3x4 affine
    // (x' = a0*x + a3*y + a9, y' = a1*x + a4*y + a10), min and max ordered.
    void Transform(const JBMetaAffine3D<T>& a) {
        JBMetaVec2D<T> c[4] = {{xMin, yMin}, {xMax, yMin}, {xMax, yMax}, {xMin, yMax}};
        for (JBMetaVec2D<T>& p : c) a.Transform(p);
        BoundPoints(c);
    }
    // The same through a 4x4 (x' = m0*x + m4*y + m12, y' = m1*x + m5*y + m13).
    void Transform(const JBMatrix4x4& m) {
        JBMetaVec2D<T> c[4] = {{xMin, yMin}, {xMax, yMin}, {xMax, yMax}, {xMin, yMax}};
        for (JBMetaVec2D<T>& p : c) {
            T nx = (T)m.m[0] * p.x + (T)m.m[4] * p.y + (T)m.m[12];
            T ny = (T)m.m[1] * p.x + (T)m.m[5] * p.y + (T)m.m[13];
            p.x = nx;
            p.y = ny;
        }
        BoundPoints(c);
    }

    // The two points where the infinite line through p along d meets the
    // border; false when it misses (or d is zero).
    bool IntersectLine(const JBMetaVec2D<T>& p, const JBMetaVec2D<T>& d, JBMetaVec2D<T>& p0, JBMetaVec2D<T>& p1) const {
        if (d.x == (T)0 && d.y == (T)0) return false;
        if (d.y == (T)0) {
            if (p.y < yMin || p.y > yMax) return false;
            p0 = {xMin, p.y};
            p1 = {xMax, p.y};
            return true;
        }
        if (d.x == (T)0) {
            if (p.x < xMin || p.x > xMax) return false;
            p0 = {p.x, yMin};
            p1 = {p.x, yMax};
            return true;
        }
        JBMetaVec2D<T> found[2];
        int n = 0;
        T s = d.y / d.x;
        const JBMetaVec2D<T> sideHits[2] = {{xMin, p.y + (xMin - p.x) * s}, {xMax, p.y + (xMax - p.x) * s}};
        for (const JBMetaVec2D<T>& c : sideHits)
            if (n < 2 && Contains(c.x, c.y)) found[n++] = c;
        if (n < 2) {
            T inv = d.x / d.y;
            const JBMetaVec2D<T> capHits[2] = {{p.x + (yMin - p.y) * inv, yMin}, {p.x + (yMax - p.y) * inv, yMax}};
            for (const JBMetaVec2D<T>& c : capHits)
                if (n < 2 && Contains(c.x, c.y)) found[n++] = c;
        }
        if (n < 2) return false;
        p0 = found[0];
        p1 = found[1];
        return true;
    }

    bool IsEqual(const JBMetaRect& r) const {
        return xMin == r.xMin && xMax == r.xMax && yMin == r.yMin && yMax == r.yMax;
    }

private:
    static void ConstrainAxis(T& lo, T& hi, T outerLo, T outerHi) {
        T size = hi - lo;
        if (outerHi - outerLo <= size) {
            T c = outerLo + (outerHi - outerLo) * (T)0.5;
            lo = c - size * (T)0.5;
            hi = lo + size;
        } else if (lo < outerLo) {
            lo = outerLo;
            hi = lo + size;
        } else if (hi > outerHi) {
            hi = outerHi;
            lo = hi - size;
        }
    }
    void BoundPoints(const JBMetaVec2D<T> (&c)[4]) {
        xMin = xMax = c[0].x;
        yMin = yMax = c[0].y;
        for (int i = 1; i < 4; ++i) {
            if (c[i].x < xMin) xMin = c[i].x;
            if (c[i].x > xMax) xMax = c[i].x;
            if (c[i].y < yMin) yMin = c[i].y;
            if (c[i].y > yMax) yMax = c[i].y;
        }
    }
};

typedef JBMetaRect<float> JBRect;
