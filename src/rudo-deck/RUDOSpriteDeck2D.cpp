// The sprite deck: its arrays, the item rule, drawing and bounds.
//
// Sections: arrays; drawing; bounds and point tests.
#include "rudo-deck/RUDOSpriteDeck2D.h"

#include <cstring>

#include "rudo-deck/RUDOTexturedQuad.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/textures/RUDOTexture.h"
#include "rudo-image/RUDOImage.h"

namespace {

// Grows to `size` with zeroed new entries; false (array unchanged) when that fails.
template <class T>
bool SpriteDeckGrow(JBLeanArray<T>& array, uint64_t size) {
    // Affirming never shrinks: a size the array already has returns true and leaves the entries
    // alone.
    if (array.Size() >= size) return true;
    // An entry set far past the others would grow the array past memory.
    if (size > RUDOSpriteDeck2D::kMaxEntries) return false;
    // The zero entry is also what a gap gets. SetSprite(5, ...) on two sprites makes entries 2 to
    // 4 read (0, 0, 0), so they name quad 0 and UV quad 0, while a zeroed sprite list has size 0
    // and draws nothing.
    T zero;
    std::memset(static_cast<void*>(&zero), 0, sizeof zero);
    return array.ResizeAndFill(size, zero) == JB_LEAN_OK;
}

// Resizes to exactly `count`, new entries zeroed.
template <class T>
bool SpriteDeckResize(JBLeanArray<T>& array, uint64_t count) {
    // Shrinking goes straight to Resize, since SpriteDeckGrow would return true without dropping
    // anything. Growth goes through it and so keeps to the kMaxEntries limit of 4194304.
    if (count <= array.Size()) return array.Resize(count) == JB_LEAN_OK;
    return SpriteDeckGrow(array, count);
}

// V is turned over: the quad's yMin edge gets V 1 and its yMax edge V 0, because model y runs up
// while V runs down the image.
void SpriteDeckFullUVs(JBQuad& uvs) { uvs.Init(0.0f, 1.0f, 1.0f, 0.0f); }

}  // namespace

// --- arrays --------------------------------------------------------------------

bool RUDOSpriteDeck2D::AffirmQuads(uint64_t size) {
    MarkItemsChanged();
    return SpriteDeckGrow(mQuads, size);
}
bool RUDOSpriteDeck2D::AffirmUVQuads(uint64_t size) {
    // Marked even when nothing has to grow, because SetUVQuad writes its entry after this call and
    // does no marking itself. SetSprite and SetSpriteList lean on their Affirm calls in the same
    // way.
    MarkItemsChanged();
    return SpriteDeckGrow(mUVQuads, size);
}
bool RUDOSpriteDeck2D::AffirmSprites(uint64_t size) {
    MarkItemsChanged();
    return SpriteDeckGrow(mSprites, size);
}
bool RUDOSpriteDeck2D::AffirmSpriteLists(uint64_t size) {
    MarkItemsChanged();
    return SpriteDeckGrow(mSpriteLists, size);
}

bool RUDOSpriteDeck2D::ReserveQuads(uint64_t count) {
    const bool ok = SpriteDeckResize(mQuads, count);
    // A resize can move the deck's box either way: dropped quads leave the union, and new zeroed
    // quads pull it to the origin, so one quad spanning 10 to 20 becomes a box from 0 to 20.
    SetBoundsDirty();
    return ok;
}
bool RUDOSpriteDeck2D::ReserveUVQuads(uint64_t count) {
    MarkItemsChanged();
    return SpriteDeckResize(mUVQuads, count);
}
bool RUDOSpriteDeck2D::ReserveSpriteLists(uint64_t count) {
    MarkItemsChanged();
    return SpriteDeckResize(mSpriteLists, count);
}

void RUDOSpriteDeck2D::ReserveSprites(uint32_t count) {
    MarkItemsChanged();
    if (mSprites.Resize(count) != JB_LEAN_OK) return;
    // Sprites that were already there are reset too, not just the new ones, so reserve before
    // calling SetSprite. A failed resize returns before this loop.
    for (uint64_t i = 0; i < mSprites.Size(); ++i) mSprites[i] = RUDOSprite{0, 0, 0};
}

void RUDOSpriteDeck2D::SetSprite(uint32_t index, uint32_t uvQuad, uint32_t quad, uint32_t material) {
    // The index is widened before the 1 is added: 4294967295 + 1 in 32 bits would wrap to 0 and
    // count as already large enough. In 64 bits it is over the limit, growth fails, and the size
    // test below drops the write.
    AffirmSprites(static_cast<uint64_t>(index) + 1);
    if (index < mSprites.Size()) mSprites[index] = RUDOSprite{uvQuad, quad, material};
}

void RUDOSpriteDeck2D::SetQuad(uint32_t index, const JBQuad& quad) {
    AffirmQuads(static_cast<uint64_t>(index) + 1);
    if (index < mQuads.Size()) mQuads[index] = quad;
    SetBoundsDirty();
}

void RUDOSpriteDeck2D::SetUVQuad(uint32_t index, const JBQuad& quad) {
    AffirmUVQuads(static_cast<uint64_t>(index) + 1);
    if (index < mUVQuads.Size()) mUVQuads[index] = quad;
}

void RUDOSpriteDeck2D::SetSpriteList(uint32_t index, uint32_t base, uint32_t size) {
    AffirmSpriteLists(static_cast<uint64_t>(index) + 1);
    // Base and size are stored unchecked, as the sprites may be set later; the drawing and bounds
    // code wraps them to the sprite count of that moment.
    if (index < mSpriteLists.Size()) mSpriteLists[index] = RUDOSpriteList{base, size};
}

void RUDOSpriteDeck2D::InitFromTexture(RUDOTextureBase* texture) {
    AffirmMaterialBatch()->SetTexture(0, texture);
    uint32_t width = texture ? texture->GetWidth() : 0, height = texture ? texture->GetHeight() : 0;
    // A texture over an image learns its size only when it goes up to the
    // GPU: until then the image has it.
    const RUDOTexture* fromImage = AsType<RUDOTexture>(texture);
    if (width == 0 && height == 0 && fromImage && fromImage->GetImage()) {
        width = fromImage->GetImage()->GetWidth();
        height = fromImage->GetImage()->GetHeight();
    }
    // Halving as an integer keeps the corners on whole pixels: a width of 33 gives 16 and a quad
    // from -16 to 16. A null texture leaves both sizes 0, so quad 0 collapses to a point.
    const float hw = static_cast<float>(width >> 1);
    const float hh = static_cast<float>(height >> 1);
    JBQuad quad;
    quad.Init(-hw, -hh, hw, hh);
    SetQuad(0, quad);
}

void RUDOSpriteDeck2D::TransformQuads(const JBMetaAffine3D<float>& m) {
    // The corners are changed in place, so a second call with the same matrix applies it on top of
    // the first.
    for (uint64_t i = 0; i < mQuads.Size(); ++i) mQuads[i].Transform(m);
    SetBoundsDirty();
}

void RUDOSpriteDeck2D::TransformUVQuads(const JBMetaAffine3D<float>& m) {
    for (uint64_t i = 0; i < mUVQuads.Size(); ++i) mUVQuads[i].Transform(m);
    MarkItemsChanged();
}

void RUDOSpriteDeck2D::CopyDrawnItems(RUDODeck& copy, bool changed) {
    RUDOSpriteDeck2D& to = static_cast<RUDOSpriteDeck2D&>(copy);
    // The batches are handed over on each call, before the test of `changed`, which spares just
    // the four arrays. The cast above relies on the copy coming from NewDrawnCopy.
    CopyDrawnBatchesTo(to);
    if (!changed) return;
    CopyItems(to.mUVQuads, mUVQuads);
    CopyItems(to.mQuads, mQuads);
    CopyItems(to.mSprites, mSprites);
    CopyItems(to.mSpriteLists, mSpriteLists);
}

// --- drawing -------------------------------------------------------------------

void RUDOSpriteDeck2D::GetRun(uint32_t index, uint64_t& first, uint64_t& count) const {
    // For a list, `first` is the raw base and may lie past the sprites, so callers must reduce
    // first + k modulo the sprite count. Without lists the modulo below needs at least one sprite.
    if (mSpriteLists.Size() > 0) {
        const RUDOSpriteList& list = mSpriteLists[index % mSpriteLists.Size()];
        first = list.mBase;
        count = list.mSize;
    } else {
        first = index % mSprites.Size();
        count = 1;
    }
}

void RUDOSpriteDeck2D::Draw(uint32_t index) { DrawItem(index, RUDOGfxStateCPUCache::MODEL_TO_CLIP_MTX, 0, nullptr); }

void RUDOSpriteDeck2D::DrawItem(uint32_t index, uint32_t vertexTransform, uint64_t mask,
                                const JBLeanArray<uint8_t>* groups) {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    RUDOMaterialMgr* materials = RUDOMaterialMgr::Get();
    // Leaving here comes before any Push, so the material stack stays balanced.
    if (!gfx || !materials) return;
    RUDOGfxState& state = gfx->GetGfxState();
    RUDOTexturedQuad::BindVertexFormat();
    state.SetVertexTransform(vertexTransform);
    state.SetUVTransform(RUDOGfxStateCPUCache::UV_TO_MODEL_MTX);

    RUDOTexturedQuad quad;
    const uint64_t spriteCount = mSprites.Size();
    if (spriteCount > 0) {
        uint64_t first = 0, count = 0;
        GetRun(index, first, count);
        // This opens one stack level for the whole run. A material change in the loop pops and
        // pushes to replace that level, so the single Pop after the loop balances it, even if
        // nothing was drawn.
        materials->Push();
        uint32_t material = 0;
        bool looked = false;  // no material looked up yet in this run
        for (uint64_t k = 0; k < count; ++k) {
            // A list may run over the end: base 8 and size 4 over 10 sprites draws 8, 9, 0 and 1.
            // The sum is 64-bit, so two 32-bit values cannot overflow it.
            const uint64_t at = (first + k) % spriteCount;
            const RUDOSprite& sprite = mSprites[at];
            if (mask) {
                // The group goes by the sprite's place in the deck (`at`), not its place in the
                // run (k). Group 70 tests bit 6, the same bit as group 6.
                const uint32_t group = groups && at < groups->Size() ? (*groups)[at] : 0u;
                if (mask >> (group & 63u) & 1u) continue;
            }
            // Neighbours sharing a material index cost one lookup. If the lookup gives null, the
            // state already loaded stays in force and the sprite is still drawn.
            if (!looked || sprite.mMaterial != material) {
                if (RUDOMaterial* m = GetMaterial(sprite.mMaterial, true)) {
                    materials->Pop();
                    materials->Push(m);
                    materials->SetShaderById(RUDOShaderMgr::DECK2D_SHADER);
                    materials->LoadGfxState(state);
                }
                material = sprite.mMaterial;
                looked = true;
            }
            // Tested after the material step, so `material` still names the last index looked up
            // when this sprite is skipped.
            if (sprite.mQuad >= mQuads.Size()) continue;
            quad.SetVerts(mQuads[sprite.mQuad]);
            if (sprite.mUVQuad < mUVQuads.Size())
                quad.SetUVs(mUVQuads[sprite.mUVQuad]);
            else
                SpriteDeckFullUVs(quad.mUVs);
            quad.Draw();
        }
        materials->Pop();
        return;
    }

    uint32_t material = 0;
    const uint64_t quadCount = mQuads.Size();
    if (quadCount > 0) {
        // One wrapped number picks quad, UV quad and material: with 3 quads, index 4 uses entry 1
        // of each.
        const uint64_t q = index % quadCount;
        quad.SetVerts(mQuads[q]);
        if (q < mUVQuads.Size())
            quad.SetUVs(mUVQuads[q]);
        else
            SpriteDeckFullUVs(quad.mUVs);
        material = static_cast<uint32_t>(q);
    } else {
        quad.mCorners.Init(-0.5f, -0.5f, 0.5f, 0.5f);
        SpriteDeckFullUVs(quad.mUVs);
    }
    materials->Push(GetMaterial(material, true));
    materials->SetShaderById(RUDOShaderMgr::DECK2D_SHADER);
    materials->LoadGfxState(state);
    quad.Draw();
    materials->Pop();
}

bool RUDOSpriteDeck2D::GetQuadItem(uint32_t index, RUDOTexturedQuad& quad, RUDOMaterial*& material) {
    // As DrawItem draws an item without a mask: the same quad, texture
    // coordinates and material.
    const uint64_t spriteCount = mSprites.Size();
    if (spriteCount > 0) {
        uint64_t first = 0, count = 0;
        GetRun(index, first, count);
        // One textured quad can't stand for an empty list or a longer run, so both are refused.
        // The outputs are meant for use after a true result.
        if (count != 1) return false;
        const RUDOSprite& sprite = mSprites[first % spriteCount];
        if (sprite.mQuad >= mQuads.Size()) return false;
        material = GetMaterial(sprite.mMaterial, true);
        if (!material) return false;  // drawn with the caller's state as it is
        quad.SetVerts(mQuads[sprite.mQuad]);
        if (sprite.mUVQuad < mUVQuads.Size()) quad.SetUVs(mUVQuads[sprite.mUVQuad]);
        else SpriteDeckFullUVs(quad.mUVs);
        return true;
    }
    uint32_t materialIndex = 0;
    const uint64_t quadCount = mQuads.Size();
    if (quadCount > 0) {
        const uint64_t q = index % quadCount;
        quad.SetVerts(mQuads[q]);
        if (q < mUVQuads.Size()) quad.SetUVs(mUVQuads[q]);
        else SpriteDeckFullUVs(quad.mUVs);
        materialIndex = static_cast<uint32_t>(q);
    } else {
        quad.mCorners.Init(-0.5f, -0.5f, 0.5f, 0.5f);
        SpriteDeckFullUVs(quad.mUVs);
    }
    material = GetMaterial(materialIndex, true);
    return true;
}

// --- bounds and point tests ----------------------------------------------------

JBBounds RUDOSpriteDeck2D::GetBounds() {
    JBBounds bounds;
    if (mQuads.Size() == 0) return bounds;
    // Starting from quad 0 rather than an empty rectangle keeps the origin out of the union. Quads
    // that no sprite uses count as well.
    JBMetaRect<float> rect = mQuads[0].GetBounds();
    for (uint64_t i = 1; i < mQuads.Size(); ++i) rect.Grow(mQuads[i].GetBounds());
    bounds.Init(rect);
    bounds.mStatus = JBBounds::BOUNDS_OK;
    return bounds;
}

JBBounds RUDOSpriteDeck2D::GetBounds(uint32_t index) {
    JBBounds bounds;
    const uint64_t quadCount = mQuads.Size();
    if (quadCount == 0) {
        bounds.mBox.mMin.Init(-0.5f, -0.5f, 0.0f);
        bounds.mBox.mMax.Init(0.5f, 0.5f, 0.0f);
        bounds.mStatus = JBBounds::BOUNDS_OK;
        return bounds;
    }
    JBMetaRect<float> rect;
    // This placeholder is what remains when the item's list is empty or none of its sprites names
    // an existing quad.
    rect.Init(0.0f, 0.0f);
    const uint64_t spriteCount = mSprites.Size();
    if (spriteCount > 0) {
        uint64_t first = 0, count = 0;
        GetRun(index, first, count);
        bool any = false;
        for (uint64_t k = 0; k < count; ++k) {
            const RUDOSprite& sprite = mSprites[(first + k) % spriteCount];
            if (sprite.mQuad >= quadCount) continue;
            const JBMetaRect<float> r = mQuads[sprite.mQuad].GetBounds();
            // The first quad found replaces the placeholder instead of growing it; otherwise an
            // item spanning 10 to 20 would report 0 to 20.
            if (any)
                rect.Grow(r);
            else
                rect = r;
            any = true;
        }
    } else {
        rect = mQuads[index % quadCount].GetBounds();
    }
    bounds.Init(rect);
    return bounds;
}

bool RUDOSpriteDeck2D::Inside(uint32_t index, const JBMetaVec3D<float>& point, uint32_t granularity, float pad) {
    // The deck is flat, so the comparison is exact and a point slightly off the plane is outside;
    // `pad` does not widen it.
    if (point.z != 0.0f) return false;
    JBMetaVec2D<float> p;
    p.Init(point.x, point.y);
    return Inside(index, p, granularity, pad);
}

// Any 2D point counts as inside, whatever the item, so in this class z alone decides the 3D test
// above.
bool RUDOSpriteDeck2D::Inside(uint32_t, const JBMetaVec2D<float>&, uint32_t, float) { return true; }
