// The texture base: sampling state, the memory charge, and the two upload
// routines every texture class goes through.
//
// Sections: life-cycle overrides; sampling state; creating from an image;
// updating from an image.
#include "rudo-gfx/textures/RUDOTextureBase.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "jb-gfx/JBGfx.h"
#include "jb-math/JBColor.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/resources/RUDOGfxResourceClerk.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-lua/RUDOLogReport.h"

namespace {

RUDOGfxMgr* TexBaseMgr() { return RUDOGfxMgr::Get(); }

// A byte block a command keeps alive until the device has read it (a
// recording interface runs the upload later).
JBCopyOnWriteBuffer* TexBaseNewBlock(uint64_t size, JBCopyOnWrite& holder) {
    holder.Reserve(size);
    return holder.GetSharedBuffer();
}

bool TexBaseIsPow2(uint32_t v) { return v && (v & (v - 1)) == 0; }

// The colour format an image of `format` goes up in. Alpha-only and
// luminance-alpha textures do not exist on a core profile context (nor on
// the Direct3D 10 layer): those images go up as RGBA, their alpha kept;
// one-bit and four-bit alpha the same way.
uint32_t TexBaseUploadColorFormat(uint32_t format) {
    if (format == JBColorFormat::A_1 || format == JBColorFormat::A_4 || format == JBColorFormat::A_8 ||
        format == JBColorFormat::LA_8)
        return JBColorFormat::RGBA_8888;
    return format;
}

// A native object exists, or is on its way (a recorded creation).
bool TexBaseHasObject(const JBGfxHandle& handle) {
    const uint32_t status = handle ? handle->status : JBGFX_STATUS_EMPTY;
    return status == JBGFX_STATUS_ALLOCATED || status == JBGFX_STATUS_PENDING;
}

}  // namespace

// ---------------------------------------------------------------------------
// Life-cycle overrides

RUDOTextureBase::~RUDOTextureBase() { OnGPUDeleteOrDiscard(true); }

void RUDOTextureBase::OnGPUBind() {
    if (JBGfx* gfx = ActiveGfx()) gfx->BindTexture(mTexture.Resource());
}

void RUDOTextureBase::OnGPUUnbind() {
    if (JBGfx* gfx = ActiveGfx()) gfx->BindTexture(JBGfxResource::EMPTY);
}

void RUDOTextureBase::OnGPUDeleteOrDiscard(bool shouldDelete) {
    // The charge is given back once: a second release finds nothing to give.
    if (mMemoryCharged) {
        if (RUDOGfxMgr* mgr = TexBaseMgr()) mgr->ReportTextureFree(mDebugName.c_str(), mMemoryUsage);
        mMemoryCharged = false;
    }
    RUDOGfxResourceClerk::DeleteOrDiscard(mTexture, shouldDelete);
    mTexture.Clear();
}

void RUDOTextureBase::OnGfxEvent(uint32_t event, uintptr_t user) {
    if (event == GFX_EVENT_CREATED && !mMemoryCharged) {
        if (RUDOGfxMgr* mgr = TexBaseMgr()) mgr->ReportTextureAlloc(mDebugName.c_str(), mMemoryUsage);
        mMemoryCharged = true;
    }
    RUDOGfxResource::OnGfxEvent(event, user);
}

// ---------------------------------------------------------------------------
// Sampling state

bool RUDOTextureBase::IsMipmapFilter(JGLEnum filter) {
    return filter == JGL_SAMPLE_LINEAR_MIPMAP_LINEAR || filter == JGL_SAMPLE_LINEAR_MIPMAP_NEAREST ||
           filter == JGL_SAMPLE_NEAREST_MIPMAP_LINEAR || filter == JGL_SAMPLE_NEAREST_MIPMAP_NEAREST;
}

void RUDOTextureBase::SetFilter(JGLEnum min, JGLEnum mag) {
    mMinFilter = min;
    mMagFilter = mag;
    ScheduleForGPUUpdate();
}

void RUDOTextureBase::SetWrap(JGLEnum wrap) {
    mWrap = wrap;
    ScheduleForGPUUpdate();
}

bool RUDOTextureBase::OnGPUUpdate() {
    JBGfx* gfx = ActiveGfx();
    if (!gfx) return true;
    gfx->BindTexture(mTexture.Resource());
    gfx->TexParameteri(JGL_TEXTURE_WRAP_R, mWrap);
    gfx->TexParameteri(JGL_TEXTURE_WRAP_S, mWrap);
    gfx->TexParameteri(JGL_TEXTURE_WRAP_T, mWrap);
    gfx->TexParameteri(JGL_TEXTURE_MIN_FILTER, mMinFilter);
    gfx->TexParameteri(JGL_TEXTURE_MAG_FILTER, mMagFilter);
    return true;
}

// ---------------------------------------------------------------------------
// Creating from an image

bool RUDOTextureBase::CreateTextureFromImage(const RUDOImage& source) {
    RUDOGfxMgr* mgr = TexBaseMgr();
    if (!mgr || !mgr->HasContext()) return false;
    JBGfx* gfx = mgr->GetActiveGfx();
    if (!gfx) return false;
    uint32_t format = source.GetColorFormat();
    if (format == RUDOImage::COLOR_FMT_NONE) return false;

    // Indexed images go up as the colours of their palette.
    const uint32_t target = TexBaseUploadColorFormat(format);
    RUDOImage converted;
    const RUDOImage* image = &source;
    if (target != format || source.IsIndexed()) {
        converted.Convert(source, target, RUDOImage::PIXEL_FMT_TRUECOLOR);
        if (converted.IsOK()) image = &converted;
    }
    if (!image->IsOK()) return false;

    mWidth = image->GetWidth();
    mHeight = image->GetHeight();
    const bool mipmaps = IsMipmapFilter(mMinFilter);
    if (mipmaps && !(TexBaseIsPow2(mWidth) && TexBaseIsPow2(mHeight))) {
        RUDOLogReporter::LogF(nullptr, LOG_WARNING, "TEXTURE: '%s' is not a power of two (w:%d, h:%d)\n",
                              mDebugName.c_str(), static_cast<int>(mWidth), static_cast<int>(mHeight));
    }

    switch (image->GetColorFormat()) {
        case JBColorFormat::RGB_888:
            mUploadFormat = JGL_PIXEL_FORMAT_RGB;
            mUploadType = JGL_PIXEL_TYPE_UNSIGNED_BYTE;
            break;
        case JBColorFormat::RGB_565:
            mUploadFormat = JGL_PIXEL_FORMAT_RGB;
            mUploadType = JGL_PIXEL_TYPE_UNSIGNED_SHORT_5_6_5;
            break;
        case JBColorFormat::RGBA_5551:
            // The engine's 5-5-5-1 words hold red in the low bits and alpha in
            // the top one: the reversed packing, not GL's 5_5_5_1.
            mUploadFormat = JGL_PIXEL_FORMAT_RGBA;
            mUploadType = JGL_PIXEL_TYPE_UNSIGNED_SHORT_1_5_5_5_REV;
            break;
        case JBColorFormat::RGBA_4444:
            mUploadFormat = JGL_PIXEL_FORMAT_RGBA;
            mUploadType = JGL_PIXEL_TYPE_UNSIGNED_SHORT_4_4_4_4;
            break;
        case JBColorFormat::RGBA_8888:
            mUploadFormat = JGL_PIXEL_FORMAT_RGBA;
            mUploadType = JGL_PIXEL_TYPE_UNSIGNED_BYTE;
            break;
        default: CleanupOnError(); return false;
    }

    // Level 0 is the image's own block; with a mipmap filter every reduced
    // level follows it in one block, as the device reads them.
    JBCopyOnWrite levels;
    JBSharedConstBuffer* pixels = image->GetBitmapBuffer();
    uint32_t levelCount = 0;
    uint64_t bytes = image->GetBitmapSize();
    if (mipmaps) {
        std::vector<std::unique_ptr<RUDOImage>> chain;
        RUDOImage level;
        level.Copy(*image);
        while (level.MipReduce()) {
            chain.emplace_back(new RUDOImage());
            chain.back()->Copy(level);
            bytes += level.GetBitmapSize();
            ++levelCount;
        }
        JBCopyOnWriteBuffer* block = TexBaseNewBlock(bytes, levels);
        if (!block) {
            CleanupOnError();
            return false;
        }
        uint8_t* to = block->data;
        std::memcpy(to, image->GetBitmap(), image->GetBitmapSize());
        to += image->GetBitmapSize();
        for (const std::unique_ptr<RUDOImage>& l : chain) {
            std::memcpy(to, l->GetBitmap(), l->GetBitmapSize());
            to += l->GetBitmapSize();
        }
        pixels = block;
    }
    mMemoryUsage = bytes;

    JBGfxTextureDesc desc;
    desc.name = mDebugName.c_str();
    desc.kind = JGL_TEXTURE_TARGET_2D;
    desc.internalFormat = mUploadFormat;
    desc.magFilter = mMagFilter;
    desc.minFilter = mMinFilter;
    desc.extraLevels = levelCount;
    desc.width = mWidth;
    desc.height = mHeight;
    desc.wrapS = desc.wrapT = mWrap;
    desc.wrapR = JGL_WRAP_MODE_CLAMP;
    desc.renderTarget = 0;
    mTexture = gfx->CreateTexture(desc);
    gfx->AllocateTexture(mTexture.Resource(), pixels, mUploadFormat, mUploadType);
    return true;
}

void RUDOTextureBase::CleanupOnError() {
    mMemoryUsage = 0;
    if (JBGfx* gfx = ActiveGfx()) {
        if (TexBaseHasObject(mTexture)) gfx->Delete(mTexture.Resource());
    }
    mTexture.Clear();
    mWidth = mHeight = 0;
}

// ---------------------------------------------------------------------------
// Updating from an image

bool RUDOTextureBase::UpdateTextureFromImage(const RUDOImage& image, JBMetaRect<int32_t> rect) {
    if (IsMipmapFilter(mMinFilter) || image.GetWidth() != mWidth || image.GetHeight() != mHeight) {
        RUDOGfxMgr* mgr = TexBaseMgr();
        if (mgr && mMemoryCharged) mgr->ReportTextureFree(mDebugName.c_str(), mMemoryUsage);
        // The old object is queued once and forgotten here, and its charge
        // given back once: a failed re-creation must not release either again.
        mMemoryCharged = false;
        RUDOGfxResourceClerk::DeleteOrDiscard(mTexture, true);
        mTexture.Clear();
        mMemoryUsage = 0;
        if (!CreateTextureFromImage(image)) return false;
        if (mgr) mgr->ReportTextureAlloc(mDebugName.c_str(), mMemoryUsage);
        mMemoryCharged = true;
        return true;
    }
    JBGfx* gfx = ActiveGfx();
    if (!gfx || !TexBaseHasObject(mTexture)) return false;
    gfx->BindTexture(mTexture.Resource());
    if (rect.xMin > rect.xMax) std::swap(rect.xMin, rect.xMax);
    if (rect.yMin > rect.yMax) std::swap(rect.yMin, rect.yMax);
    const int32_t w = static_cast<int32_t>(image.GetWidth()), h = static_cast<int32_t>(image.GetHeight());
    rect.xMin = std::clamp(rect.xMin, 0, w);
    rect.xMax = std::clamp(rect.xMax, 0, w);
    rect.yMin = std::clamp(rect.yMin, 0, h);
    rect.yMax = std::clamp(rect.yMax, 0, h);
    const int32_t rw = rect.xMax - rect.xMin, rh = rect.yMax - rect.yMin;
    if (rw <= 0 || rh <= 0) return true;
    JBCopyOnWrite part;
    JBSharedConstBuffer* pixels = image.GetBitmapBuffer();
    // The rectangle goes up in the format the texture was made in: pixels
    // stored another way (alpha, grey, indexed) are converted as at creation,
    // or the device would read more bytes than they hold.
    const uint32_t target = TexBaseUploadColorFormat(image.GetColorFormat());
    const bool convert = target != image.GetColorFormat() || image.IsIndexed();
    if (rw != w || rh != h || convert) {
        RUDOImage colours;
        const RUDOImage* source = &image;
        if (image.IsIndexed()) {
            colours.Convert(image, target, RUDOImage::PIXEL_FMT_TRUECOLOR);
            source = &colours;
        }
        RUDOImage sub, wide;
        sub.Init(static_cast<uint32_t>(rw), static_cast<uint32_t>(rh), source->GetColorFormat(),
                 source->GetPixelFormat());
        sub.CopyBits(*source, rect.xMin, rect.yMin, 0, 0, rw, rh);
        const RUDOImage* upload = &sub;
        if (sub.GetColorFormat() != target) {
            wide.Convert(sub, target, RUDOImage::PIXEL_FMT_TRUECOLOR);
            upload = &wide;
        }
        JBCopyOnWriteBuffer* block = TexBaseNewBlock(upload->GetBitmapSize(), part);
        if (!block || !upload->IsOK()) return false;
        std::memcpy(block->data, upload->GetBitmap(), upload->GetBitmapSize());
        pixels = block;
    }
    gfx->TexSubImage2D(0, rect.xMin, rect.yMin, rw, rh, mUploadFormat, mUploadType, pixels);
    if (RUDOGfxMgr* mgr = TexBaseMgr()) mgr->LogErrors();
    return true;
}

void RUDOTextureBase::CreateTargetTexture(JBGfx* gfx, JGLEnum colorFormat, uint32_t width, uint32_t height) {
    JGLEnum internal = JGL_PIXEL_FORMAT_RGBA, format = JGL_PIXEL_FORMAT_RGBA, type = JGL_PIXEL_TYPE_UNSIGNED_BYTE;
    switch (colorFormat) {
        case JGL_PIXEL_FORMAT_RGB16F:
        case JGL_PIXEL_FORMAT_RGB32F:
            internal = colorFormat;
            format = JGL_PIXEL_FORMAT_RGB;
            type = colorFormat == JGL_PIXEL_FORMAT_RGB16F ? JGL_PIXEL_TYPE_HALF_FLOAT : JGL_PIXEL_TYPE_FLOAT;
            break;
        case JGL_PIXEL_FORMAT_RGBA16F:
        case JGL_PIXEL_FORMAT_RGBA32F:
            internal = colorFormat;
            type = colorFormat == JGL_PIXEL_FORMAT_RGBA16F ? JGL_PIXEL_TYPE_HALF_FLOAT : JGL_PIXEL_TYPE_FLOAT;
            break;
        default: break;
    }
    mUploadFormat = format;
    mUploadType = type;
    JBGfxTextureDesc desc;
    desc.kind = JGL_TEXTURE_TARGET_2D;
    desc.internalFormat = internal;
    desc.minFilter = mMinFilter;
    desc.magFilter = mMagFilter;
    desc.extraLevels = 0;
    desc.width = width;
    desc.height = height;
    desc.wrapS = desc.wrapT = mWrap;
    desc.wrapR = JGL_WRAP_MODE_CLAMP;
    desc.renderTarget = 1;
    mTexture = gfx->CreateTexture(desc);
    gfx->AllocateTexture(mTexture.Resource(), nullptr, format, type);
}
