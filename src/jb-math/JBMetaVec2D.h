// Plain 2D vector, copied by value. The engine uses the float instance.
#pragma once

#include <cmath>

template <typename T>
struct JBMetaVec2D {
    T x, y;

    void Init(T ax, T ay) {
        x = ax;
        y = ay;
    }

    // this = a + b, a - b, v * s, a + b * s, a + (b - a) * t (t not clamped).
    void Add(const JBMetaVec2D& a, const JBMetaVec2D& b) {
        x = a.x + b.x;
        y = a.y + b.y;
    }
    void Sub(const JBMetaVec2D& a, const JBMetaVec2D& b) {
        x = a.x - b.x;
        y = a.y - b.y;
    }
    void Scale(const JBMetaVec2D& v, T s) {
        x = v.x * s;
        y = v.y * s;
    }
    void AddScaled(const JBMetaVec2D& a, const JBMetaVec2D& b, T s) {
        x = a.x + b.x * s;
        y = a.y + b.y * s;
    }
    void Lerp(const JBMetaVec2D& a, const JBMetaVec2D& b, T t) {
        x = a.x + (b.x - a.x) * t;
        y = a.y + (b.y - a.y) * t;
    }

    // In-place forms: this += b, this -= b, this *= s.
    void Add(const JBMetaVec2D& b) {
        x += b.x;
        y += b.y;
    }
    void Sub(const JBMetaVec2D& b) {
        x -= b.x;
        y -= b.y;
    }
    void Scale(T s) {
        x *= s;
        y *= s;
    }

    T Dot(const JBMetaVec2D& b) const { return x * b.x + y * b.y; }
    // z of the 3D cross product (this, 0) x (b, 0).
    T Cross(const JBMetaVec2D& b) const { return x * b.y - y * b.x; }
    T LengthSquared() const { return x * x + y * y; }
    T Length() const { return (T)std::sqrt(x * x + y * y); }
    T Dist(const JBMetaVec2D& b) const {
        T dx = b.x - x, dy = b.y - y;
        return (T)std::sqrt(dx * dx + dy * dy);
    }
    // Divide by the length; a zero-length vector is left unchanged. Returns the length.
    T Norm() {
        T len = Length();
        if (len != (T)0) {
            x /= len;
            y /= len;
        }
        return len;
    }

    bool IsEqual(const JBMetaVec2D& b) const { return x == b.x && y == b.y; }

    friend JBMetaVec2D operator+(const JBMetaVec2D& a, const JBMetaVec2D& b) { return {a.x + b.x, a.y + b.y}; }
    friend JBMetaVec2D operator-(const JBMetaVec2D& a, const JBMetaVec2D& b) { return {a.x - b.x, a.y - b.y}; }
    friend JBMetaVec2D operator*(const JBMetaVec2D& a, T s) { return {a.x * s, a.y * s}; }
    friend bool operator==(const JBMetaVec2D& a, const JBMetaVec2D& b) { return a.x == b.x && a.y == b.y; }
    friend bool operator!=(const JBMetaVec2D& a, const JBMetaVec2D& b) { return !(a == b); }
};

typedef JBMetaVec2D<float> JBVec2D;
