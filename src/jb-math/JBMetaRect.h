// Axis-aligned rectangle stored as xMin, xMax, yMin, yMax. Scripts see the
// order xMin, yMin, xMax, yMax; the Init that takes four numbers uses the
// script order so call sites read the same on both sides.
#pragma once

#include "jb-math/JBMetaVec2D.h"

template <typename T>
struct JBMetaRect {
    T xMin, xMax, yMin, yMax;

    // From (xMin, yMin, xMax, yMax), stored without ordering.
    void Init(T x0, T y0, T x1, T y1) { xMin = x0; yMin = y0; xMax = x1; yMax = y1; }
    // A rect of one point.
    void Init(T x, T y) { xMin = xMax = x; yMin = yMax = y; }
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
        if (xMin > xMax) { T t = xMin; xMin = xMax; xMax = t; }
        if (yMin > yMax) { T t = yMin; yMin = yMax; yMax = t; }
    }

    T Width() const { return xMax - xMin; }
    T Height() const { return yMax - yMin; }
    JBMetaVec2D<T> GetCenter() const {
        return {xMin + (xMax - xMin) * (T)0.5, yMin + (yMax - yMin) * (T)0.5};
    }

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

    bool IsEqual(const JBMetaRect& r) const {
        return xMin == r.xMin && xMax == r.xMax && yMin == r.yMin && yMax == r.yMax;
    }
};

typedef JBMetaRect<float> JBRect;
