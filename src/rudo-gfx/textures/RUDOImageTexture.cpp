// Image textures: the dirty rectangle and its uploads.
#include "rudo-gfx/textures/RUDOImageTexture.h"

#include <algorithm>
#include <cstdlib>

// Keeps one rectangle of changed pixels and turns it into partial uploads. Invalidate and
// UpdateRegion write the rectangle and schedule an update; OnGPUUpdate takes it, empties it and
// passes that part of the image on. Creation empties it first, so the OnGPUUpdate call that ends
// it finds no area left to send.
RUDOImageTexture::RUDOImageTexture() {
    JB_RTTI_INIT(RUDOTextureBase, RUDOImage);
    mDebugName = "(stacktrace from RUDOImageTexture)";
}

RUDOImageTexture::~RUDOImageTexture() { Destroy(); }

void RUDOImageTexture::OnClearDirty() { mDirtyRect = JBMetaRect<int32_t>{0, 0, 0, 0}; }

bool RUDOImageTexture::OnGPUCreate() {
    if (!IsOK()) return false;
    // The first upload takes everything, the marked area with it.
    OnClearDirty();
    if (!CreateTextureFromImage(*this)) return false;
    return OnGPUUpdate();
}

bool RUDOImageTexture::OnGPUUpdate() {
    // Widening to 64 bits before the product keeps a large area from overflowing. A rectangle
    // without width or height gives 0, which skips the upload but not the base update.
    const int64_t area =
        static_cast<int64_t>(std::abs(mDirtyRect.xMax - mDirtyRect.xMin)) * std::abs(mDirtyRect.yMax - mDirtyRect.yMin);
    if (area > 0) {
        const JBMetaRect<int32_t> rect = mDirtyRect;
        OnClearDirty();
        if (!UpdateTextureFromImage(*this, rect)) return false;
    }
    return RUDOTextureBase::OnGPUUpdate();
}

void RUDOImageTexture::OnImageStatusChanged(bool hasPixels) {
    if (hasPixels) FinishInit();
}

void RUDOImageTexture::Invalidate() {
    mDirtyRect = JBMetaRect<int32_t>{0, static_cast<int32_t>(RUDOImage::GetWidth()), 0,
                                     static_cast<int32_t>(RUDOImage::GetHeight())};
    ScheduleForGPUUpdate();
}

void RUDOImageTexture::UpdateRegion(JBMetaRect<int32_t> rect) {
    // Swapping comes before clamping, so reversed edges still work: on an image 64 wide, x from 70
    // to -5 becomes -5 to 70, then 0 to 64.
    if (rect.xMin > rect.xMax) std::swap(rect.xMin, rect.xMax);
    if (rect.yMin > rect.yMax) std::swap(rect.yMin, rect.yMax);
    const int32_t w = static_cast<int32_t>(RUDOImage::GetWidth()), h = static_cast<int32_t>(RUDOImage::GetHeight());
    rect.xMin = std::clamp(rect.xMin, 0, w);
    rect.xMax = std::clamp(rect.xMax, 0, w);
    rect.yMin = std::clamp(rect.yMin, 0, h);
    rect.yMax = std::clamp(rect.yMax, 0, h);
    // While an update is pending, marks grow into one box: x 0 to 8, then 20 to 30, gives 0 to 30.
    if (GetState() == STATE_GPU_UPDATE_PENDING) {
        mDirtyRect.xMin = std::min(mDirtyRect.xMin, rect.xMin);
        mDirtyRect.xMax = std::max(mDirtyRect.xMax, rect.xMax);
        mDirtyRect.yMin = std::min(mDirtyRect.yMin, rect.yMin);
        mDirtyRect.yMax = std::max(mDirtyRect.yMax, rect.yMax);
    } else {
        mDirtyRect = rect;
    }
    ScheduleForGPUUpdate();
}
