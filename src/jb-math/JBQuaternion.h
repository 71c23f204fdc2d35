// Rotation quaternion stored w, x, y, z (w the scalar part). Euler angles
// are degrees: the first turns about y, the second about z, the third about x.
#pragma once

#include "jb-math/JBMatrix3x3.h"
#include "jb-math/JBMatrix4x4.h"
#include "jb-math/JBMetaAffine3D.h"

struct JBQuaternion {
    float e[4];  // w, x, y, z

    float& W() { return e[0]; }
    float& X() { return e[1]; }
    float& Y() { return e[2]; }
    float& Z() { return e[3]; }
    float W() const { return e[0]; }
    float X() const { return e[1]; }
    float Y() const { return e[2]; }
    float Z() const { return e[3]; }

    // The four elements in storage order.
    void Set(float w, float x, float y, float z) {
        e[0] = w;
        e[1] = x;
        e[2] = y;
        e[3] = z;
    }
    void Ident() { Set(1, 0, 0, 0); }

    // qY(a) * qZ(b) * qX(c), angles in degrees; not normalised.
    void FromEuler(float a, float b, float c);
    // Three angles in degrees that FromEuler turns back into the same rotation.
    void ToEuler(float& a, float& b, float& c) const;

    // The same conversions under the names the transform code uses.
    void SetEuler(float x, float y, float z) { FromEuler(x, y, z); }
    void GetEuler(float& x, float& y, float& z) const { ToEuler(x, y, z); }

    // From the rotation part (upper-left 3x3); the result is normalised.
    void FromMatrix3x3(const JBMatrix3x3& m);
    void FromMatrix4x4(const JBMatrix4x4& m);

    void ToMatrix3x3(JBMatrix3x3& m) const;
    void ToAffine3D(JBMetaAffine3D<float>& a) const;
    void ToMatrix4x4(JBMatrix4x4& m) const;

    // Divides all four by the length and returns the length (no zero test).
    float Normalize();
    void Scale(float s);
    // this -= q, component-wise.
    void Sub(const JBQuaternion& q);
    // this += q, component-wise.
    void Add(const JBQuaternion& q);
    float Dot(const JBQuaternion& q) const;

    // Spherical interpolation along the shorter arc (q1 and -q1 give the
    // same result); the result has unit length. Keys less than 0.001 rad
    // apart give q0 unchanged, and so does a key of length 0.
    static void Slerp(JBQuaternion& out, const JBQuaternion& q0, const JBQuaternion& q1, float t);
};
