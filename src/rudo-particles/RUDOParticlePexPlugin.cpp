// The emitter configuration plugin: reading the file (keys, registers,
// derived values) and the two hooks.
#include "rudo-particles/RUDOParticlePexPlugin.h"

#include <locale.h>
#include <tinyxml.h>
#include "rudo-datautil/RUDOXmlText.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "jb-gfx/JBGfxGLEnums.h"
#include "jb-math/JBFloat.h"
#include "jb-math/JBInterpolate.h"
#include "jb-vfs/JBFileSys.h"
#include "rudo-particles/RUDOParticleRandom.h"
#include "rudo-particles/RUDOParticleSystem.h"

namespace {

// Numbers as the C runtime's atof and atoi read them in the "C" locale,
// whatever locale the process runs in.
locale_t PexCLocale() {
    // The static is created on the first call and kept for the life of the process, so every
    // conversion shares one handle and none has to free it. Without it, a process running in a
    // locale with a decimal comma would read "0.5" as 0.
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}
float PexAtof(const char* s) { return s ? static_cast<float>(strtod_l(s, nullptr, PexCLocale())) : 0.0f; }
int32_t PexAtoi(const char* s) {
    // A null text reads as 0, as in PexAtof. Parsing stops at the first character that is not part
    // of a whole number, so "12.7" gives 12.
    if (!s) return 0;
    long long v = strtoll_l(s, nullptr, 10, PexCLocale());
    return static_cast<int32_t>(v);
}

// The first n attribute values of an element, in document order; missing ones 0.
void PexValues(const TiXmlElement* element, float* out, int n) {
    // Values are matched by position and attribute names are never looked at: swapping x and y in
    // the file swaps the values. Once the attributes run out, the remaining slots are filled with
    // 0, so the caller can use all n of them.
    const TiXmlAttribute* a = element->FirstAttribute();
    for (int i = 0; i < n; ++i) {
        out[i] = a ? PexAtof(a->Value()) : 0.0f;
        if (a) a = a->Next();
    }
}

// A file's blend factors are OpenGL's numbers whatever backend draws them
// (and whether or not one is running yet).
uint32_t PexBlend(int32_t gl) { return JBGfxGLBlendFactorFromNative(static_cast<uint32_t>(gl)); }

float PexRnd(float a, float b) { return RUDOParticleRandomInRange(a, b); }
// The low end of the range stops at 0 while the high end stays open: c 0.2 with v 0.5 draws from 0
// to 0.7, and c 0.9 with v 0.3 from 0.6 to 1.2. Colours and sizes use this so that a wide variance
// cannot make them negative.
float PexRndFloor0(float c, float v) { return PexRnd(c - v > 0.0f ? c - v : 0.0f, c + v); }

}  // namespace

bool RUDOParticlePexPlugin::LoadText(const char* path, const std::string& text, std::vector<std::string>* problems) {
    TiXmlDocument doc;
    RUDOParseXmlText(doc, text);
    // A document cut short still holds the elements read before the cut:
    // configured from those, the plugin would run on half its parameters.
    if (doc.Error()) {
        problems->push_back(std::string("not read: ") + (doc.ErrorDesc() ? doc.ErrorDesc() : "not XML") + " (line " +
                            std::to_string(doc.ErrorRow()) + ", column " + std::to_string(doc.ErrorCol()) + ")");
        return false;
    }
    // A document without any element passes a null root here, which LoadConfig reports and
    // refuses. Nothing in the plugin has been changed before this call.
    return LoadConfig(path, doc.FirstChildElement(), problems);
}

bool RUDOParticlePexPlugin::LoadConfig(const char* path, const TiXmlElement* root, std::vector<std::string>* problems) {
    const std::string directory = JBFileSys::GetPathDirectory(JBFileSys::GetAbsoluteFilePath(path).c_str());
    if (!root || std::strcmp(root->Value(), "particleEmitterConfig") != 0) {
        problems->push_back(root ? std::string("not read: the root element is \"") + root->Value() +
                                       "\", not \"particleEmitterConfig\""
                                 : std::string("not read: no root element"));
        return false;
    }
    // A count or a lifespan below zero (or not a number) has no meaning: the
    // derived rate would be negative, its emission count a negative number
    // converted to an unsigned one.
    auto usable = [problems](const char* key, const char* text, double value) {
        // The comparison is false for NaN and the second test stops infinity, so a value that
        // passes can go into the life and rate arithmetic below.
        if (value >= 0.0 && std::isfinite(value)) return true;
        problems->push_back(std::string(key) + " \"" + text + "\" refused: it must be a number of at least 0");
        return false;
    };
    // Register numbering restarts at 0, and TakeRegister then counts mSize up. The indexes follow
    // the order of elements in the file, so a parameter's register is known only through its
    // stored index.
    mSize = 0;
    auto ranged = [this](Ranged& r, float variance) {
        r.mVariance = variance;
        // With no variance the index is not set, and Particle() then returns mValue for every
        // particle. The range itself is worked out in OnInit, so the value and its variance may
        // come in either order in the file.
        if (variance != 0.0f) r.mRegister = TakeRegister();
    };
    for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* key = e->Value();
        // An element without attributes is skipped, leaving its parameter as it was; this also
        // guarantees that FirstAttribute() below is not null. Keys that match no branch are
        // ignored.
        if (!key || !*key || !e->FirstAttribute()) continue;
        float v[4];
        PexValues(e, v, 4);
        const char* first = e->FirstAttribute()->Value();
        auto is = [key](const char* name) { return std::strcmp(key, name) == 0; };
        if (is("angle")) mAngle = v[0];
        else if (is("angleVariance")) {
            mAngleVariance = v[0];
            if (v[0] != 0.0f) mAngleRegister = TakeRegister();
        } else if (is("blendFuncSource") || is("blendFuncDestination")) {
            const uint32_t factor = PexBlend(PexAtoi(first));
            // Zero from the conversion marks a number that is no blend factor; the member then
            // keeps its earlier value.
            if (!factor)
                problems->push_back(std::string(key) + " \"" + first +
                                    "\" refused: it must be an OpenGL blend factor (0, 1, 768 to 776)");
            else (is("blendFuncSource") ? mBlendSrc : mBlendDst) = factor;
        } else if (is("duration")) mDuration = v[0];
        else if (is("emitterType")) mEmitterType = PexAtoi(first);
        else if (is("finishColor")) std::memcpy(mFinishColor, v, sizeof v);
        else if (is("finishColorVariance")) {
            std::memcpy(mFinishColorVariance, v, sizeof v);
            // Each colour component is handled separately: one that varies only in alpha takes a
            // single register, and the other three are read from the fixed colour.
            for (int i = 0; i < 4; ++i)
                if (v[i] != 0.0f) mFinishColorRegister[i] = TakeRegister();
        } else if (is("finishParticleSize")) mFinishSize.mValue = v[0];
        else if (is("finishParticleSizeVariance") || is("FinishParticleSizeVariance")) ranged(mFinishSize, v[0]);
        else if (is("gravity")) {
            mGravity[0] = v[0];
            mGravity[1] = v[1];
        } else if (is("maxParticles")) {
            // The count stays signed until it has been checked, since "-5" converted straight to
            // unsigned would become a budget of over four billion.
            const int32_t count = PexAtoi(first);
            if (usable(key, first, count)) mMaxParticles = static_cast<uint32_t>(count);
        } else if (is("maxRadius")) mMaxRadius.mValue = v[0];
        else if (is("maxRadiusVariance")) ranged(mMaxRadius, v[0]);
        else if (is("minRadius")) mMinRadius = v[0];
        else if (is("particleLifeSpan")) {
            if (usable(key, first, v[0])) mLifeSpan = v[0];
        } else if (is("particleLifespanVariance")) {
            if (usable(key, first, v[0])) {
                mLifeSpanVariance = v[0];
                if (v[0] != 0.0f) mLifeSpanRegister = TakeRegister();
            }
        } else if (is("radialAcceleration")) mRadialAccel.mValue = v[0];
        else if (is("radialAccelVariance")) ranged(mRadialAccel, v[0]);
        else if (is("rotatePerSecond")) mRotPerSecond = v[0];
        else if (is("rotatePerSecondVariance")) mRotPerSecondVariance = v[0];
        else if (is("rotationEnd")) mRotEnd.mValue = v[0];
        else if (is("rotationEndVariance")) ranged(mRotEnd, v[0]);
        else if (is("rotationStart")) mRotStart.mValue = v[0];
        else if (is("rotationStartVariance")) ranged(mRotStart, v[0]);
        else if (is("sourcePosition")) {
            mSourcePos[0] = v[0];
            mSourcePos[1] = v[1];
        } else if (is("sourcePositionVariance")) {
            mSourcePosVariance[0] = v[0];
            mSourcePosVariance[1] = v[1];
        } else if (is("speed")) mSpeed.mValue = v[0];
        else if (is("speedVariance")) ranged(mSpeed, v[0]);
        else if (is("startColor")) std::memcpy(mStartColor, v, sizeof v);
        else if (is("startColorVariance")) {
            std::memcpy(mStartColorVariance, v, sizeof v);
            for (int i = 0; i < 4; ++i)
                if (v[i] != 0.0f) mStartColorRegister[i] = TakeRegister();
        } else if (is("startParticleSize")) mStartSize.mValue = v[0];
        else if (is("startParticleSizeVariance")) ranged(mStartSize, v[0]);
        else if (is("tangentialAcceleration")) mTangentialAccel.mValue = v[0];
        else if (is("tangentialAccelVariance")) ranged(mTangentialAccel, v[0]);
        else if (is("texture")) mTextureName = directory + first;
    }
    // These two are taken for every accepted file, after all the parameters. Both hooks also use
    // mStartXRegister as the sign that the plugin is configured, so they leave the registers alone
    // while it is -1.
    mStartXRegister = TakeRegister();
    mStartYRegister = TakeRegister();
    // This has to wait until the loop is over, because emitterType may stand anywhere in the file.
    // Type 0 is gravity mode, and any other number is treated as radial mode.
    if (mEmitterType == 0) {
        mVelocityXRegister = TakeRegister();
        mVelocityYRegister = TakeRegister();
    } else {
        mOrbitSpeedRegister = TakeRegister();
        mOrbitAngleRegister = TakeRegister();
    }
    mLifeMax = mLifeSpan + mLifeSpanVariance;
    // The minimum is held at 0, which shifts the average used below: a lifespan of 1 with variance
    // 3 gives 0 to 4, so an average of 2 and not 1.
    mLifeMin = mLifeSpan - mLifeSpanVariance > 0.0f ? mLifeSpan - mLifeSpanVariance : 0.0f;
    // Particles that live no time give no rate (an infinite one, or 0 / 0):
    // the effect emits nothing rather than 4294967295 particles at a time.
    if (!((mLifeMax + mLifeMin) * 0.5f > 0.0f)) {
        problems->push_back("no emission rate: the average particle life (particleLifeSpan) is 0");
        mPeriod = 0.0f;
        mEmission = 0;
        // Still a success: the registers and per-particle parameters are complete, and only the
        // emission values are zero.
        return true;
    }
    // The rate keeps the budget filled, replacing particles as fast as they die on average: 100
    // particles living 2 seconds on average need 50 a second, a period of 0.02.
    const float rate = static_cast<float>(mMaxParticles) / ((mLifeMax + mLifeMin) * 0.5f);
    mPeriod = 1.0f / rate;
    mEmission = 1;
    // Periods under 0.05 seconds are turned into larger, rarer emissions at the same rate. A
    // period of 0.02 gives ceil(2.5) = 3 particles every 0.06 seconds, which is still 50 a second.
    if (static_cast<double>(mPeriod) < 0.05) {
        const double count = std::ceil(0.05 / static_cast<double>(mPeriod));
        // Converting a double beyond the range of uint32_t is undefined, so the count is capped
        // first; this also covers the infinite count that a period of 0 gives.
        mEmission = count < 4294967295.0 ? static_cast<uint32_t>(count) : 0xFFFFFFFFu;
        mPeriod = static_cast<float>(mEmission) * mPeriod;
    }
    return true;
}

void RUDOParticlePexPlugin::OnInit(float* r, float* p) {
    if (mStartXRegister < 0) return;  // never configured: no registers of its own
    for (int i = 0; i < 4; ++i) {
        // Only components holding a register are drawn; OnRender reads the others from the
        // configured colour, by the same test on the index.
        if (mStartColorRegister[i] >= 0)
            p[mStartColorRegister[i]] = PexRndFloor0(mStartColor[i], mStartColorVariance[i]);
        if (mFinishColorRegister[i] >= 0)
            p[mFinishColorRegister[i]] = PexRndFloor0(mFinishColor[i], mFinishColorVariance[i]);
    }
    if (mStartSize.mRegister >= 0) p[mStartSize.mRegister] = PexRndFloor0(mStartSize.mValue, mStartSize.mVariance);
    if (mFinishSize.mRegister >= 0)
        p[mFinishSize.mRegister] = PexRndFloor0(mFinishSize.mValue, mFinishSize.mVariance);
    auto draw = [p](const Ranged& x) {
        if (x.mRegister >= 0) p[x.mRegister] = PexRnd(x.mValue - x.mVariance, x.mValue + x.mVariance);
    };
    draw(mRotStart);
    draw(mRotEnd);
    // In gravity mode the configured angle is added to the direction the particle already has: a
    // velocity of (0, 1) is 90 degrees, so an mAngle of 30 gives 120. A particle at rest counts as
    // 0 degrees. Radial mode ignores the incoming velocity.
    float a = mEmitterType == 0 ? static_cast<float>(atan2f(r[4], r[3]) * 57.29577951308232) + mAngle : mAngle;
    if (mAngleRegister >= 0) a += PexRnd(-mAngleVariance, mAngleVariance);
    const float radians = a * 0.017453292f;
    r[3] = JBFloat::Cos(radians);
    r[4] = JBFloat::Sin(radians);
    if (mEmitterType == 0) {
        float s = mSpeed.mValue;
        // The drawn speed must be the same one that goes into the velocity, so it is drawn once
        // and used for both.
        if (mSpeed.mRegister >= 0) s = p[mSpeed.mRegister] = PexRnd(mSpeed.mValue - mSpeed.mVariance, mSpeed.mValue + mSpeed.mVariance);
        p[mVelocityXRegister] = s * r[3];
        p[mVelocityYRegister] = s * r[4];
        draw(mRadialAccel);
        draw(mTangentialAccel);
    } else {
        p[mOrbitSpeedRegister] = mRotPerSecondVariance == 0.0f
                                     ? mRotPerSecond
                                     : PexRnd(mRotPerSecond - mRotPerSecondVariance, mRotPerSecond + mRotPerSecondVariance);
        float radius = mMaxRadius.mValue;
        if (mMaxRadius.mRegister >= 0)
            radius = p[mMaxRadius.mRegister] =
                PexRnd(mMaxRadius.mValue - mMaxRadius.mVariance, mMaxRadius.mValue + mMaxRadius.mVariance);
        // The stored start point becomes the centre of the orbit, one radius away along the angle.
        // OnRender subtracts the same offset, so the particle first appears where it was emitted:
        // at x 10 with angle 0 and radius 50 the centre is 60, and 60 - 50 is 10 again.
        r[0] += JBFloat::Cos(radians) * radius;
        r[1] += JBFloat::Sin(radians) * radius;
        p[mOrbitAngleRegister] = a;
    }
    p[mStartXRegister] = mSourcePos[0] + r[0] + PexRnd(-mSourcePosVariance[0], mSourcePosVariance[0]);
    p[mStartYRegister] = mSourcePos[1] + r[1] + PexRnd(-mSourcePosVariance[1], mSourcePosVariance[1]);
    r[0] = p[mStartXRegister];
    r[1] = p[mStartYRegister];
    // The direction above is only the plugin's: the plugin moves the
    // particle by its own velocity, so the particle's own velocity stops
    // here (else the state's integration would add it a second time).
    r[3] = r[4] = 0.0f;
}

bool RUDOParticlePexPlugin::OnRender(float* r, float* p, YUTParticleSprite& sprite, float t0, float t1, float term) {
    if (mStartXRegister < 0) return false;
    const uint32_t linear = JBInterpolate::LINEAR;
    // t1 is the share of the life that has passed, so it serves directly as the blend position
    // between start and finish values.
    for (int i = 0; i < 4; ++i) {
        float s = mStartColorRegister[i] >= 0 ? p[mStartColorRegister[i]] : mStartColor[i];
        float f = mFinishColorRegister[i] >= 0 ? p[mFinishColorRegister[i]] : mFinishColor[i];
        sprite.mColor[i] = JBInterpolate::Interpolate(linear, s, f, t1);
    }
    const float s = mStartSize.Particle(p), f = mFinishSize.Particle(p);
    sprite.mScale[0] = sprite.mScale[1] = s == f ? s : JBInterpolate::Interpolate(linear, s, f, t1);
    const float rs = mRotStart.Particle(p), re = mRotEnd.Particle(p);
    sprite.mRot[2] = rs == re ? rs : JBInterpolate::Interpolate(linear, rs, re, t1);
    if (mEmitterType == 0) {
        const float d[2] = {r[0] - p[mStartXRegister], r[1] - p[mStartYRegister]};
        float a[2] = {0.0f, 0.0f};
        // The variance counts too: a mean of 0 with a variance still gives single particles an
        // acceleration.
        const bool radial = mRadialAccel.mValue != 0.0f || mRadialAccel.mVariance != 0.0f;
        const bool tangential = mTangentialAccel.mValue != 0.0f || mTangentialAccel.mVariance != 0.0f;
        if (radial || tangential) {
            const float dist = JBFloat::Sqrt(d[0] * d[0] + d[1] * d[1]);
            // A particle still exactly on its start point has no direction; zero here avoids 0 /
            // 0, which would put NaN into its velocity for good.
            const float n[2] = {dist == 0.0f ? 0.0f : d[0] / dist, dist == 0.0f ? 0.0f : d[1] / dist};
            if (radial) {
                const float k = mRadialAccel.Particle(p);
                a[0] += k * n[0];
                a[1] += k * n[1];
            }
            if (tangential) {
                const float k = mTangentialAccel.Particle(p);
                // The tangent is the radial direction turned by a quarter: with n (1, 0) and k 10
                // the acceleration is (0, 10).
                a[0] -= k * n[1];
                a[1] += k * n[0];
            }
        }
        a[0] += mGravity[0];
        a[1] += mGravity[1];
        // t0 and t1 are shares of the life and term is its length in seconds: from 0.50 to 0.51 of
        // a 2 second life is a step of 0.02 seconds.
        const float dt = (t1 - t0) * term;
        // Velocity is updated before position, so the move already uses the new velocity; swapping
        // the two would change the path.
        p[mVelocityXRegister] += a[0] * dt;
        p[mVelocityYRegister] += a[1] * dt;
        r[1] += dt * p[mVelocityYRegister];
        r[0] += dt * p[mVelocityXRegister];
    } else {
        // The orbit angle is kept in degrees and accumulates over the steps: 90 degrees a second
        // over 0.02 seconds adds 1.8.
        p[mOrbitAngleRegister] += (t1 - t0) * term * p[mOrbitSpeedRegister];
        const float radius = JBInterpolate::Interpolate(linear, mMaxRadius.Particle(p), mMinRadius, t1);
        const float angle = p[mOrbitAngleRegister] * 0.017453292f;
        // The position is rebuilt from the centre at each step, so changes made to r elsewhere do
        // not last here, whereas gravity mode adds to r and keeps them. The minus signs must match
        // the offset added in OnInit.
        r[0] = p[mStartXRegister] - JBFloat::Cos(angle) * radius;
        r[1] = p[mStartYRegister] - JBFloat::Sin(angle) * radius;
    }
    sprite.mLoc[0] = r[0];
    sprite.mLoc[1] = r[1];
    sprite.mDeckIndex = 1;
    return true;
}
