// The script-built atlas: regions appended in call order, their texture
// coordinates from the truncated sizes over the page size.
#include "rudo-skeleton/RUDOSpineAtlas.h"

#include <cmath>

#include "rudo-skeleton/RUDOSpineSkeletonData.h"
#include "skeleton-runtime/SkRuntime.h"

// Builds an atlas in memory for skeleton data to look attachments up in. The constructor makes an
// empty skAtlas, and each AddRegion checks its numbers and then appends one region to the atlas's
// linked list. mLastRegion marks the tail, and mTextures records the textures that the regions
// point to.
RUDOSpineAtlas::RUDOSpineAtlas() {
    JB_RTTI_INIT(RUDOLuaObject);
    RUDOSpineInstallHooks();
    mAtlas = static_cast<skAtlas*>(sk_calloc(1, sizeof(skAtlas), "rudospineatlas", __LINE__));
}

RUDOSpineAtlas::~RUDOSpineAtlas() { skAtlas_dispose(mAtlas); }

bool RUDOSpineAtlas::AddRegion(const char* name, RUDOTexture* texture, float width, float height, float originalWidth,
                               float originalHeight, float offsetX, float offsetY, float x, float y, int index,
                               bool rotate, float pageWidth, float pageHeight) {
    if (!texture) return false;
    // The negated comparison also refuses NaN, for which every comparison is false. It runs before
    // the casts to int below, which are undefined for values an int can't hold.
    for (float n : {width, height, originalWidth, originalHeight, offsetX, offsetY, x, y})
        if (!(std::fabs(n) <= kMaxPixels)) return false;
    uint32_t tw = 0, th = 0;
    RUDOSpineTextureSize(texture, &tw, &th);
    // Only a negative page size falls back to the texture's; an explicit 0 is kept and refused by
    // the next check.
    const float pw = pageWidth >= 0 ? pageWidth : static_cast<float>(tw);
    const float ph = pageHeight >= 0 ? pageHeight : static_cast<float>(th);
    if (!(pw > 0 && ph > 0 && pw <= kMaxPixels && ph <= kMaxPixels)) return false;
    mTextures.Add(this, texture);
    skAtlasRegion* region = skAtlasRegion_create();
    region->name = sk_strdup(name ? name : "", "rudospineatlas", __LINE__);
    region->width = static_cast<int>(width);
    region->height = static_cast<int>(height);
    region->originalWidth = static_cast<int>(originalWidth);
    region->originalHeight = static_cast<int>(originalHeight);
    region->offsetX = static_cast<int>(offsetX);
    region->offsetY = static_cast<int>(offsetY);
    region->x = static_cast<int>(x);
    region->y = static_cast<int>(y);
    region->index = index;
    region->rotate = rotate ? 1 : 0;
    region->texture = static_cast<RUDOTextureBase*>(texture);
    region->u = static_cast<float>(region->x) / pw;
    region->v = static_cast<float>(region->y) / ph;
    // A rotated region lies on its side on the page, so its extents swap. A 64 x 32 region at 0, 0
    // on a 128 x 128 page covers 32 x 64 pixels: u2 is 0.25 and v2 is 0.5.
    const int w = rotate ? region->height : region->width;
    const int h = rotate ? region->width : region->height;
    region->u2 = static_cast<float>(region->x + w) / pw;
    region->v2 = static_cast<float>(region->y + h) / ph;
    if (mLastRegion) mLastRegion->next = region;
    else mAtlas->regions = region;
    mLastRegion = region;
    return true;
}
