// RUDOParticleState: what happens to a particle while it is in the state:
// its term and mass ranges, the forces that move it and the damping of its
// velocity, the programs run when it enters (init) and at every step
// (render), a native plugin, and the state that follows at the end of the
// term. Many particles, systems and states may share one state.
//
//     state->mTermMin = state->mTermMax = 2;
//     state->PushForce(gravity);
//     state->mRenderProgram.Set(state, script);   // compiled on attachment
//     BeginParticle(*state, system, particle);    // the system does these
//     StepParticle(*state, system, particle, 1.0f / 60);
#pragma once

#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-particles/RUDOParticleForce.h"
#include "rudo-particles/RUDOParticlePlugin.h"
#include "rudo-particles/RUDOParticleScript.h"

class RUDOParticleSystem;
struct RUDOParticle;

class RUDOParticleState : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOParticleState)
    RUDOParticleState() { JB_RTTI_INIT(RUDOLuaObject); }

    void PushForce(RUDOParticleForce* force) { mForces.Add(this, force); }
    void ClearForces() { mForces.Clear(); }
    // Compiles the script (when given) and makes it the init or render program.
    void SetInitScript(RUDOParticleScript* script);
    void SetRenderScript(RUDOParticleScript* script);

    // The forces' sums integrated into location and velocity over `step`.
    void AccumulateForces(float* loc, float* velocity, float mass, float step) const;

    RUDOLuaSharedList<RUDOParticleForce> mForces;
    float mMassMin = 1.0f, mMassMax = 1.0f;
    float mTermMin = 1.0f, mTermMax = 1.0f;
    float mDamping = 0.0f;
    RUDOLuaSharedPtr<RUDOParticleScript> mInitProgram;
    RUDOLuaSharedPtr<RUDOParticleScript> mRenderProgram;
    RUDOLuaSharedPtr<RUDOParticlePlugin> mPlugin;
    RUDOLuaSharedPtr<RUDOParticleState> mNext;
};

// A particle enters `state`: init program, plugin init, age 0, term and mass drawn.
void BeginParticle(RUDOParticleState& state, RUDOParticleSystem& system, RUDOParticle& particle);
// One step of a particle in `state`: age, forces, render program, plugin
// sprite, then the next state or the end at the term.
void StepParticle(RUDOParticleState& state, RUDOParticleSystem& system, RUDOParticle& particle, float step);
