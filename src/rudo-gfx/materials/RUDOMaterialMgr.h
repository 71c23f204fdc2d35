// RUDOMaterialMgr: the per-context material stack. Layers, props and decks
// push the materials they draw with; the manager merges them into one
// current state in which the outermost setting of each field wins, hands it
// to the GPU state cache before a draw, and a pop undoes exactly what its
// push merged. Unit textures of materials are kept per texture unit with
// the depth that set them (the outermost again wins) for shader programs'
// texture bindings. Also the switch mask that material batch switches read.
// Render thread only; pushing and popping allocate nothing once the stacks
// have grown to the depth a frame uses.
#pragma once

#include <cstdint>
#include <vector>

#include "jb-core/JBContext.h"
#include "rudo-gfx/materials/RUDOMaterial.h"

class RUDOGfxStateGPUCache;
class RUDOMaterialBatchBase;

class RUDOMaterialMgr : public JBContextClass<RUDOMaterialMgr, RTTIBase>, public RUDOMaterialBase {
public:
    static constexpr uint32_t MAX_UNITS = RUDOMaterial::MAX_UNITS;

    JB_RTTI_TYPENAME(RUDOMaterialMgr)
    RUDOMaterialMgr();

    // A frame that remembers the current set mask; then the material merged.
    void Push(const RUDOMaterial* material = nullptr);
    // A frame; then the batch's material for the index merged, and that of
    // each parent batch in turn (a batch or none).
    void PushBatch(RUDOMaterialBatchBase* batch, uint32_t index);
    // Merges the fields the current state has not set yet, and the unit
    // textures no outer frame holds.
    void Compose(const RUDOMaterial& material);
    // Undoes the last push; the outermost pop resets everything. Nothing on
    // an empty stack.
    void Pop();
    // The built-in shader `id` when no shader is set.
    void SetShaderById(uint32_t id);
    // The current state to the GPU cache (set or not), the draw flag aside:
    // blend, cull, depth mask, depth test, texture on unit 0, colour mask,
    // stencil, shader; answers whether the shader is ready to draw.
    bool LoadGfxState(RUDOGfxStateGPUCache& gpu);
    bool LoadGfxState();
    // The texture the stack holds for a unit (a material global id), else
    // the current texture; ids outside the units count as none held.
    RUDOTextureBase* GetTexture(uint32_t unit) const;

    uint32_t GetSwitchMask() const { return static_cast<uint32_t>(mSwitchMask); }
    void SetSwitchMask(uint32_t mask) { mSwitchMask = static_cast<int32_t>(mask); }
    uint32_t GetDepth() const { return static_cast<uint32_t>(mFrames.size()); }

private:
    struct Global {
        RUDOTextureBase* mValue = nullptr;  // not owned: a pushed material holds it
        uint32_t mDepth = 0;                // the frame count that set it; 0 unset
    };
    struct Frame {
        uint32_t mSavedMask;
        uint32_t mFirstClear;  // its clear commands: mClears from here on
    };
    Global mGlobals[MAX_UNITS];
    std::vector<Frame> mFrames;
    std::vector<Global*> mClears;
    int32_t mSwitchMask = -1;
};
