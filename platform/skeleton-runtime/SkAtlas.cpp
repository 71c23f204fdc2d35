// Allocation, the embedder's hooks, and atlases: the text atlas format
// (README.md) read into pages and regions.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "skeleton-runtime/SkRuntime.h"

// --- allocation and hooks ------------------------------------------------------------------

void* sk_calloc(size_t count, size_t size, const char*, int) {
    // calloc may return null for a zero size, which the next line would take for a failure; asking
    // for at least one byte avoids that.
    void* block = calloc(count ? count : 1, size ? size : 1);
    if (!block) abort();
    return block;
}

void* sk_malloc(size_t size, const char*, int) {
    void* block = malloc(size ? size : 1);
    // Running out of memory ends the program, so callers do not test the result.
    if (!block) abort();
    return block;
}

void sk_free(void* block) { free(block); }

char* sk_strdup(const char* text, const char* file, int line) {
    // Null stays null, so an absent name can be copied like any other.
    if (!text) return nullptr;
    const size_t n = strlen(text);
    char* copy = static_cast<char*>(sk_malloc(n + 1, file, line));
    memcpy(copy, text, n + 1);
    return copy;
}

// Reports success without loading anything or setting a size, so with this default a page's width
// and height come from its "size" line.
static int SkAtlasNoTexture(skAtlasPage*, const char*) { return 1; }
static void SkAtlasNoDispose(skAtlasPage*) {}

static char* SkAtlasStdioRead(const char* path, int* length) {
    FILE* file = fopen(path, "rb");
    if (!file) return nullptr;
    std::vector<char> bytes;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    fclose(file);
    // The buffer comes from sk_malloc because skAtlas_createFromFile releases it with sk_free. A
    // replacement hook has to return memory that sk_free can take.
    char* buffer = static_cast<char*>(sk_malloc(bytes.size() + 1, __FILE__, __LINE__));
    if (!bytes.empty()) memcpy(buffer, bytes.data(), bytes.size());
    // The closing zero is not counted in *length.
    buffer[bytes.size()] = 0;
    *length = static_cast<int>(bytes.size());
    return buffer;
}

// Hooks the embedder may replace. Zero from this one makes the parse fail; it may also fill in the
// page's width and height, since they are checked after the call.
int (*skHook_createPageTexture)(skAtlasPage* page, const char* path) = SkAtlasNoTexture;
// Called for each page of an atlas being disposed, including after a failed parse, so it must cope
// with a page whose texture was not loaded or not yet asked for.
void (*skHook_disposePageTexture)(skAtlasPage* page) = SkAtlasNoDispose;
char* (*skHook_readFile)(const char* path, int* length) = SkAtlasStdioRead;

// --- records -------------------------------------------------------------------------------

skAtlas* skAtlas_create() { return SK_NEW(skAtlas); }

skAtlasRegion* skAtlasRegion_create() {
    skAtlasRegion* region = SK_NEW(skAtlasRegion);
    // Marks a region whose text gives no "index" line.
    region->index = -1;
    return region;
}

void skAtlasRegion_dispose(skAtlasRegion* region) {
    if (!region) return;
    sk_free(region->name);
    sk_free(region);
}

// Pages go before regions, which leaves region->page dangling for a moment; skAtlasRegion_dispose
// does not read it.
void skAtlas_dispose(skAtlas* atlas) {
    if (!atlas) return;
    for (skAtlasPage* page = atlas->pages; page;) {
        // The link is read before the page that holds it is freed.
        skAtlasPage* next = page->next;
        // The hook runs while the page and its name are still intact.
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

// Walks the list in file order, so of several regions with the same name the first is returned.
// The atlas still owns the result.
skAtlasRegion* skAtlas_findRegion(const skAtlas* atlas, const char* name) {
    if (!atlas || !name) return nullptr;
    for (skAtlasRegion* region = atlas->regions; region; region = region->next)
        if (region->name && strcmp(region->name, name) == 0) return region;
    return nullptr;
}

skAtlasFilter skAtlas_filterFromName(const char* name) {
    // The order must match the filter values from SK_FILTER_NEAREST upwards, as the position is
    // added to it: "Linear" is at 1 and gives SK_FILTER_NEAREST + 1.
    static const char* const names[] = {
        "Nearest",           "Linear", "MipMap", "MipMapNearestNearest", "MipMapLinearNearest", "MipMapNearestLinear",
        "MipMapLinearLinear"};
    for (int i = 0; i < 7; ++i)
        if (strcmp(name, names[i]) == 0) return static_cast<skAtlasFilter>(SK_FILTER_NEAREST + i);
    return SK_FILTER_UNKNOWN;
}

// --- the text format -----------------------------------------------------------------------

namespace {

// Two such values add up to at most 2000000000, below the 2147483647 a 32-bit int can hold.
// SkAtlasRegionUVs relies on this for x + w and y + h.
constexpr int kSkAtlasIntLimit = 1000000000;

// Stripping '\r' lets files with Windows line ends parse alike, and turns a line of blanks into
// the empty line that ends a page.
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
        // At least one value is pushed even for empty text, so callers may read values[0] without
        // a test. "2, 4" gives "2" and "4"; a trailing comma adds an empty value.
        out.push_back(SkAtlasTrim(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// The integers of a key's value, each within +-1e9 (so that sums of two
// stay in an int); false with the reason in *why.
bool SkAtlasInts(const std::vector<std::string>& values, int count, int* out, std::string* why) {
    if (static_cast<int>(values.size()) != count) {
        *why = "needs " + std::to_string(count) + (count == 1 ? " integer" : " integers");
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const std::string& text = values[i];
        char* end = nullptr;
        // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
        // reject a good number.
        errno = 0;
        const long long value = text.empty() ? 0 : strtoll(text.c_str(), &end, 10);
        // Empty text is tested first because end is still null then. Anything left after the
        // digits, as in "12px", also fails.
        if (text.empty() || *end != 0) {
            *why = "\"" + text + "\" is not an integer";
            return false;
        }
        if (errno == ERANGE || value < -kSkAtlasIntLimit || value > kSkAtlasIntLimit) {
            *why = text + " is out of range (-1000000000 to 1000000000)";
            return false;
        }
        out[i] = static_cast<int>(value);
    }
    return true;
}

void SkAtlasRegionUVs(skAtlasRegion* region) {
    // Without an "orig" line, or with one of 0, 0, the original size is the packed size.
    if (region->originalWidth == 0 && region->originalHeight == 0) {
        region->originalWidth = region->width;
        region->originalHeight = region->height;
    }
    const skAtlasPage* page = region->page;
    const float pw = page && page->width > 0 ? static_cast<float>(page->width) : 0.0f;
    const float ph = page && page->height > 0 ? static_cast<float>(page->height) : 0.0f;
    // A rotated region lies on its side in the page, so width and height swap. A 64 by 32 region
    // at 0, 0 in a 256 by 256 page covers 32 by 64 and gets u2 0.125 and v2 0.25.
    const int w = region->rotate ? region->height : region->width;
    const int h = region->rotate ? region->width : region->height;
    region->u = pw > 0 ? static_cast<float>(region->x) / pw : 0.0f;
    region->v = ph > 0 ? static_cast<float>(region->y) / ph : 0.0f;
    region->u2 = pw > 0 ? static_cast<float>(region->x + w) / pw : 0.0f;
    region->v2 = ph > 0 ? static_cast<float>(region->y + h) / ph : 0.0f;
}

void SkAtlasSetError(char** error, const std::string& text) {
    if (!error) return;
    // The previous message is freed, so *error must start as null or hold memory sk_free can take.
    sk_free(*error);
    *error = sk_strdup(text.c_str(), __FILE__, __LINE__);
}

}  // namespace

// Reads line by line: a name after an empty line opens a page, later names open regions, and "key:
// value" lines fill whichever is open. Any failure disposes the partial atlas and returns null
// with the first reason in *error. Empty text gives an atlas without pages.
skAtlas* skAtlas_parse(const char* text, int length, const char* dir, void* rendererObject, char** error) {
    // This return leaves *error untouched.
    if (!text || length < 0) return nullptr;
    skAtlas* atlas = skAtlas_create();
    atlas->rendererObject = rendererObject;
    skAtlasPage* page = nullptr;
    // The tails keep both lists in file order. They outlive page and region, which are reset
    // between blocks.
    skAtlasPage* lastPage = nullptr;
    skAtlasRegion* region = nullptr;
    skAtlasRegion* lastRegion = nullptr;
    bool pageHeader = false;  // key lines belong to the page until its first region
    std::string why;          // the first failure, with its line
    int lineNumber = 0, pageLine = 0;
    const std::string all(text, static_cast<size_t>(length));
    size_t at = 0;
    auto fail = [&](int line, const std::string& text) {
        // Only the first failure is kept; the loop ends on it.
        if (why.empty()) why = "line " + std::to_string(line) + ": " + text;
    };
    auto finishRegion = [&]() {
        // The coordinates wait until the region's key lines are read, since they need its
        // position, size and rotation together.
        if (region) SkAtlasRegionUVs(region);
        region = nullptr;
    };
    // A page is usable only with an image that loaded and a size above 0
    // (its regions' texture coordinates are divided by it).
    auto finishPageHeader = [&]() {
        // The flag makes this run once per page, although it is called at each region name and
        // empty line.
        if (page && pageHeader) {
            std::string path = dir && *dir ? std::string(dir) + "/" + page->name : std::string(page->name);
            if (!skHook_createPageTexture(page, path.c_str()))
                fail(pageLine, "page image " + path + " could not be loaded");
            else if (page->width <= 0 || page->height <= 0)
                fail(pageLine, "page " + std::string(page->name) + " has no size (" + std::to_string(page->width) +
                                   ", " + std::to_string(page->height) + ")");
        }
        pageHeader = false;
    };
    // Running up to at == size gives text that ends in a newline one last empty line, which closes
    // the open page and region.
    while (why.empty() && at <= all.size()) {
        size_t end = all.find('\n', at);
        if (end == std::string::npos) end = all.size();
        const std::string line = SkAtlasTrim(all.substr(at, end - at));
        at = end + 1;
        ++lineNumber;
        if (line.empty()) {
            // The page comes first, as its hook may set the size that the region's coordinates are
            // divided by.
            finishPageHeader();
            finishRegion();
            page = nullptr;
            continue;
        }
        const size_t colon = line.find(':');
        // The colon alone tells keys from names, so a name containing one is read as a key.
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
                pageLine = lineNumber;
                continue;
            }
            // The first region name ends the page's header, so the image is loaded here, after its
            // "size" and "filter" lines.
            finishPageHeader();
            finishRegion();
            region = skAtlasRegion_create();
            region->name = sk_strdup(line.c_str(), __FILE__, __LINE__);
            region->page = page;
            // Linked at once, so a later failure frees the region along with the atlas.
            if (lastRegion) lastRegion->next = region;
            else atlas->regions = region;
            lastRegion = region;
            continue;
        }
        const std::string key = SkAtlasTrim(line.substr(0, colon));
        if (!page) {
            fail(lineNumber, "\"" + key + "\" before any page");
            break;
        }
        const std::vector<std::string> values = SkAtlasValues(line.substr(colon + 1));
        int n[4];
        std::string bad;
        // Puts the integers in n and checks them against a lower limit; on false, bad holds the
        // reason and n must not be used.
        auto ints = [&](int count, int min) {
            if (!SkAtlasInts(values, count, n, &bad)) return false;
            for (int i = 0; i < count; ++i)
                if (n[i] < min) {
                    bad = std::to_string(n[i]) + " is below " + std::to_string(min);
                    return false;
                }
            return true;
        };
        if (pageHeader) {
            if (key == "size") {
                // A page size must be at least 1, while a region's size further down may be 0.
                if (ints(2, 1)) page->width = n[0], page->height = n[1];
            } else if (key == "filter") {
                if (values.size() != 2) bad = "needs two filters";
                else {
                    // An unknown filter name is stored as SK_FILTER_UNKNOWN and does not fail the
                    // parse.
                    page->minFilter = skAtlas_filterFromName(values[0].c_str());
                    page->magFilter = skAtlas_filterFromName(values[1].c_str());
                }
            } else if (key == "repeat") {
                // Looks for the letters, so "xy" sets both and "none" sets neither.
                page->repeatX = values[0].find('x') != std::string::npos;
                page->repeatY = values[0].find('y') != std::string::npos;
            }  // "format" and unknown keys: nothing to keep
            if (!bad.empty()) fail(lineNumber, "page " + std::string(page->name) + " \"" + key + "\" " + bad);
            continue;
        }
        if (!region) {
            fail(lineNumber, "\"" + key + "\" before any region");
            break;
        }
        if (key == "rotate") {
            if (values.size() != 1 || (values[0] != "true" && values[0] != "false")) bad = "needs true or false";
            region->rotate = values[0] == "true";
        } else if (key == "xy") {
            // Negative positions are accepted; the limit only keeps later sums within an int.
            if (ints(2, -kSkAtlasIntLimit)) region->x = n[0], region->y = n[1];
        } else if (key == "size") {
            if (ints(2, 0)) region->width = n[0], region->height = n[1];
        } else if (key == "orig") {
            if (ints(2, -kSkAtlasIntLimit)) region->originalWidth = n[0], region->originalHeight = n[1];
        } else if (key == "offset") {
            if (ints(2, -kSkAtlasIntLimit)) region->offsetX = n[0], region->offsetY = n[1];
        } else if (key == "index") {
            if (ints(1, -kSkAtlasIntLimit)) region->index = n[0];
        }  // "split", "pad" and unknown keys are not used
        if (!bad.empty()) fail(lineNumber, "region " + std::string(region->name) + " \"" + key + "\" " + bad);
    }
    // Text without a closing empty line still has its last page and region open here.
    if (why.empty()) {
        finishPageHeader();
        finishRegion();
    }
    // Tested again because finishing the last page can itself fail, for instance on an image that
    // does not load.
    if (!why.empty()) {
        SkAtlasSetError(error, why);
        skAtlas_dispose(atlas);
        return nullptr;
    }
    return atlas;
}

skAtlas* skAtlas_createFromFile(const char* path, void* rendererObject, char** error) {
    if (!path) return nullptr;
    int length = 0;
    char* text = skHook_readFile(path, &length);
    if (!text) {
        SkAtlasSetError(error, std::string("Unable to read atlas file: ") + path);
        return nullptr;
    }
    std::string dir(path);
    const size_t slash = dir.find_last_of("/\\");
    // Page images are looked up beside the atlas file: "a/b.atlas" gives "a". Without a slash dir
    // is empty and the page name is used alone.
    dir = slash == std::string::npos ? std::string() : dir.substr(0, slash);
    char* why = nullptr;
    skAtlas* atlas = skAtlas_parse(text, length, dir.c_str(), rendererObject, &why);
    // The text can go now, as the parse copied the names it keeps.
    sk_free(text);
    if (!atlas) SkAtlasSetError(error, std::string("Invalid atlas ") + path + ", " + (why ? why : "unreadable"));
    sk_free(why);
    return atlas;
}
