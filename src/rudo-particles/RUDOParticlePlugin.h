// Particle plugins: native code a particle state runs for each particle
// beside its programs. A plugin owns the particle registers from index 6
// on (its size says how many), fills them when a particle begins in the
// state (OnInit) and, at every step, moves the particle and fills the
// sprite the state then pushes (OnRender).
//
// RUDOParticleCallbackPlugin forwards both hooks to two native functions a
// host sets; without a render function it has no sprite to push.
#pragma once

#include <cstdint>

#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaObject.h"

struct YUTParticleSprite;

class RUDOParticlePlugin : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACE_BASE(RUDOParticlePlugin)
    JB_RTTI_TYPENAME(RUDOParticlePlugin)
    RUDOParticlePlugin() { JB_RTTI_INIT(RUDOLuaObject); }
    RUDOLuaClass* GetClassObject() override { return nullptr; }

    virtual void OnInit(float* particle, float* plugin) = 0;
    // Fills `sprite` (which starts from the defaults: location 0, rotation
    // 0, scale 1, colour 1, deck index 1); false when there is no sprite to
    // push.
    virtual bool OnRender(float* particle, float* plugin, YUTParticleSprite& sprite, float t0, float t1,
                          float term) = 0;

    uint32_t mSize = 0;
};

class RUDOParticleCallbackPlugin : public RUDOParticlePlugin {
public:
    using InitFunc = void (*)(float* particle, float* plugin);
    using RenderFunc = void (*)(float* particle, float* plugin, YUTParticleSprite& sprite, float t0, float t1,
                                float term);

    RUDO_LUA_FACTORY_CLASS(RUDOParticleCallbackPlugin)
    RUDOParticleCallbackPlugin() { JB_RTTI_INIT(RUDOParticlePlugin); }

    // The host's hooks (either may be null).
    void SetCallbacks(InitFunc init, RenderFunc render) {
        mInitFunc = init;
        mRenderFunc = render;
    }
    void OnInit(float* particle, float* plugin) override {
        if (mInitFunc) mInitFunc(particle, plugin);
    }
    bool OnRender(float* particle, float* plugin, YUTParticleSprite& sprite, float t0, float t1,
                  float term) override {
        if (!mRenderFunc) return false;
        mRenderFunc(particle, plugin, sprite, t0, t1, term);
        return true;
    }

    InitFunc mInitFunc = nullptr;
    RenderFunc mRenderFunc = nullptr;
};
