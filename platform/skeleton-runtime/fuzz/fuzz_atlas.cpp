// The text atlas reader over any bytes: pages with their keys, regions with
// theirs, each region's texture coordinates and a lookup of every region by
// name. The page hook answers as if every page image loaded, except one
// named "missing.png" (a seed names it), so both answers are reached.
#include <cstdint>
#include <cstring>

#include "skeleton-runtime/SkRuntime.h"

namespace {

int PageFromFile(skAtlasPage* page, const char*) { return std::strcmp(page->name, "missing.png") != 0; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    skHook_createPageTexture = PageFromFile;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFF0u) return 0;
    char* error = nullptr;
    skAtlas* atlas =
        skAtlas_parse(reinterpret_cast<const char*>(data), static_cast<int>(size), "pages", nullptr, &error);
    if (!atlas) {
        if (!error || !*error) __builtin_trap();  // every refusal says why
        sk_free(error);
        return 0;
    }
    float sum = 0;
    for (skAtlasRegion* r = atlas->regions; r; r = r->next) {
        if (skAtlas_findRegion(atlas, r->name) == nullptr) __builtin_trap();
        sum += r->u + r->v + r->u2 + r->v2;
    }
    (void)sum;
    skAtlas_dispose(atlas);
    return 0;
}
