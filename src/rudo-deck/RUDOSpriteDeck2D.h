// RUDOSpriteDeck2D: the general 2D deck, a library of textured quads. Four
// arrays: quads (model-space corners), UV quads, sprites that pair a UV quad,
// a quad and a material index, and sprite lists that group a run of sprites
// into one item.
//
// Items: with sprites, item i is sprite list i % listCount when there are
// lists (its sprites taken as (base + k) % spriteCount), else sprite
// i % spriteCount; without sprites, item i is quad i % quadCount with the UV
// quad of the same index (the full texture when there is none) and material
// i % quadCount; with no quads either, the one item is the half-unit square
// over the full texture with material 0.
//
// A sprite whose quad lies outside the quads is skipped when drawing and in
// bounds; one whose UV quad lies outside the UV quads draws the full texture.
// Entries made by growing an array read as zeros until set.
#pragma once

#include <cstdint>

#include "jb-core/JBLeanArray.h"
#include "jb-math/JBQuad.h"
#include "rudo-deck/RUDODeck.h"
#include "rudo-gfx/materials/RUDOMaterialBatchHolder.h"

class RUDOTextureBase;

struct RUDOSprite {
    uint32_t mUVQuad;
    uint32_t mQuad;
    uint32_t mMaterial;
};

struct RUDOSpriteList {
    uint32_t mBase;
    uint32_t mSize;
};

class RUDOSpriteDeck2D : public RUDODeck, public RUDOMaterialBatchHolder {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSpriteDeck2D)
    RUDOSpriteDeck2D() { JB_RTTI_INIT(RUDODeck, RUDOMaterialBatchHolder); }

    // RUDODeck
    JBBounds GetBounds() override;
    void Draw(uint32_t index) override;
    JBBounds GetBounds(uint32_t index) override;
    bool Inside(uint32_t index, const JBMetaVec3D<float>& point, uint32_t granularity, float pad) override;
    bool Inside(uint32_t index, const JBMetaVec2D<float>& point, uint32_t granularity, float pad) override;
    // An item of one sprite (or a quad, or the default square) with its material.
    bool GetQuadItem(uint32_t index, RUDOTexturedQuad& quad, RUDOMaterial*& material) override;
    using RUDODeck::GetBounds;

    // Every sprite (0, 0, 0).
    void ReserveSprites(uint32_t count);
    // Grows the sprites to index + 1 when shorter; all indices 0-based.
    void SetSprite(uint32_t index, uint32_t uvQuad, uint32_t quad, uint32_t material);
    // Grow to `size` entries when shorter; false when that fails (the array stays as it was).
    // Entries an array may grow to by setting one (as many as a reserve may make).
    static constexpr uint64_t kMaxEntries = 1u << 22;
    bool AffirmQuads(uint64_t size);
    bool AffirmUVQuads(uint64_t size);
    bool AffirmSprites(uint64_t size);
    bool AffirmSpriteLists(uint64_t size);
    bool ReserveQuads(uint64_t count);
    bool ReserveUVQuads(uint64_t count);
    bool ReserveSpriteLists(uint64_t count);
    // 0-based; grows when shorter. SetQuad marks the bounds dirty.
    void SetQuad(uint32_t index, const JBQuad& quad);
    void SetUVQuad(uint32_t index, const JBQuad& quad);
    void SetSpriteList(uint32_t index, uint32_t base, uint32_t size);
    // The deck made of one texture: material 0 holds it, quad 0 is the
    // rectangle (-w/2, -h/2, w/2, h/2) in whole pixels (an odd size loses one).
    void InitFromTexture(RUDOTextureBase* texture);

    // Every quad (or UV quad) by the XY part of the affine.
    void TransformQuads(const JBMetaAffine3D<float>& m);
    void TransformUVQuads(const JBMetaAffine3D<float>& m);

    JBLeanArray<JBQuad> mUVQuads;
    JBLeanArray<JBQuad> mQuads;
    JBLeanArray<RUDOSprite> mSprites;
    JBLeanArray<RUDOSpriteList> mSpriteLists;

protected:
    // The draw of item `index` through the vertex transform `vertexTransform`,
    // skipping the sprites whose group bit (group % 64) is set in `mask`
    // (sprite k's group is groups[k], 0 past the array): a skipped sprite
    // looks no material up, and the first drawn one of a run always does.
    void DrawItem(uint32_t index, uint32_t vertexTransform, uint64_t mask, const JBLeanArray<uint8_t>* groups);

    RUDODeck* NewDrawnCopy() const override { return new RUDOSpriteDeck2D(); }
    // The four arrays and the batches.
    void CopyDrawnItems(RUDODeck& copy, bool changed) override;

private:
    // The run of sprites of an item: first k and count (spriteCount > 0).
    void GetRun(uint32_t index, uint64_t& first, uint64_t& count) const;
};
