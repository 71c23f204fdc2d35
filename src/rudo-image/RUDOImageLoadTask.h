// RUDOImageLoadTask: decodes an image file or a data buffer's bytes on a
// task queue's worker, then hands the pixels to a target image and calls a
// Lua callback with it on the delivering thread.
//
// The worker touches only the task's own image, the file system and (under
// its lock) the data buffer; the target and Lua are touched at publication.
#pragma once

#include <cstdint>

#include "jb-util/JBString.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-task/RUDOTask.h"

class RUDODataBuffer;
class RUDOTaskQueue;
class RUDOLuaState;

class RUDOImageLoadTask : public RUDOTask {
public:
    RUDOImageLoadTask() = default;
    ~RUDOImageLoadTask() override;

    // Each pins the data buffer (when given) and the target for Lua.
    void Init(RUDODataBuffer* dataBuffer, RUDOImage* target, uint32_t transform);
    void Init(const char* fileName, RUDOImage* target, uint32_t transform);
    void SetCallback(RUDOLuaState& state, int index);
    // Starts loading into `target` on the queue, delivered on the main
    // thread: `buffer`'s bytes, or without one the file at `path`, the
    // function at `callbackIndex` (if any) called with the image. Nothing
    // without the main thread's subscriber.
    static void Launch(RUDOImage& target, RUDODataBuffer* buffer, const char* path, uint32_t transform,
                       RUDOLuaState& state, int callbackIndex, RUDOTaskQueue& queue);

    void Execute() override;
    void Publish() override;

    RUDOImage loaded;
    JBString fileName;
    RUDODataBuffer* dataBuffer = nullptr;
    RUDOImage* target = nullptr;
    RUDOLuaStrongRef callback;
    uint32_t transform = 0;

private:
    void SetTarget(RUDOImage* image);
};
