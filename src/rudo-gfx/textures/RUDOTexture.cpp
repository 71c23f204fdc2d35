// Textures from files, images, data buffers and streams.
//
// Sections: construction; the resource overrides; initialisers.
#include "rudo-gfx/textures/RUDOTexture.h"

#include "jb-core/jb_alloc.h"
#include "jb-stream/JBByteStream.h"
#include "jb-stream/JBFileStream.h"
#include "jb-vfs/JBFileSys.h"
#include "rudo-data/RUDODataBuffer.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/resources/RUDOGfxResourceClerk.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-image/RUDOImageFormat.h"
#include "rudo-lua/RUDOLogReport.h"

// ---------------------------------------------------------------------------
// Construction

RUDOTexture::RUDOTexture() { JB_RTTI_INIT(RUDOTextureBase); }

// A description still queued in mPendingSource is freed with that member, and the destructor of
// Source releases raw bytes nobody took.
RUDOTexture::~RUDOTexture() { Clear(); }

// Lets go of the decoded pixels but keeps path, transform and size, so a file texture can be read
// again. An owned image is emptied even if others still refer to it; a borrowed one just loses
// this reference. A second call finds null pointers and does nothing.
void RUDOTexture::ReleaseCPUData() {
    if (mImage && mOwnsImage) mImage->Clear();
    mImage = nullptr;
    if (mRawData) jb_free(mRawData);
    mRawData = nullptr;
    mRawDataSize = 0;
    mRawDataFormat = nullptr;
}

// Destroy comes first because the base reports freed texture memory under mDebugName, which is
// emptied next. A queued mPendingSource is left alone and is still taken over later.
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
    // Pixels already read (a description taken over at the hand-over) are
    // the file's: it is not read again.
    const bool read = (mImage && mImage->IsOK()) || mRawData;
    if (!mPath.empty() && !read) {
        // The file may have gone since the texture was described (a reload
        // after a release): say so, and end in the error state.
        if (!RUDOLogReporter::CheckFileExists(mPath.c_str(), nullptr)) return false;
        JBFileStream file;
        if (!file.Open(mPath.c_str(), JBFileStream::READ)) {
            RUDOLogReporter::LogF(nullptr, LOG_ERROR, "Couldn't open file: '%s'\n", mPath.c_str());
            return false;
        }
        // LoadFromStream also sets mWidth and mHeight, which stay unknown until here for a file
        // described by its path alone.
        const bool loaded = LoadFromStream(file, mTransform);
        file.Close();
        if (!loaded) {
            RUDOLogReporter::LogF(nullptr, LOG_ERROR, "TEXTURE: '%s' is not an image this engine can read\n",
                                  mPath.c_str());
            return false;
        }
    }
    // With no path and no pixels this is false, which is how a missing file, whose path
    // InitFromFile cleared, reaches the error state.
    return (mImage && mImage->IsOK()) || mRawData;
}

// Pixels are dropped if a reloader or the path can bring them back; those of an image or stream
// stay, being the sole copy. With a reloader the path goes too, so OnCPUCreate does not read the
// old file by itself.
void RUDOTexture::OnCPUDestroy() {
    const bool reloader = HasReloader();
    if (reloader || !mPath.empty()) ReleaseCPUData();
    if (reloader) mPath.clear();
}

// A decoded image goes through the base's upload; raw bytes go to the format that recognised them.
// The sampling state is applied last, since OnGPUUpdate binds the new native object.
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
    // From here GetImage returns null, and a texture without a path has nothing left to be rebuilt
    // from.
    ReleaseCPUData();
    return OnGPUUpdate();
}

// ---------------------------------------------------------------------------
// Initialisers

RUDOTexture::Source::~Source() {
    if (rawData) jb_free(rawData);
}

// Writes to the given source and no texture member, so the update thread can decode while the
// frame draws the old texture. The transform reaches decoded images; raw bytes are kept as the
// stream holds them. The caller sets described.
bool RUDOTexture::ReadSource(JBStream& stream, uint32_t transform, Source& source) {
    source.transform = transform;
    RUDOImageFormatMgr* mgr = RUDOImageFormatMgr::Get();
    RUDOImageFormat* format = mgr ? mgr->FindFormatForStream(stream, nullptr) : nullptr;
    if (!format) return false;
    RUDOImageFormat::TextureInfo info;
    if (format->GetTextureInfo(stream, info)) {
        void* data = info.size ? jb_malloc(static_cast<size_t>(info.size)) : nullptr;
        if (!data) return false;
        // A truncated stream fails whole: if info.size is 4096 and 1000 bytes remain, the block is
        // freed and the source keeps what it had.
        if (stream.ReadBytes(data, info.size).size != info.size) {
            jb_free(data);
            return false;
        }
        if (source.rawData) jb_free(source.rawData);
        source.rawData = data;
        source.rawDataSize = static_cast<size_t>(info.size);
        source.rawDataFormat = format;
        source.width = info.width;
        source.height = info.height;
        return true;
    }
    JBStrongPtr<RUDOImage> image(new RUDOImage());
    format->ReadImage(*image, stream, transform);
    if (!image->IsOK()) return false;
    source.image = image;
    source.ownsImage = true;
    source.width = image->GetWidth();
    source.height = image->GetHeight();
    return true;
}

// Decodes into a local source first, so a failed read leaves the current pixels in place, though
// mTransform has already changed. It schedules no upload, unlike the Init methods.
bool RUDOTexture::LoadFromStream(JBStream& stream, uint32_t transform) {
    mTransform = transform;
    Source source;
    if (!ReadSource(stream, transform, source)) return false;
    ReleaseCPUData();
    if (source.rawData) {
        mRawData = source.rawData;
        // Ownership moves here; without the null, the destructor of Source would free bytes the
        // texture now holds.
        source.rawData = nullptr;
        mRawDataSize = source.rawDataSize;
        mRawDataFormat = source.rawDataFormat;
    } else {
        mImage = source.image;
        mOwnsImage = true;
    }
    mWidth = source.width;
    mHeight = source.height;
    return true;
}

// The old content goes even when the new source is not described, which is how a failed Init ends
// as a cleared texture. A source with just a path leaves the reading to OnCPUCreate.
bool RUDOTexture::TakeSource(Source& source) {
    Clear();
    if (!source.described) return false;
    mPath = source.path;
    mDebugName = source.debugName;
    mTransform = source.transform;
    if (source.rawData) {
        mRawData = source.rawData;
        source.rawData = nullptr;
        mRawDataSize = source.rawDataSize;
        mRawDataFormat = source.rawDataFormat;
    } else if (source.image) {
        mImage = source.image;
        mOwnsImage = source.ownsImage;
    }
    if (source.width || source.height) {
        mWidth = source.width;
        mHeight = source.height;
    }
    mDescribedOnce = true;
    FinishInit();
    return DoCPUCreate();
}

bool RUDOTexture::Describe(std::unique_ptr<Source> source) {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    RUDOGfxResourceClerk* clerk = gfx ? &gfx->GetResourceClerk() : nullptr;
    // Beside the frame: a texture described before may be bound by it (a
    // texture never described yet draws nothing and is described at once).
    if (!clerk || !clerk->IsAsync() || clerk->CanCallLua() || !mDescribedOnce) {
        // An older queued description must go, or the next update would put it over this newer
        // one.
        mPendingSource.reset();
        return TakeSource(*source);
    }
    // A file is read here, on this thread, not at the hand-over.
    if (source->described && !source->path.empty() && !source->image && !source->rawData) {
        JBFileStream file;
        // A failed open or decode is not reported here: the path stays, so OnCPUCreate tries again
        // at the hand-over and logs the error.
        if (file.Open(source->path.c_str(), JBFileStream::READ)) {
            ReadSource(file, source->transform, *source);
            file.Close();
        }
    }
    // Read before the move empties the pointer. For a queued source, true means described, not yet
    // decoded or uploaded.
    const bool drawable = source->described;
    // The last description wins: loading A and then B before the update frees A untaken.
    mPendingSource = std::move(source);
    QueueOwnRequest();
    return drawable;
}

void RUDOTexture::RunOwnRequests() {
    if (!mPendingSource) return;
    std::unique_ptr<Source> source = std::move(mPendingSource);
    TakeSource(*source);
}

void RUDOTexture::InitFromFile(const char* path, uint32_t transform, const char* debugName) {
    std::unique_ptr<Source> source(new Source());
    if (path) {
        const bool exists = RUDOLogReporter::CheckFileExists(path, nullptr);
        source->described = true;
        source->path = JBFileSys::GetAbsoluteFilePath(path);
        // Set before a missing file's path is cleared, so the texture keeps a name for its
        // messages.
        source->debugName = debugName ? debugName : source->path;
        source->transform = transform;
        // A missing file still describes the texture, so that it ends in its
        // error state (and draws nothing) rather than looking never loaded.
        if (!exists) source->path.clear();
    }
    Describe(std::move(source));
}

// The image is referenced, not copied, so changes made to it before the upload show. With
// ownsImage its pixels are cleared after the upload; without it the caller's image stays intact.
bool RUDOTexture::InitFromImage(RUDOImage* image, const char* debugName, bool ownsImage) {
    std::unique_ptr<Source> source(new Source());
    if (image && image->IsOK()) {
        source->described = true;
        source->image = image;
        source->ownsImage = ownsImage;
        source->debugName = debugName ? debugName : "";
        // Known now: a script sizes what it draws from it before any frame.
        source->width = image->GetWidth();
        source->height = image->GetHeight();
    }
    return Describe(std::move(source));
}

// The rectangle is copied at once, so the caller's image may change or go afterwards. An empty
// rectangle, such as width 0, clears the texture.
void RUDOTexture::InitFromImageRect(const RUDOImage& image, int32_t x, int32_t y, int32_t width, int32_t height,
                                    const char* debugName) {
    std::unique_ptr<Source> source(new Source());
    if (image.IsOK() && width > 0 && height > 0) {
        RUDOImage* part = new RUDOImage();
        part->Init(static_cast<uint32_t>(width), static_cast<uint32_t>(height), image.GetColorFormat(),
                   image.GetPixelFormat());
        part->CopyBits(image, x, y, 0, 0, width, height);
        source->described = true;
        source->image = part;
        source->ownsImage = true;
        source->debugName = debugName ? debugName : "";
        source->width = part->GetWidth();
        source->height = part->GetHeight();
    }
    Describe(std::move(source));
}

// The stream is read before this returns, even when the takeover is queued, so the caller may
// close it then.
bool RUDOTexture::InitFromStream(JBStream& stream, uint32_t transform, const char* debugName) {
    std::unique_ptr<Source> source(new Source());
    if (ReadSource(stream, transform, *source)) {
        source->described = true;
        source->debugName = debugName ? debugName : "";
    }
    return Describe(std::move(source));
}

void RUDOTexture::InitFromDataBuffer(RUDODataBuffer& buffer, uint32_t transform, const char* debugName) {
    uint8_t* bytes = nullptr;
    size_t size = 0;
    buffer.Lock(&bytes, &size);
    JBByteStream stream(static_cast<const void*>(bytes), size, size);
    InitFromStream(stream, transform, debugName);
    // Unlocking waits until the bytes have been decoded or copied; a queued source holds no
    // pointer into the buffer.
    buffer.Unlock();
}
