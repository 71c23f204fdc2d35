// RUDOSimplexNoise: smooth gradient noise for scripts (JBSimplexNoise), one
// noise context per object, made for seed 0 and replaced by "seed". An
// object left without a context (an allocation failed) answers 0.
#pragma once

#include "rudo-datautil/JBSimplexNoise.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDOSimplexNoise : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSimplexNoise)
    RUDOSimplexNoise() {
        JB_RTTI_INIT(RUDOLuaObject);
        JBSimplexNoise::Create(0, &mContext);
    }
    ~RUDOSimplexNoise() override { JBSimplexNoise::Destroy(mContext); }

    void Seed(uint32_t seed) {
        JBSimplexNoise::Destroy(mContext);
        JBSimplexNoise::Create(seed, &mContext);
    }
    const JBSimplexNoise* GetContext() const { return mContext; }

private:
    JBSimplexNoise* mContext = nullptr;
};
