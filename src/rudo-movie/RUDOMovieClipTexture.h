// RUDOMovieClipTexture: the texture a movie clip shows its movie in. A GPU
// texture of the movie's size, yellow until the first frame is written, then
// overwritten in place with each frame the clip takes (UploadFrame: one bind
// and one sub-image write straight from the kit's frame memory, lent through
// TheoraFrameConstBuffer without a copy).
#pragma once

#include <cstdint>

#include "jb-stream/JBCopyOnWrite.h"
#include "rudo-gfx/textures/RUDOTextureBase.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

namespace theoraplayer {
class VideoFrame;
}

// One frame's pixels lent to the graphics command interface; a member of
// the texture, never handed out to be retained.
class TheoraFrameConstBuffer : public JBSharedConstBuffer {
public:
    const void* GetConstBuffer() override { return mData; }
    uint64_t GetSize() override { return mSize; }

    const void* mData = nullptr;
    uint64_t mSize = 0;
};

class RUDOMovieClipTexture : public RUDOTextureBase {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOMovieClipTexture)
    RUDOMovieClipTexture();
    ~RUDOMovieClipTexture() override;

    // The yellow picture of the texture's size, with the texture's parameters.
    bool OnGPUCreate() override;
    // Writes the frame (packed RGB of the texture's size) into the GPU
    // texture; nothing before the texture exists. False when nothing was written.
    bool UploadFrame(theoraplayer::VideoFrame& frame);

    TheoraFrameConstBuffer mFrameBuffer;
};
