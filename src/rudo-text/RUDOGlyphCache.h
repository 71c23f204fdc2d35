// RUDOGlyphCache: where a font's glyph pixels live on the GPU. A glyph's
// page id names its page; the dynamic cache (RUDODynamicGlyphCache.h)
// places glyphs as they are rasterised, the static cache holds fixed page
// textures (a BMFont's pages, or an image saved from a dynamic cache cut
// back into its pages).
#pragma once

#include <cstdint>

#include <vector>

#include "rudo-gfx/textures/RUDOTexture.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDOFont;
class RUDOGlyph;
class RUDOImage;
class RUDOTextureBase;

class RUDOGlyphCache : public virtual RUDOLuaObject {
public:
    JB_RTTI_TYPENAME(RUDOGlyphCache)
    RUDOGlyphCache() { JB_RTTI_INIT(RUDOLuaObject); }

    // The base is no class scripts can create.
    RUDOLuaClass* GetClassObject() override { return nullptr; }

    // Null for a page id that names no page (0xFFFFFFFF included).
    virtual RUDOImage* GetGlyphImage(const RUDOGlyph& glyph) = 0;
    virtual RUDOTextureBase* GetGlyphTexture(const RUDOGlyph& glyph) = 0;
    // A new image of every page, owned by the caller; null when there is none.
    virtual RUDOImage* GetImage() = 0;
    virtual bool IsDynamic() = 0;
    virtual uint32_t PlaceGlyph(RUDOFont& font, RUDOGlyph& glyph) { return 2; }
    virtual void OnFontChanged() {}
    virtual uint32_t RemoveGlyph(RUDOGlyph& glyph) { return 2; }
    virtual uint32_t SetImage(RUDOFont& font, RUDOImage& image) { return 2; }
};

class RUDOStaticGlyphCache : public RUDOGlyphCache {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOStaticGlyphCache)
    RUDOStaticGlyphCache() { JB_RTTI_INIT(RUDOGlyphCache); }

    RUDOImage* GetGlyphImage(const RUDOGlyph& glyph) override { return nullptr; }
    RUDOTextureBase* GetGlyphTexture(const RUDOGlyph& glyph) override;
    RUDOImage* GetImage() override { return nullptr; }
    bool IsDynamic() override { return false; }
    // Cuts the image into pages as wide as the image and at most as high:
    // the pages a dynamic cache's composite image was made of. 1 (no pages)
    // for an image without width or height.
    uint32_t SetImage(RUDOFont& font, RUDOImage& image) override;

    // Resizes the page table to n empty entries.
    void ReserveTextures(uint32_t n);
    // False (nothing stored) for an index beyond the table.
    bool SetTexture(uint32_t index, RUDOTexture* texture);
    uint32_t GetTextureCount() const { return static_cast<uint32_t>(mTextures.size()); }
    RUDOTexture* GetTexture(uint32_t index) const { return index < mTextures.size() ? mTextures[index].Get() : nullptr; }

private:
    std::vector<RUDOLuaSharedPtr<RUDOTexture>> mTextures;
};
