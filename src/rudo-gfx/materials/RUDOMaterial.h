// RUDOMaterialBase: a partial render state. Each field (shader, texture,
// blend mode, colour mask, cull mode, depth test, depth mask, stencil mode,
// draw flag) counts only once its bit is in the set mask; an unset field lets
// an enclosing material's value through when the material stack composes
// them (RUDOMaterialMgr.h). RUDOMaterial adds what only stored materials
// carry: textures per texture unit and lights per light id.
//
// Sections: the state with its set bits; the stored material.
#pragma once

#include <cstdint>
#include <vector>

#include "jb-core/JBStrongPtr.h"
#include "rudo-gfx/state/RUDOBlendMode.h"
#include "rudo-gfx/state/RUDOGfxStateGPUCache.h"
#include "rudo-gfx/shaders/RUDOShaderProgram.h"
#include "rudo-gfx/textures/RUDOTextureBase.h"
#include "rudo-lua/object/RUDOLuaObject.h"

// ---------------------------------------------------------------------------
// The state with its set bits

class RUDOMaterialBase {
public:
    enum : uint32_t {
        BLEND_MODE = 0x01,
        CULL_MODE = 0x02,
        DEPTH_MASK = 0x04,
        DEPTH_TEST = 0x08,
        STENCIL_MODE = 0x10,
        COLOR_MASK = 0x20,
        SHADER = 0x40,
        TEXTURE = 0x80,
        DRAW_ENABLED = 0x100,
        ALL_FIELDS = 0x1FF,
    };

    // Every field at its default, nothing set. Copies copy the set mask too
    // and hold their own references to the shader and the texture.
    RUDOMaterialBase() = default;

    // Setters store the value and set its bit.
    void SetBlendMode(const RUDOBlendMode& mode) {
        mBlendMode = mode;
        mSetMask |= BLEND_MODE;
    }
    void SetColorMask(bool r, bool g, bool b, bool a) {
        mColorMask = static_cast<uint8_t>((r ? 1 : 0) | (g ? 2 : 0) | (b ? 4 : 0) | (a ? 8 : 0));
        mSetMask |= COLOR_MASK;
    }
    void SetCullMode(uint32_t mode) {
        mCullMode = mode;
        mSetMask |= CULL_MODE;
    }
    void SetDepthMask(bool mask) {
        mDepthMask = mask;
        mSetMask |= DEPTH_MASK;
    }
    void SetDepthTest(uint32_t func) {
        mDepthTest = func;
        mSetMask |= DEPTH_TEST;
    }
    void SetStencilMode(const RUDOStencilMode& mode) {
        mStencilMode = mode;
        mSetMask |= STENCIL_MODE;
    }
    void SetDrawEnabled(bool enabled) {
        mDrawEnabled = enabled;
        mSetMask |= DRAW_ENABLED;
    }
    // A shader or texture sets its bit; null clears it.
    void SetShader(RUDOShader* shader);
    void SetTexture(RUDOTextureBase* texture);

    // Clearers drop the bit and keep the stored value (getters still see it).
    void ClearBlendMode() { mSetMask &= ~BLEND_MODE; }
    void ClearColorMask() { mSetMask &= ~COLOR_MASK; }
    void ClearCullMode() { mSetMask &= ~CULL_MODE; }
    void ClearDepthMask() { mSetMask &= ~DEPTH_MASK; }
    void ClearDepthTest() { mSetMask &= ~DEPTH_TEST; }
    void ClearStencilMode() { mSetMask &= ~STENCIL_MODE; }
    void ClearDrawEnabled() { mSetMask &= ~DRAW_ENABLED; }

    // Every field back to its default (shader and texture let go), nothing set.
    void Reset();
    // The fields of `mask` back to their defaults and their bits cleared;
    // nothing when none of them is set.
    void ResetFields(uint32_t mask);

    bool IsSet(uint32_t bits) const { return (mSetMask & bits) != 0; }
    uint32_t GetSetMask() const { return mSetMask; }

    JBStrongPtr<RUDOShader> mShader;
    JBStrongPtr<RUDOTextureBase> mTexture;
    RUDOBlendMode mBlendMode;
    uint8_t mColorMask = 15;  // bit 0 red, 1 green, 2 blue, 3 alpha
    uint32_t mCullMode = 0;   // 0: no culling
    uint32_t mDepthTest = 0;  // 0: no depth test
    bool mDepthMask = false;
    RUDOStencilMode mStencilMode;
    bool mDrawEnabled = true;
    uint32_t mSetMask = 0;
};

// ---------------------------------------------------------------------------
// The stored material

class RUDOMaterial : public RUDOMaterialBase {
public:
    static constexpr uint32_t MAX_LIGHTS = 256;
    static constexpr uint32_t MAX_UNITS = 32;

    struct UnitTexture {
        uint32_t mUnit;
        JBStrongPtr<RUDOTextureBase> mTexture;
    };
    struct LightEntry {
        uint32_t mID;
        JBStrongPtr<RUDOLuaObject> mLight;
    };

    virtual ~RUDOMaterial() = default;
    RUDOMaterial() = default;
    RUDOMaterial(const RUDOMaterial&) = default;
    RUDOMaterial& operator=(const RUDOMaterial&) = default;

    // The base texture (RUDOMaterialBase::SetTexture).
    using RUDOMaterialBase::SetTexture;
    // Units of 32 and above are ignored. A texture replaces the unit's entry
    // or comes first in the list; null removes the unit's entry.
    void SetUnitTexture(uint32_t unit, RUDOTextureBase* texture);
    // Units of 32 and above: the base texture. Otherwise the unit's entry;
    // without one the base texture for unit 0, null for any other unit.
    RUDOTextureBase* GetUnitTexture(uint32_t unit) const;
    // The same rules for lights, ids below 256. Lights are kept for scripts
    // to read back; the material stack does not compose them. A light is a
    // scene-graph node (RUDOLight, in the simulation area above this one),
    // held here as the Lua object it is; IsLight tells one from others.
    void SetLight(uint32_t id, RUDOLuaObject* light);
    RUDOLuaObject* GetLight(uint32_t id) const;
    static bool IsLight(const RUDOLuaObject* object);

    // In list order: the latest unit first.
    const std::vector<UnitTexture>& GetUnitTextures() const { return mUnitTextures; }

private:
    std::vector<UnitTexture> mUnitTextures;
    std::vector<LightEntry> mLights;
};
