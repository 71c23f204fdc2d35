/*
 * Carries one image load across threads: Launch fills a task and starts it on the queue, Execute
 * decodes into the task's own image, and Publish moves the result to the target and runs the Lua
 * callback. The task holds Lua references on the buffer and the target from Init until its
 * destructor, so both outlive the wait.
 */
#include "rudo-image/RUDOImageLoadTask.h"

#include "jb-stream/JBByteStream.h"
#include "rudo-data/RUDODataBuffer.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/RUDOLuaState.h"

RUDOImageLoadTask::~RUDOImageLoadTask() {
    if (dataBuffer) dataBuffer->LuaRelease(dataBuffer);
    dataBuffer = nullptr;
    SetTarget(nullptr);
    callback.Clear();
}

void RUDOImageLoadTask::SetTarget(RUDOImage* image) {
    if (image == target) return;
    // The new image is retained before the old one is released, and the same image returns early,
    // so the counts stay balanced.
    if (image) image->LuaRetain(image);
    if (target) target->LuaRelease(target);
    target = image;
}

void RUDOImageLoadTask::Init(RUDODataBuffer* buffer, RUDOImage* image, uint32_t flags) {
    if (buffer != dataBuffer) {
        if (buffer) buffer->LuaRetain(buffer);
        if (dataBuffer) dataBuffer->LuaRelease(dataBuffer);
        dataBuffer = buffer;
    }
    SetTarget(image);
    transform = flags;
}

void RUDOImageLoadTask::Init(const char* name, RUDOImage* image, uint32_t flags) {
    // A null name is stored as an empty one, which Execute treats as no file.
    fileName.Assign(name ? name : "");
    SetTarget(image);
    transform = flags;
}

void RUDOImageLoadTask::SetCallback(RUDOLuaState& state, int index) { callback.SetRef(state, index); }

void RUDOImageLoadTask::Launch(RUDOImage& target, RUDODataBuffer* buffer, const char* path, uint32_t transform,
                               RUDOLuaState& state, int callbackIndex, RUDOTaskQueue& queue) {
    RUDOMainThreadTaskSubscriber* subscriber = RUDOMainThreadTaskSubscriber::Affirm();
    if (!subscriber) return;
    auto* task = new RUDOImageLoadTask();
    if (buffer) task->Init(buffer, &target, transform);
    else task->Init(path, &target, transform);
    task->SetCallback(state, callbackIndex);
    task->Start(&queue, subscriber);
}

void RUDOImageLoadTask::Execute() {
    // A non-empty file name wins over a buffer; with neither, the loaded image stays as it was.
    if (fileName.c_str() && *fileName.c_str()) {
        loaded.Load(fileName.c_str(), transform);
    } else if (dataBuffer) {
        uint8_t* bytes = nullptr;
        size_t size = 0;
        // The lock is held through the whole decode because the stream is built on the buffer's
        // bytes.
        dataBuffer->Lock(&bytes, &size);
        JBByteStream stream(static_cast<const void*>(bytes), size, size);
        loaded.Load(stream, transform);
        dataBuffer->Unlock();
    }
}

void RUDOImageLoadTask::Publish() {
    if (!target) return;
    // The target takes the pixels first, so it is updated even without a callback or an active
    // runtime.
    target->Take(loaded);
    if (callback.IsEmpty()) return;
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    if (!callback.PushRef(state)) return;
    // The function is already on the stack; the image follows as its single argument, and no
    // results are kept.
    target->PushLuaUserdata(state);
    state.DebugCall(1, 0);
}
