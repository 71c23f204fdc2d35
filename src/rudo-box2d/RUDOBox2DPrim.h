// The common base of the wrapped Box2D objects (bodies, fixtures, joints):
// the world the object lives in, its place in the world's deferred
// destruction lists, and the conversion factor of that world.
//
// Units: scripts work in a length unit of their own, Box2D in metres. A
// length goes to Box2D multiplied by the world's units-to-metres factor u
// and comes back divided by it; angles are degrees for scripts and radians
// for Box2D.
//
// Error messages every binding method shares (logged, never raised):
#pragma once

#include <cmath>
#include <cstdint>

#include "rudo-lua/object/RUDOLuaObject.h"

class RUDOBox2DWorld;
class RUDOLuaState;

#define RUDO_BOX2D_LOCK_MESSAGE "BOX2D ERROR: Attempt to perform illegal operation during collision update\n"
#define RUDO_BOX2D_MISSING_BODY "BOX2D ERROR: Attempt to access missing Box2D body instance\n"
#define RUDO_BOX2D_MISSING_FIXTURE "BOX2D ERROR: Attempt to access missing Box2D fixture instance\n"
#define RUDO_BOX2D_MISSING_JOINT "BOX2D ERROR: Attempt to access missing Box2D joint instance\n"
#define RUDO_BOX2D_VERTEX_COUNT "BOX2D ERROR: Vertex count %d is invalid (less than 3 or greater than max)\n"
// Values Box2D would refuse with an assertion (and so end the process).
#define RUDO_BOX2D_BAD_VALUE "BOX2D ERROR: Invalid value for %s\n"

// Why a wrapped object refused a change: each but NONE and QUIET has its
// message above, which the script faces write (RUDOBox2DReportFace.h).
enum class RUDOBox2DRefusal : uint8_t {
    NONE,          // done
    QUIET,         // nothing to do, nothing to report (an empty point list)
    LOCKED,        // the world is in its step or a busy section
    MISSING_BODY,  // a wrapper without its Box2D body
    MISSING_JOINT,
    VERTEX_COUNT,  // a point count no shape takes
    BAD_VALUE,     // a value Box2D would assert on
};

// The script's degrees and Box2D's radians, in single precision.
constexpr float RUDO_BOX2D_D2R = 0.017453292f;
constexpr float RUDO_BOX2D_R2D = 57.29578f;

class RUDOBox2DPrim : public virtual RUDOLuaObject {
public:
    RUDOBox2DPrim() = default;

    // Destroys the Box2D object through its world and forgets it. Only the
    // world's deferred destruction pass and its teardown call it.
    virtual void Destroy() = 0;

    // The world's units-to-metres factor; 1 without a world. Inline, as
    // every call of a body's or joint's face reads it: defined in
    // RUDOBox2DWorld.h, which its callers include.
    inline float GetUnitsToMeters() const;

    RUDOBox2DWorld* mWorld = nullptr;  // not held
    bool mDestroyPending = false;      // queued once, never cleared
    RUDOBox2DPrim* mNextPending = nullptr;
};

// Whether every value is a finite number (what Box2D's asserts require).
inline bool RUDOBox2DFinite(float a) { return std::isfinite(a); }
template <class... F>
inline bool RUDOBox2DFinite(float a, F... rest) {
    return std::isfinite(a) && RUDOBox2DFinite(rest...);
}
