// RUDOParticlePexPlugin: a particle plugin configured from a particle
// emitter configuration file (XML, root "particleEmitterConfig", one
// parameter per child element, values in its attributes by position). It
// gives every new particle its start values and moves and colours it in
// gravity mode (a velocity under gravity with radial and tangential
// acceleration about the start point) or radial mode (an orbit whose radius
// eases from the maximum to the minimum over the life). The whole-effect
// parameters (budget, lifespan, emission rate, duration, blend, texture)
// are derived on loading for scripts to apply.
//
// A parameter with a non-zero variance takes a plugin register, drawn once
// per particle at OnInit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rudo-particles/RUDOParticlePlugin.h"

class TiXmlElement;

class RUDOParticlePexPlugin : public RUDOParticlePlugin {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOParticlePexPlugin)
    RUDOParticlePexPlugin() { JB_RTTI_INIT(RUDOParticlePlugin); }

    struct Ranged {
        float mValue = 0.0f;
        float mVariance = 0.0f;
        int32_t mRegister = -1;
        float Particle(const float* p) const { return mRegister >= 0 ? p[mRegister] : mValue; }
    };

    // Reads the document's first element; `path` locates the texture.
    // False, reading nothing, when it is missing or not
    // "particleEmitterConfig". Values that cannot be (a negative count or
    // lifespan) are refused, keeping the value before; then the whole-effect
    // values are derived (none without a positive average life). Each
    // failure and refusal adds one line to `problems`, without the path.
    bool LoadConfig(const char* path, const TiXmlElement* root, std::vector<std::string>* problems);
    // Parses XML text as a configuration file at `path`. Text that is not a
    // whole XML document (empty, malformed or cut short) configures nothing:
    // the plugin keeps its construction state, and `problems` gets the
    // parser's reason with its line and column.
    bool LoadText(const char* path, const std::string& text, std::vector<std::string>* problems);

    void OnInit(float* particle, float* plugin) override;
    bool OnRender(float* particle, float* plugin, YUTParticleSprite& sprite, float t0, float t1,
                  float term) override;

    uint32_t mMaxParticles = 0;
    int32_t mEmitterType = 0;
    float mLifeSpan = 0.0f, mLifeSpanVariance = 0.0f;
    float mLifeMin = 0.0f, mLifeMax = 0.0f;
    int32_t mLifeSpanRegister = -1;
    float mAngle = 0.0f, mAngleVariance = 0.0f;
    int32_t mAngleRegister = -1;
    float mStartColor[4] = {};
    float mStartColorVariance[4] = {};
    int32_t mStartColorRegister[4] = {-1, -1, -1, -1};
    float mFinishColor[4] = {};
    float mFinishColorVariance[4] = {};
    int32_t mFinishColorRegister[4] = {-1, -1, -1, -1};
    Ranged mStartSize, mFinishSize;
    float mGravity[2] = {};
    Ranged mMaxRadius;
    float mMinRadius = 0.0f;
    Ranged mRadialAccel, mTangentialAccel;
    Ranged mRotStart, mRotEnd;
    Ranged mSpeed;
    float mRotPerSecond = 0.0f, mRotPerSecondVariance = 0.0f;
    float mSourcePos[2] = {};
    float mSourcePosVariance[2] = {};
    float mDuration = 0.0f;
    uint32_t mBlendSrc = 0, mBlendDst = 0;
    std::string mTextureName;
    int32_t mStartXRegister = -1, mStartYRegister = -1;
    int32_t mVelocityXRegister = -1, mVelocityYRegister = -1;
    int32_t mOrbitSpeedRegister = -1, mOrbitAngleRegister = -1;
    uint32_t mEmission = 0;
    float mPeriod = 0.0f;

private:
    int32_t TakeRegister() { return static_cast<int32_t>(mSize++); }
};
