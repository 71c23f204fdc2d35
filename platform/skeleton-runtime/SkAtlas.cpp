// Allocation, the embedder's hooks, and atlases: the text atlas format
// (README.md) read into pages and regions.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "skeleton-runtime/SkRuntime.h"

// --- allocation and hooks ------------------------------------------------------------------

void* sk_calloc(size_t count, size_t size, const char*, int) {
    void* block = calloc(count ? count : 1, size ? size : 1);
    if (!block) abort();
    return block;
}

void* sk_malloc(size_t size, const char*, int) {
    void* block = malloc(size ? size : 1);
    if (!block) abort();
    return block;
}

void sk_free(void* block) { free(block); }

char* sk_strdup(const char* text, const char* file, int line) {
    if (!text) return nullptr;
    const size_t n = strlen(text);
    char* copy = static_cast<char*>(sk_malloc(n + 1, file, line));
    memcpy(copy, text, n + 1);
    return copy;
}

static void SkAtlasNoTexture(skAtlasPage*, const char*) {}
static void SkAtlasNoDispose(skAtlasPage*) {}

static char* SkAtlasStdioRead(const char* path, int* length) {
    FILE* file = fopen(path, "rb");
    if (!file) return nullptr;
    std::vector<char> bytes;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    fclose(file);
    char* buffer = static_cast<char*>(sk_malloc(bytes.size() + 1, __FILE__, __LINE__));
    if (!bytes.empty()) memcpy(buffer, bytes.data(), bytes.size());
    buffer[bytes.size()] = 0;
    *length = static_cast<int>(bytes.size());
    return buffer;
}

void (*skHook_createPageTexture)(skAtlasPage* page, const char* path) = SkAtlasNoTexture;
void (*skHook_disposePageTexture)(skAtlasPage* page) = SkAtlasNoDispose;
char* (*skHook_readFile)(const char* path, int* length) = SkAtlasStdioRead;

// --- records -------------------------------------------------------------------------------

skAtlas* skAtlas_create() { return SK_NEW(skAtlas); }

skAtlasRegion* skAtlasRegion_create() {
    skAtlasRegion* region = SK_NEW(skAtlasRegion);
    region->index = -1;
    return region;
}

void skAtlasRegion_dispose(skAtlasRegion* region) {
    if (!region) return;
    sk_free(region->name);
    sk_free(region);
}

void skAtlas_dispose(skAtlas* atlas) {
    if (!atlas) return;
    for (skAtlasPage* page = atlas->pages; page;) {
        skAtlasPage* next = page->next;
        skHook_disposePageTexture(page);
        sk_free(page->name);
        sk_free(page);
        page = next;
    }
    for (skAtlasRegion* region = atlas->regions; region;) {
        skAtlasRegion* next = region->next;
        skAtlasRegion_dispose(region);
        region = next;
    }
    sk_free(atlas);
}

skAtlasRegion* skAtlas_findRegion(const skAtlas* atlas, const char* name) {
    if (!atlas || !name) return nullptr;
    for (skAtlasRegion* region = atlas->regions; region; region = region->next)
        if (region->name && strcmp(region->name, name) == 0) return region;
    return nullptr;
}

skAtlasFilter skAtlas_filterFromName(const char* name) {
    static const char* const names[] = {
        "Nearest",           "Linear", "MipMap", "MipMapNearestNearest", "MipMapLinearNearest", "MipMapNearestLinear",
        "MipMapLinearLinear"};
    for (int i = 0; i < 7; ++i)
        if (strcmp(name, names[i]) == 0) return static_cast<skAtlasFilter>(SK_FILTER_NEAREST + i);
    return SK_FILTER_UNKNOWN;
}

// --- the text format -----------------------------------------------------------------------

namespace {

std::string SkAtlasTrim(const std::string& text) {
    size_t a = 0, b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\t' || text[a] == '\r')) ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t' || text[b - 1] == '\r')) --b;
    return text.substr(a, b - a);
}

// "key: a, b, ..." into its trimmed values.
std::vector<std::string> SkAtlasValues(const std::string& value) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t comma = value.find(',', start);
        out.push_back(SkAtlasTrim(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

bool SkAtlasInt(const std::string& text, int* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long value = strtol(text.c_str(), &end, 10);
    if (*end != 0 || value < -1000000000L || value > 1000000000L) return false;
    *out = static_cast<int>(value);
    return true;
}

bool SkAtlasInts(const std::vector<std::string>& values, int count, int* out) {
    if (static_cast<int>(values.size()) != count) return false;
    for (int i = 0; i < count; ++i)
        if (!SkAtlasInt(values[i], &out[i])) return false;
    return true;
}

void SkAtlasRegionUVs(skAtlasRegion* region) {
    if (region->originalWidth == 0 && region->originalHeight == 0) {
        region->originalWidth = region->width;
        region->originalHeight = region->height;
    }
    const skAtlasPage* page = region->page;
    const float pw = page && page->width > 0 ? static_cast<float>(page->width) : 0.0f;
    const float ph = page && page->height > 0 ? static_cast<float>(page->height) : 0.0f;
    const int w = region->rotate ? region->height : region->width;
    const int h = region->rotate ? region->width : region->height;
    region->u = pw > 0 ? static_cast<float>(region->x) / pw : 0.0f;
    region->v = ph > 0 ? static_cast<float>(region->y) / ph : 0.0f;
    region->u2 = pw > 0 ? static_cast<float>(region->x + w) / pw : 0.0f;
    region->v2 = ph > 0 ? static_cast<float>(region->y + h) / ph : 0.0f;
}

}  // namespace

skAtlas* skAtlas_parse(const char* text, int length, const char* dir, void* rendererObject) {
    if (!text || length < 0) return nullptr;
    skAtlas* atlas = skAtlas_create();
    atlas->rendererObject = rendererObject;
    skAtlasPage* page = nullptr;
    skAtlasPage* lastPage = nullptr;
    skAtlasRegion* region = nullptr;
    skAtlasRegion* lastRegion = nullptr;
    bool pageHeader = false;  // key lines belong to the page until its first region
    bool ok = true;
    const std::string all(text, static_cast<size_t>(length));
    size_t at = 0;
    auto finishRegion = [&]() {
        if (region) SkAtlasRegionUVs(region);
        region = nullptr;
    };
    auto finishPageHeader = [&]() {
        if (page && pageHeader) {
            std::string path = dir && *dir ? std::string(dir) + "/" + page->name : std::string(page->name);
            skHook_createPageTexture(page, path.c_str());
        }
        pageHeader = false;
    };
    while (ok && at <= all.size()) {
        size_t end = all.find('\n', at);
        if (end == std::string::npos) end = all.size();
        const std::string line = SkAtlasTrim(all.substr(at, end - at));
        at = end + 1;
        if (line.empty()) {
            finishPageHeader();
            finishRegion();
            page = nullptr;
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            if (!page) {
                page = SK_NEW(skAtlasPage);
                page->atlas = atlas;
                page->name = sk_strdup(line.c_str(), __FILE__, __LINE__);
                page->minFilter = page->magFilter = SK_FILTER_NEAREST;
                if (lastPage) lastPage->next = page;
                else atlas->pages = page;
                lastPage = page;
                pageHeader = true;
                continue;
            }
            finishPageHeader();
            finishRegion();
            region = skAtlasRegion_create();
            region->name = sk_strdup(line.c_str(), __FILE__, __LINE__);
            region->page = page;
            if (lastRegion) lastRegion->next = region;
            else atlas->regions = region;
            lastRegion = region;
            continue;
        }
        if (!page) {
            ok = false;
            break;
        }
        const std::string key = SkAtlasTrim(line.substr(0, colon));
        const std::vector<std::string> values = SkAtlasValues(line.substr(colon + 1));
        int n[4];
        if (pageHeader) {
            if (key == "size") {
                ok = SkAtlasInts(values, 2, n) && n[0] >= 0 && n[1] >= 0;
                if (ok) page->width = n[0], page->height = n[1];
            } else if (key == "filter") {
                ok = values.size() == 2;
                if (ok) {
                    page->minFilter = skAtlas_filterFromName(values[0].c_str());
                    page->magFilter = skAtlas_filterFromName(values[1].c_str());
                }
            } else if (key == "repeat") {
                page->repeatX = values[0].find('x') != std::string::npos;
                page->repeatY = values[0].find('y') != std::string::npos;
            }  // "format" and unknown keys: nothing to keep
            continue;
        }
        if (!region) {
            ok = false;
            break;
        }
        if (key == "rotate") {
            ok = values.size() == 1 && (values[0] == "true" || values[0] == "false");
            region->rotate = values[0] == "true";
        } else if (key == "xy") {
            ok = SkAtlasInts(values, 2, n);
            region->x = n[0], region->y = n[1];
        } else if (key == "size") {
            ok = SkAtlasInts(values, 2, n) && n[0] >= 0 && n[1] >= 0;
            region->width = n[0], region->height = n[1];
        } else if (key == "orig") {
            ok = SkAtlasInts(values, 2, n);
            region->originalWidth = n[0], region->originalHeight = n[1];
        } else if (key == "offset") {
            ok = SkAtlasInts(values, 2, n);
            region->offsetX = n[0], region->offsetY = n[1];
        } else if (key == "index") {
            ok = SkAtlasInts(values, 1, n);
            region->index = n[0];
        }  // "split", "pad" and unknown keys are not used
    }
    finishPageHeader();
    finishRegion();
    if (!ok) {
        skAtlas_dispose(atlas);
        return nullptr;
    }
    return atlas;
}

skAtlas* skAtlas_createFromFile(const char* path, void* rendererObject) {
    if (!path) return nullptr;
    int length = 0;
    char* text = skHook_readFile(path, &length);
    if (!text) return nullptr;
    std::string dir(path);
    const size_t slash = dir.find_last_of("/\\");
    dir = slash == std::string::npos ? std::string() : dir.substr(0, slash);
    skAtlas* atlas = skAtlas_parse(text, length, dir.c_str(), rendererObject);
    sk_free(text);
    return atlas;
}
