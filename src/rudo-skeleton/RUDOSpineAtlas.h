// RUDOSpineAtlas: an atlas of texture regions that a script builds region
// by region from textures it holds, for skeleton data to find attachments
// in ("loadWithAtlas").
//
//     atlas->AddRegion("head", texture, 32, 32, 32, 32, 0, 0, 0, 0, -1, false, -1, -1);
#pragma once

#include "rudo-gfx/RUDOTexture.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"

struct skAtlas;
struct skAtlasRegion;

class RUDOSpineAtlas : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSpineAtlas)
    RUDOSpineAtlas();
    ~RUDOSpineAtlas() override;

    // Appends a region (numbers truncated toward zero); a page size below 0
    // means the texture's own size.
    void AddRegion(const char* name, RUDOTexture* texture, float width, float height, float originalWidth,
                   float originalHeight, float offsetX, float offsetY, float x, float y, int index, bool rotate,
                   float pageWidth, float pageHeight);

    skAtlas* GetAtlas() const { return mAtlas; }

private:
    skAtlas* mAtlas = nullptr;
    skAtlasRegion* mLastRegion = nullptr;
    RUDOLuaSharedList<RUDOTexture> mTextures;
};
