// The material stack: pushes, composition, pops, and loading the GPU cache.
#include "rudo-gfx/materials/RUDOMaterialMgr.h"

#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialBatch.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"

// Merges pushed materials into one current state for the GPU cache. A push saves the set mask and
// the length of the clear list, then Compose fills in the fields that are still unset, so an outer
// setting wins over an inner one. Pop uses those two saved values to take the frame's additions
// back out, which means pushes and pops must pair up.
RUDOMaterialMgr::RUDOMaterialMgr() {
    JB_RTTI_INIT(RTTIBase);
    mFrames.reserve(8);
    mClears.reserve(32);
}

void RUDOMaterialMgr::Push(const RUDOMaterial* material) {
    mFrames.push_back(Frame{mSetMask, static_cast<uint32_t>(mClears.size())});
    if (material) Compose(*material);
}

void RUDOMaterialMgr::PushBatch(RUDOMaterialBatchBase* batch, uint32_t index) {
    Push(nullptr);
    // One frame covers the whole chain, so a single Pop undoes it. The batch's own material comes
    // first, so its fields beat those of its parents.
    for (RUDOMaterialBatchBase* b = batch; b; b = b->GetParent())
        if (const RUDOMaterial* m = b->GetMaterial(index)) Compose(*m);
}

void RUDOMaterialMgr::Compose(const RUDOMaterial& m) {
    // With mask 0b001 set and a material of 0b011, fresh is 0b010 and just the second field is
    // copied.
    const uint32_t fresh = m.mSetMask & ~mSetMask & ALL_FIELDS;
    if (fresh) {
        if (fresh & SHADER) mShader = m.mShader;
        if (fresh & TEXTURE) mTexture = m.mTexture;
        if (fresh & BLEND_MODE) mBlendMode = m.mBlendMode;
        if (fresh & COLOR_MASK) mColorMask = m.mColorMask;
        if (fresh & CULL_MODE) mCullMode = m.mCullMode;
        if (fresh & DEPTH_TEST) mDepthTest = m.mDepthTest;
        if (fresh & DEPTH_MASK) mDepthMask = m.mDepthMask;
        if (fresh & STENCIL_MODE) mStencilMode = m.mStencilMode;
        if (fresh & DRAW_ENABLED) mDrawEnabled = m.mDrawEnabled;
        mSetMask |= fresh;
    }
    // Unit textures need a frame to be undone by.
    const uint32_t depth = static_cast<uint32_t>(mFrames.size());
    if (!depth) return;
    for (const RUDOMaterial::UnitTexture& u : m.GetUnitTextures()) {
        if (u.mUnit >= MAX_UNITS) continue;
        Global& g = mGlobals[u.mUnit];
        if (g.mDepth >= depth) {
            // Set by this same frame: the later material of the frame replaces it.
            g.mValue = u.mTexture;
            continue;
        }
        if (g.mDepth && g.mValue) continue;  // an outer frame holds the unit
        // Noted once per frame and unit: a replacement within the same frame skips this, as its
        // entry is already there. A unit held with a null texture counts as free and gets here
        // too.
        mClears.push_back(&g);
        g.mValue = u.mTexture;
        g.mDepth = depth;
    }
}

void RUDOMaterialMgr::Pop() {
    if (mFrames.empty()) return;
    const Frame frame = mFrames.back();
    mFrames.pop_back();
    // Fields missing from the saved mask go back to unset. With 0b001 saved and 0b101 current, the
    // third field is reset and the first one stays.
    if (mFrames.empty()) Reset();
    else ResetFields(~frame.mSavedMask & ALL_FIELDS);
    for (size_t i = frame.mFirstClear; i < mClears.size(); ++i) {
        mClears[i]->mValue = nullptr;
        mClears[i]->mDepth = 0;
    }
    mClears.resize(frame.mFirstClear);
}

void RUDOMaterialMgr::SetShaderById(uint32_t id) {
    if (mSetMask & SHADER) return;
    RUDOShaderMgr* shaders = RUDOShaderMgr::Affirm();
    SetShader(shaders ? shaders->GetShader(id) : nullptr);
}

bool RUDOMaterialMgr::LoadGfxState(RUDOGfxStateGPUCache& gpu) {
    gpu.SetBlendMode(mBlendMode);
    gpu.SetCullFunc(mCullMode);
    gpu.SetDepthMask(mDepthMask);
    gpu.SetDepthFunc(mDepthTest);
    gpu.SetTexture(mTexture, 0);
    gpu.SetColorMask(mColorMask);
    gpu.SetStencilMode(mStencilMode);
    return gpu.SetShader(mShader);
}

bool RUDOMaterialMgr::LoadGfxState() {
    RUDOGfxMgr* mgr = RUDOGfxMgr::Get();
    return mgr ? LoadGfxState(mgr->GetGfxState()) : false;
}

RUDOTextureBase* RUDOMaterialMgr::GetTexture(uint32_t unit) const {
    if (unit < MAX_UNITS && mGlobals[unit].mValue) return mGlobals[unit].mValue;
    return mTexture;
}
