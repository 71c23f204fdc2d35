// Textures from files, images, data buffers and streams.
//
// Sections: construction; the resource overrides; initialisers.
#include "rudo-gfx/textures/RUDOTexture.h"

#include "jb-core/jb_alloc.h"
#include "jb-stream/JBByteStream.h"
#include "jb-stream/JBFileStream.h"
#include "jb-vfs/JBFileSys.h"
#include "rudo-data/RUDODataBuffer.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-image/RUDOImageFormat.h"
#include "rudo-lua/RUDOLogReport.h"

// ---------------------------------------------------------------------------
// Construction

RUDOTexture::RUDOTexture() { JB_RTTI_INIT(RUDOTextureBase); }

RUDOTexture::~RUDOTexture() { Clear(); }

void RUDOTexture::ReleaseCPUData() {
    if (mImage && mOwnsImage) mImage->Clear();
    mImage = nullptr;
    if (mRawData) jb_free(mRawData);
    mRawData = nullptr;
    mRawDataSize = 0;
    mRawDataFormat = nullptr;
}

void RUDOTexture::Clear() {
    Destroy();
    mPath.clear();
    mDebugName.clear();
    ReleaseCPUData();
    mOwnsImage = false;
}

// ---------------------------------------------------------------------------
// The resource overrides

bool RUDOTexture::OnCPUCreate() {
    if (!mPath.empty()) {
        // The file may have gone since the texture was described (a reload
        // after a release): say so, and end in the error state.
        if (!RUDOLogReporter::CheckFileExists(mPath.c_str(), nullptr)) return false;
        JBFileStream file;
        if (!file.Open(mPath.c_str(), JBFileStream::READ)) {
            RUDOLogReporter::LogF(nullptr, LOG_ERROR, "Couldn't open file: '%s'\n", mPath.c_str());
            return false;
        }
        const bool loaded = LoadFromStream(file, mTransform);
        file.Close();
        if (!loaded) {
            RUDOLogReporter::LogF(nullptr, LOG_ERROR, "TEXTURE: '%s' is not an image this engine can read\n",
                                  mPath.c_str());
            return false;
        }
    }
    return (mImage && mImage->IsOK()) || mRawData;
}

void RUDOTexture::OnCPUDestroy() {
    const bool reloader = HasReloader();
    if (reloader || !mPath.empty()) ReleaseCPUData();
    if (reloader) mPath.clear();
}

bool RUDOTexture::OnGPUCreate() {
    bool made = false;
    if (mImage && mImage->IsOK()) {
        made = CreateTextureFromImage(*mImage);
    } else if (mRawData && mRawDataFormat) {
        made = mRawDataFormat->CreateTexture(this, mRawData, mRawDataSize);
    }
    if (!made) {
        // Keep the path: a file texture can still be read again later.
        std::string path = mPath, name = mDebugName;
        Clear();
        mPath = path;
        mDebugName = name;
        return false;
    }
    ReleaseCPUData();
    return OnGPUUpdate();
}

// ---------------------------------------------------------------------------
// Initialisers

void RUDOTexture::InitFromFile(const char* path, uint32_t transform, const char* debugName) {
    Clear();
    if (!path) return;
    const bool exists = RUDOLogReporter::CheckFileExists(path, nullptr);
    mPath = JBFileSys::GetAbsoluteFilePath(path);
    mDebugName = debugName ? debugName : mPath;
    mTransform = transform;
    // A missing file still describes the texture, so that it ends in its
    // error state (and draws nothing) rather than looking never loaded.
    if (!exists) mPath.clear();
    FinishInit();
    DoCPUCreate();
}

bool RUDOTexture::InitFromImage(RUDOImage* image, const char* debugName, bool ownsImage) {
    Clear();
    if (!image || !image->IsOK()) return false;
    mImage = image;
    mOwnsImage = ownsImage;
    mDebugName = debugName ? debugName : "";
    FinishInit();
    return DoCPUCreate();
}

void RUDOTexture::InitFromImageRect(const RUDOImage& image, int32_t x, int32_t y, int32_t width, int32_t height,
                                    const char* debugName) {
    Clear();
    if (!image.IsOK() || width <= 0 || height <= 0) return;
    RUDOImage* part = new RUDOImage();
    part->Init(static_cast<uint32_t>(width), static_cast<uint32_t>(height), image.GetColorFormat(),
               image.GetPixelFormat());
    part->CopyBits(image, x, y, 0, 0, width, height);
    mImage = part;
    mOwnsImage = true;
    mDebugName = debugName ? debugName : "";
    FinishInit();
    DoCPUCreate();
}

bool RUDOTexture::LoadFromStream(JBStream& stream, uint32_t transform) {
    mTransform = transform;
    RUDOImageFormatMgr* mgr = RUDOImageFormatMgr::Get();
    RUDOImageFormat* format = mgr ? mgr->FindFormatForStream(stream, nullptr) : nullptr;
    if (!format) return false;
    RUDOImageFormat::TextureInfo info;
    if (format->GetTextureInfo(stream, info)) {
        void* data = info.size ? jb_malloc(static_cast<size_t>(info.size)) : nullptr;
        if (!data) return false;
        if (stream.ReadBytes(data, info.size).size != info.size) {
            jb_free(data);
            return false;
        }
        ReleaseCPUData();
        mRawData = data;
        mRawDataSize = static_cast<size_t>(info.size);
        mRawDataFormat = format;
        mWidth = info.width;
        mHeight = info.height;
        return true;
    }
    JBStrongPtr<RUDOImage> image(new RUDOImage());
    format->ReadImage(*image, stream, transform);
    if (!image->IsOK()) return false;
    ReleaseCPUData();
    mImage = image;
    mOwnsImage = true;
    mWidth = image->GetWidth();
    mHeight = image->GetHeight();
    return true;
}

bool RUDOTexture::InitFromStream(JBStream& stream, uint32_t transform, const char* debugName) {
    Clear();
    if (!LoadFromStream(stream, transform)) return false;
    mDebugName = debugName ? debugName : "";
    FinishInit();
    return DoCPUCreate();
}

void RUDOTexture::InitFromDataBuffer(RUDODataBuffer& buffer, uint32_t transform, const char* debugName) {
    uint8_t* bytes = nullptr;
    size_t size = 0;
    buffer.Lock(&bytes, &size);
    JBByteStream stream(static_cast<const void*>(bytes), size, size);
    InitFromStream(stream, transform, debugName);
    buffer.Unlock();
}
