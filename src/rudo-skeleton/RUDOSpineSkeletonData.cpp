// Skeleton data: loads through the runtime's readers, the hooks the runtime
// calls back (whole-file reads through the virtual file system, page
// textures), and the lookups.
#include "rudo-skeleton/RUDOSpineSkeletonData.h"

#include <cstring>

#include "jb-stream/JBFileStream.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-gfx/textures/RUDOTexture.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-skeleton/RUDOSpineAtlas.h"
#include "skeleton-runtime/SkRuntime.h"

namespace {

// Runtime's file hook: hands back a whole file as a zero-ended buffer, or null if it cannot be
// opened or is too large. The length is written only on success and leaves out the added zero: a
// 10-byte file takes 11 bytes and reports 10.
char* SpineReadFile(const char* path, int* length) {
    JBFileStream stream;
    if (!stream.OpenRead(path)) return nullptr;
    const uint64_t size = stream.GetLength();
    // The limit keeps the size within the int that reports it, with room for the extra byte.
    if (size > 0x7FFFFFF0u) return nullptr;
    char* buffer = static_cast<char*>(sk_malloc(static_cast<size_t>(size) + 1, "rudospinedata", __LINE__));
    const JBStreamResult read = stream.ReadBytes(buffer, size);
    (void)read;
    buffer[size] = 0;
    stream.Close();
    *length = static_cast<int>(size);
    return buffer;
}

// With min false, a mipmap filter falls back to its filtering within one level:
// SK_FILTER_MIPMAP_LINEAR_NEAREST gives plain linear. Unlisted values become linear too.
JGLEnum SpineFilter(skAtlasFilter filter, bool min) {
    switch (filter) {
        case SK_FILTER_NEAREST: return JGL_SAMPLE_NEAREST;
        case SK_FILTER_MIPMAP:
        case SK_FILTER_MIPMAP_LINEAR_LINEAR: return min ? JGL_SAMPLE_LINEAR_MIPMAP_LINEAR : JGL_SAMPLE_LINEAR;
        case SK_FILTER_MIPMAP_NEAREST_NEAREST: return min ? JGL_SAMPLE_NEAREST_MIPMAP_NEAREST : JGL_SAMPLE_NEAREST;
        case SK_FILTER_MIPMAP_LINEAR_NEAREST: return min ? JGL_SAMPLE_LINEAR_MIPMAP_NEAREST : JGL_SAMPLE_LINEAR;
        case SK_FILTER_MIPMAP_NEAREST_LINEAR: return min ? JGL_SAMPLE_NEAREST_MIPMAP_LINEAR : JGL_SAMPLE_NEAREST;
        default: return JGL_SAMPLE_LINEAR;
    }
}

// False when the page image does not load (the atlas is then refused: its
// regions would draw nothing).
int SpineCreatePageTexture(skAtlasPage* page, const char* path) {
    RUDOTexture* texture = new RUDOTexture();
    texture->Retain();  // the page's, given back with the atlas
    texture->InitFromFile(path, RUDOImage::TRUECOLOR, nullptr);
    texture->SetFilter(SpineFilter(page->minFilter, true), SpineFilter(page->magFilter, true));
    // Stored as the base pointer because the field is untyped and the dispose hook casts it back
    // to exactly that type. It is set before the size check, so a refused page still holds the
    // reference to be released.
    page->rendererObject = static_cast<RUDOTextureBase*>(texture);
    uint32_t w = 0, h = 0;
    RUDOSpineTextureSize(texture, &w, &h);
    if (w == 0 || h == 0) return 0;
    page->width = static_cast<int>(w);
    page->height = static_cast<int>(h);
    return 1;
}

// Clearing the pointer makes a second call for the same page do nothing.
void SpineDisposePageTexture(skAtlasPage* page) {
    if (page->rendererObject) static_cast<RUDOTextureBase*>(page->rendererObject)->Release();
    page->rendererObject = nullptr;
}

}  // namespace

void RUDOSpineTextureSize(RUDOTexture* texture, uint32_t* width, uint32_t* height) {
    *width = texture->GetWidth();
    *height = texture->GetHeight();
    // One zero side replaces both, so the result never mixes texture and image sizes.
    if ((*width == 0 || *height == 0) && texture->GetImage()) {
        *width = texture->GetImage()->GetWidth();
        *height = texture->GetImage()->GetHeight();
    }
}

void RUDOSpineInstallHooks() {
    skHook_readFile = SpineReadFile;
    skHook_createPageTexture = SpineCreatePageTexture;
    skHook_disposePageTexture = SpineDisposePageTexture;
}

// Installing the hooks here puts them in place before this object can load anything; repeating it
// just stores the same pointers.
RUDOSpineSkeletonData::RUDOSpineSkeletonData() {
    JB_RTTI_INIT(RUDOLuaObject);
    RUDOSpineInstallHooks();
}

RUDOSpineSkeletonData::~RUDOSpineSkeletonData() {
    // Moves the current data and file atlas into the retired lists, so the loops below dispose
    // everything. Data goes before the atlases it was read with.
    Retire();
    for (skSkeletonData* data : mRetiredData) skSkeletonData_dispose(data);
    for (skAtlas* atlas : mRetiredAtlases) skAtlas_dispose(atlas);
}

void RUDOSpineSkeletonData::Retire() {
    if (mData) mRetiredData.push_back(mData);
    if (mFileAtlas) mRetiredAtlases.push_back(mFileAtlas);
    mData = nullptr;
    mFileAtlas = nullptr;
}

// The previous data is retired before the read, so a failed read leaves no current data, even
// after an earlier good load. The atlas must outlive the data read with it.
bool RUDOSpineSkeletonData::ReadSkeletonData(const char* jsonPath, skAtlas* atlas) {
    if (mData) mRetiredData.push_back(mData);
    skSkeletonJson* reader = skSkeletonJson_create(atlas);
    reader->scale = 1.0f;
    mData = skSkeletonJson_readSkeletonDataFile(reader, jsonPath);
    // The error text is the reader's, so it is printed before the reader is disposed.
    if (!mData) jb_printf("ERR:%s\n", reader->error ? reader->error : "");
    skSkeletonJson_dispose(reader);
    return mData != nullptr;
}

// The atlas is read first: if that fails, the earlier data and atlas stay current. Once it
// succeeds, the new atlas is kept even when the JSON then fails.
bool RUDOSpineSkeletonData::Load(const char* jsonPath, const char* atlasPath) {
    char* error = nullptr;
    skAtlas* atlas = skAtlas_createFromFile(atlasPath, nullptr, &error);
    if (!atlas) {
        jb_printf("ERR:%s\n", error ? error : "");
        sk_free(error);
        return false;
    }
    if (mFileAtlas) mRetiredAtlases.push_back(mFileAtlas);
    mFileAtlas = atlas;
    return ReadSkeletonData(jsonPath, atlas);
}

// A null atlas changes nothing. An atlas file from an earlier Load stays in mFileAtlas, since
// retired data may still use it.
bool RUDOSpineSkeletonData::LoadWithAtlas(const char* jsonPath, RUDOSpineAtlas* atlas) {
    if (!atlas) return false;
    // The earlier atlas stays held while data read with it may be in use.
    if (mAtlas.Get() && mAtlas.Get() != atlas) mOldAtlases.Add(this, mAtlas.Get());
    mAtlas.Set(this, atlas);
    return ReadSkeletonData(jsonPath, atlas->GetAtlas());
}

skAnimation* RUDOSpineSkeletonData::FindAnimation(const char* name) const {
    // Before a successful load, or with a null name, the answer is null without asking the
    // runtime.
    return mData && name ? skSkeletonData_findAnimation(mData, name) : nullptr;
}
