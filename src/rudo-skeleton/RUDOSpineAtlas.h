// RUDOSpineAtlas: an atlas of texture regions that a script builds region
// by region from textures it holds, for skeleton data to find attachments
// in ("loadWithAtlas").
//
//     atlas->AddRegion("head", texture, 32, 32, 32, 32, 0, 0, 0, 0, -1, false, -1, -1);
#pragma once

#include "rudo-gfx/textures/RUDOTexture.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"

struct skAtlas;
struct skAtlasRegion;

class RUDOSpineAtlas : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSpineAtlas)
    RUDOSpineAtlas();
    ~RUDOSpineAtlas() override;

    // Region sizes and positions lie within +-kMaxPixels (more than the
    // largest texture), where every sum of two stays an int.
    static constexpr float kMaxPixels = 16777216.0f;  // 2^24

    // Appends a region (numbers truncated toward zero); a page size below 0
    // means the texture's own size. False, and nothing added, for a number
    // beyond kMaxPixels (or not finite) or a page without size (a texture
    // not loaded, or 0 given): its coordinates would divide by zero.
    bool AddRegion(const char* name, RUDOTexture* texture, float width, float height, float originalWidth,
                   float originalHeight, float offsetX, float offsetY, float x, float y, int index, bool rotate,
                   float pageWidth, float pageHeight);

    skAtlas* GetAtlas() const { return mAtlas; }

private:
    skAtlas* mAtlas = nullptr;
    skAtlasRegion* mLastRegion = nullptr;
    RUDOLuaSharedList<RUDOTexture> mTextures;
};
