// Random numbers for scripts: the per-context RUDOMath with one shared
// generator ("randSFMT", "seedSFMT") and RUDORandom objects with a generator
// each ("rand", "seed"). Both seed from the clock when made and map one
// 32-bit draw to a closed range the same way (JBSfmt::Range).
#pragma once

#include "jb-core/JBContext.h"
#include "rudo-datautil/JBSfmt.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

// A generator state from jb_calloc, seeded from the clock; freed with jb_free.
class JBSfmtGenerator {
public:
    JBSfmtGenerator();
    ~JBSfmtGenerator();
    JBSfmtGenerator(const JBSfmtGenerator&) = delete;
    JBSfmtGenerator& operator=(const JBSfmtGenerator&) = delete;

    void Seed(uint32_t seed) { JBSfmt::InitGenRand(*mState, seed); }
    uint32_t Next() { return JBSfmt::GenRand32(*mState); }
    double Draw(double lo, double hi) { return JBSfmt::Range(Next(), lo, hi); }

private:
    JBSfmtState* mState;
};

class RUDOMath : public JBContextClass<RUDOMath, RUDOLuaObject> {
public:
    RUDO_LUA_SINGLETON_CLASS(RUDOMath)
    RUDOMath() { JB_RTTI_INIT(RUDOLuaObject); }
    JBSfmtGenerator& GetGenerator() { return mGenerator; }

private:
    JBSfmtGenerator mGenerator;
};

class RUDORandom : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDORandom)
    RUDORandom() { JB_RTTI_INIT(RUDOLuaObject); }
    JBSfmtGenerator& GetGenerator() { return mGenerator; }

private:
    JBSfmtGenerator mGenerator;
};
