// Material state: shader and texture setters, resets, unit textures and lights.
#include "rudo-gfx/materials/RUDOMaterial.h"

#include <algorithm>

// Named only: its type record is all a material needs to know a light.
class RUDOLight;

// Null lets the old shader go as well as clearing the bit, unlike the inline Clear methods, which
// keep the stored value.
void RUDOMaterialBase::SetShader(RUDOShader* shader) {
    mShader = shader;
    mSetMask = shader ? (mSetMask | SHADER) : (mSetMask & ~SHADER);
}

void RUDOMaterialBase::SetTexture(RUDOTextureBase* texture) {
    mTexture = texture;
    mSetMask = texture ? (mSetMask | TEXTURE) : (mSetMask & ~TEXTURE);
}

void RUDOMaterialBase::Reset() {
    mShader.Release();
    mTexture.Release();
    mBlendMode = RUDOBlendMode();
    // All four colour channels on. The defaults here repeat the member initialisers and the ones
    // in ResetFields, so a new default has to go into all three places.
    mColorMask = 15;
    mCullMode = 0;
    mDepthTest = 0;
    mDepthMask = false;
    mStencilMode = RUDOStencilMode();
    mDrawEnabled = true;
    mSetMask = 0;
}

void RUDOMaterialBase::ResetFields(uint32_t mask) {
    // One set bit among those named is enough to go on, and then every named field is reset,
    // including one whose own bit is clear. If no named bit is set, a value kept by a Clear method
    // survives.
    if (!(mask & mSetMask)) return;
    if ((mask & ALL_FIELDS) == ALL_FIELDS) {
        Reset();
        return;
    }
    if (mask & SHADER) mShader.Release();
    if (mask & TEXTURE) mTexture.Release();
    if (mask & BLEND_MODE) mBlendMode = RUDOBlendMode();
    if (mask & COLOR_MASK) mColorMask = 15;
    if (mask & CULL_MODE) mCullMode = 0;
    if (mask & DEPTH_TEST) mDepthTest = 0;
    if (mask & DEPTH_MASK) mDepthMask = false;
    if (mask & STENCIL_MODE) mStencilMode = RUDOStencilMode();
    if (mask & DRAW_ENABLED) mDrawEnabled = true;
    mSetMask &= ~mask;
}

void RUDOMaterial::SetUnitTexture(uint32_t unit, RUDOTextureBase* texture) {
    if (unit >= MAX_UNITS) return;
    auto same = [unit](const UnitTexture& e) { return e.mUnit == unit; };
    if (!texture) {
        mUnitTextures.erase(std::remove_if(mUnitTextures.begin(), mUnitTextures.end(), same), mUnitTextures.end());
        return;
    }
    // A known unit is replaced where it stands, which keeps one entry per unit; only a new unit
    // goes to the front. Setting units 0, 3 and 0 again leaves the order 3, 0.
    auto it = std::find_if(mUnitTextures.begin(), mUnitTextures.end(), same);
    if (it != mUnitTextures.end()) it->mTexture = texture;
    else mUnitTextures.insert(mUnitTextures.begin(), UnitTexture{unit, texture});
}

RUDOTextureBase* RUDOMaterial::GetUnitTexture(uint32_t unit) const {
    if (unit >= MAX_UNITS) return mTexture;
    for (const UnitTexture& e : mUnitTextures)
        if (e.mUnit == unit) return e.mTexture;
    // Reached only when the unit has no entry, so an explicit entry for unit 0 wins over the base
    // texture.
    return unit == 0 ? mTexture.Get() : nullptr;
}

void RUDOMaterial::SetLight(uint32_t id, RUDOLuaObject* light) {
    if (id >= MAX_LIGHTS) return;
    auto same = [id](const LightEntry& e) { return e.mID == id; };
    if (!light) {
        mLights.erase(std::remove_if(mLights.begin(), mLights.end(), same), mLights.end());
        return;
    }
    auto it = std::find_if(mLights.begin(), mLights.end(), same);
    if (it != mLights.end()) it->mLight = light;
    else mLights.insert(mLights.begin(), LightEntry{id, light});
}

RUDOLuaObject* RUDOMaterial::GetLight(uint32_t id) const {
    // Needs no range check: SetLight stores no id of 256 or more, so such an id finds nothing and
    // gives null.
    for (const LightEntry& e : mLights)
        if (e.mID == id) return e.mLight;
    return nullptr;
}

bool RUDOMaterial::IsLight(const RUDOLuaObject* object) {
    const RTTIBase* base = object;
    // RUDOLight is only declared here, which rules out dynamic_cast, so the object's runtime type
    // record is asked instead. A null object converts to a null base and gives false.
    return base && base->typeRecord->AsType(RTTITypeRecord::Get<RUDOLight>(), base->self) != nullptr;
}
