/*
 * Moves a particle through its states. BeginParticle prepares it on entry, then StepParticle ages
 * it, applies the forces, runs the render program and the plugin, and at the term enters the next
 * state or ends the particle. Both work on the particle's own register block, where location comes
 * first and velocity starts at register 3.
 */
#include "rudo-particles/RUDOParticleState.h"

#include "rudo-particles/RUDOParticleRandom.h"
#include "rudo-particles/RUDOParticleSystem.h"

void RUDOParticleState::SetInitScript(RUDOParticleScript* script) {
    if (script) script->Compile();
    mInitProgram.Set(this, script);
}

void RUDOParticleState::SetRenderScript(RUDOParticleScript* script) {
    if (script) script->Compile();
    mRenderProgram.Set(this, script);
}

void RUDOParticleState::AccumulateForces(float* loc, float* velocity, float mass, float step) const {
    float acceleration[3] = {0, 0, 0};
    float offset[3] = {0, 0, 0};
    const JBMetaVec3D<float> p{loc[0], loc[1], loc[2]};
    // Every force sees the same starting location, so none is affected by another's movement
    // within the step.
    for (RUDOParticleForce* force : mForces) force->Eval(p, mass, acceleration, offset);
    float d = 1.0f - step * mDamping;
    // Held to 0..1 so that strong damping stops the particle instead of reversing it: damping 3 at
    // step 0.1 keeps 0.7 of the velocity, damping 20 keeps 0.
    d = d < 0.0f ? 0.0f : (d < 1.0f ? d : 1.0f);
    for (int i = 0; i < 3; ++i) {
        velocity[i] = (velocity[i] + acceleration[i] * step) * d;
        // Uses the velocity just updated. The offset shifts the location without building up in
        // the velocity.
        loc[i] += (velocity[i] + offset[i]) * step;
    }
}

namespace {

// The state's plugin when the system's particles hold all its registers;
// a plugin with more registers than the system reserved is not run (it
// would write beyond the particle's block).
RUDOParticlePlugin* PluginFitting(const RUDOParticleState& state, const RUDOParticleSystem& system) {
    RUDOParticlePlugin* plugin = state.mPlugin.Get();
    // Added in 64 bits so that a huge plugin size cannot wrap round and pass the check.
    if (!plugin || static_cast<uint64_t>(plugin->mSize) + RUDOParticleSystem::FIXED_REGISTERS > system.GetStride())
        return nullptr;
    return plugin;
}

}  // namespace

void BeginParticle(RUDOParticleState& state, RUDOParticleSystem& system, RUDOParticle& particle) {
    // Runs before age, term and mass are replaced, so on a change of state these still hold the
    // previous state's values.
    if (RUDOParticleScript* init = state.mInitProgram.Get()) ExecuteParticleProgram(*init, system, particle, 0.0f, 0.0f);
    if (RUDOParticlePlugin* plugin = PluginFitting(state, system))
        plugin->OnInit(particle.mRegisters, particle.mRegisters + RUDOParticleSystem::FIXED_REGISTERS);
    particle.mAge = 0.0f;
    // Term is drawn before mass; swapping them would change seeded runs.
    particle.mTerm = RUDOParticleRandomInRange(state.mTermMin, state.mTermMax);
    particle.mMass = RUDOParticleRandomInRange(state.mMassMin, state.mMassMax);
    particle.SetState(&state);
}

void StepParticle(RUDOParticleState& state, RUDOParticleSystem& system, RUDOParticle& particle, float step) {
    const float a0 = particle.mAge;
    const float t0 = a0 / particle.mTerm;
    // Capped at the term, so the last step renders at time 1 exactly; time left over is not
    // carried into the next state.
    particle.mAge = a0 + step > particle.mTerm ? particle.mTerm : a0 + step;
    const float t1 = particle.mAge / particle.mTerm;
    float* r = particle.mRegisters;
    // Forces come before the render program and plugin, so both see the moved location.
    state.AccumulateForces(r, r + 3, particle.mMass, step);
    if (RUDOParticleScript* render = state.mRenderProgram.Get()) ExecuteParticleProgram(*render, system, particle, t0, t1);
    if (RUDOParticlePlugin* plugin = PluginFitting(state, system)) {
        // The record starts from the defaults, so the fields a plugin leaves
        // unwritten draw as a plain sprite; a plugin with nothing to draw
        // pushes nothing.
        YUTParticleSprite sprite;
        sprite.SetDefaults();
        if (plugin->OnRender(r, r + RUDOParticleSystem::FIXED_REGISTERS, sprite, t0, t1, particle.mTerm))
            system.PushSprite(sprite);
    }
    if (particle.mAge >= particle.mTerm) {
        // The next state is only entered here; its first step comes with the next StepParticle
        // call.
        if (RUDOParticleState* next = state.mNext.Get()) BeginParticle(*next, system, particle);
        else particle.SetState(nullptr);
    }
}
