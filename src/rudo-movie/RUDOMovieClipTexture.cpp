#include "rudo-movie/RUDOMovieClipTexture.h"

#include "jb-gfx/JBGfx.h"
#include "jb-math/JBColor.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-image/RUDOImage.h"
#include "video-kit/VideoKit.h"

RUDOMovieClipTexture::RUDOMovieClipTexture() {
    JB_RTTI_INIT(RUDOTextureBase);
    mMinFilter = JGL_SAMPLE_LINEAR;
    mMagFilter = JGL_SAMPLE_LINEAR;
    // The buffer is the texture's own member: the count the command interface
    // takes must never delete it.
    mFrameBuffer.Retain();
}

RUDOMovieClipTexture::~RUDOMovieClipTexture() = default;

bool RUDOMovieClipTexture::OnGPUCreate() {
    RUDOImage image;
    if (!image.Init(mWidth, mHeight, JBColorFormat::RGB_888, RUDOImage::PIXEL_FMT_TRUECOLOR)) return false;
    image.FillRect(image.GetRect(), JBColor::PackRGBA(uint8_t(255), uint8_t(255), uint8_t(0), uint8_t(0)));
    if (!CreateTextureFromImage(image)) return false;
    return OnGPUUpdate();
}

bool RUDOMovieClipTexture::UploadFrame(theoraplayer::VideoFrame& frame) {
    JBGfx* gfx = RUDOGfxMgr::Get() ? RUDOGfxMgr::Get()->GetActiveGfx() : nullptr;
    if (!gfx || !mTexture || (mTexture->nativeName == 0 && !mTexture->nativeObject)) return false;
    // The frame must be the texture's size in packed RGB, or the device would
    // read past the frame's bytes.
    if (uint32_t(frame.getWidth()) != mWidth || uint32_t(frame.getHeight()) != mHeight ||
        mUploadFormat != JGL_PIXEL_FORMAT_RGB || mUploadType != JGL_PIXEL_TYPE_UNSIGNED_BYTE)
        return false;
    mFrameBuffer.mData = frame.getBuffer();
    mFrameBuffer.mSize = uint64_t(mWidth) * mHeight * 3;
    gfx->BindTexture(mTexture.Resource());
    gfx->TexSubImage2D(0, 0, 0, int32_t(mWidth), int32_t(mHeight), mUploadFormat, mUploadType, &mFrameBuffer);
    RUDOGfxMgr::Get()->LogErrors();
    return true;
}
