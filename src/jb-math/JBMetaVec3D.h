// Plain 3D vector, copied by value. The engine uses the float instance.
#pragma once

#include <cmath>

template <typename T>
struct JBMetaVec3D {
    T x, y, z;

    void Init(T ax, T ay, T az) {
        x = ax;
        y = ay;
        z = az;
    }

    // this = a + b, a - b, v * s, a + b * s, a + (b - a) * t.
    void Add(const JBMetaVec3D& a, const JBMetaVec3D& b) {
        x = a.x + b.x;
        y = a.y + b.y;
        z = a.z + b.z;
    }
    void Sub(const JBMetaVec3D& a, const JBMetaVec3D& b) {
        x = a.x - b.x;
        y = a.y - b.y;
        z = a.z - b.z;
    }
    void Scale(const JBMetaVec3D& v, T s) {
        x = v.x * s;
        y = v.y * s;
        z = v.z * s;
    }
    void AddScaled(const JBMetaVec3D& a, const JBMetaVec3D& b, T s) {
        x = a.x + b.x * s;
        y = a.y + b.y * s;
        z = a.z + b.z * s;
    }
    void Lerp(const JBMetaVec3D& a, const JBMetaVec3D& b, T t) {
        x = a.x + (b.x - a.x) * t;
        y = a.y + (b.y - a.y) * t;
        z = a.z + (b.z - a.z) * t;
    }

    // In-place forms.
    void Add(const JBMetaVec3D& b) {
        x += b.x;
        y += b.y;
        z += b.z;
    }
    void Sub(const JBMetaVec3D& b) {
        x -= b.x;
        y -= b.y;
        z -= b.z;
    }
    void Scale(T s) {
        x *= s;
        y *= s;
        z *= s;
    }

    // this = a x b. a and b may alias this.
    void Cross(const JBMetaVec3D& a, const JBMetaVec3D& b) {
        T cx = a.y * b.z - a.z * b.y;
        T cy = a.z * b.x - a.x * b.z;
        T cz = a.x * b.y - a.y * b.x;
        x = cx;
        y = cy;
        z = cz;
    }
    // The cross product divided by its length. Parallel inputs give NaN: callers
    // that may pass them test first.
    void CrossNorm(const JBMetaVec3D& a, const JBMetaVec3D& b) {
        Cross(a, b);
        T len = Length();
        x /= len;
        y /= len;
        z /= len;
    }

    T Dot(const JBMetaVec3D& b) const { return x * b.x + y * b.y + z * b.z; }
    T LengthSquared() const { return x * x + y * y + z * z; }
    T Length() const { return (T)std::sqrt(x * x + y * y + z * z); }

    // Divide by the length; a zero-length vector is left unchanged. Returns the length.
    T Norm() {
        T len = Length();
        if (len != (T)0) {
            x /= len;
            y /= len;
            z /= len;
        }
        return len;
    }

    // Euclidean distance; a result within 1e-6 of zero is exactly 0.
    T Dist(const JBMetaVec3D& b) const {
        T dx = b.x - x, dy = b.y - y, dz = b.z - z;
        T d = (T)std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d > (T)-1e-6 && d < (T)1e-6) return (T)0;
        return d;
    }
    static T Dist(const JBMetaVec3D& a, const JBMetaVec3D& b) { return a.Dist(b); }

    bool IsEqual(const JBMetaVec3D& b) const { return x == b.x && y == b.y && z == b.z; }

    friend JBMetaVec3D operator+(const JBMetaVec3D& a, const JBMetaVec3D& b) {
        return {a.x + b.x, a.y + b.y, a.z + b.z};
    }
    friend JBMetaVec3D operator-(const JBMetaVec3D& a, const JBMetaVec3D& b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }
    friend JBMetaVec3D operator*(const JBMetaVec3D& a, T s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(const JBMetaVec3D& a, const JBMetaVec3D& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
    friend bool operator!=(const JBMetaVec3D& a, const JBMetaVec3D& b) { return !(a == b); }
};

typedef JBMetaVec3D<float> JBVec3D;
