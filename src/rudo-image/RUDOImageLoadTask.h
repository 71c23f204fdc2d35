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
class RUDOLuaState;

class RUDOImageLoadTask : public RUDOTask {
public:
    RUDOImageLoadTask() = default;
    ~RUDOImageLoadTask() override;

    // Each pins the data buffer (when given) and the target for Lua.
    void Init(RUDODataBuffer* dataBuffer, RUDOImage* target, uint32_t transform);
    void Init(const char* fileName, RUDOImage* target, uint32_t transform);
    void SetCallback(RUDOLuaState& state, int index);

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
