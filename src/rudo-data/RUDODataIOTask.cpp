/*
 * Carries one file load or save through a task queue. The setters run before the task starts,
 * because Execute reads their fields on the worker. Execute leaves its outcome in succeeded;
 * Publish then does any inflation left for it and passes buffer and outcome to the Lua callback.
 */
#include "rudo-data/RUDODataIOTask.h"

#include "jb-vfs/JBFileSys.h"
#include "rudo-data/RUDODataBuffer.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/RUDOLuaState.h"

RUDODataIOTask::~RUDODataIOTask() {
    if (buffer) buffer->LuaRelease(buffer);
    buffer = nullptr;
    onFinish.Clear();
    bufferUserdata.Clear();
}

void RUDODataIOTask::Init(const char* name, RUDODataBuffer* dataBuffer, int32_t taskAction) {
    // A relative name is resolved now, against the working directory the
    // task was made under, not on the worker later.
    if (name && *name) fileName.Assign(JBFileSys::GetAbsoluteFilePath(name).c_str());
    else fileName.Assign(name);
    if (dataBuffer != buffer) {
        // Retained before the old buffer is released, so the new one survives even if the old held
        // its last reference. Passing the same buffer again changes no count.
        if (dataBuffer) dataBuffer->LuaRetain(dataBuffer);
        if (buffer) buffer->LuaRelease(buffer);
        buffer = dataBuffer;
    }
    action = taskAction;
}

void RUDODataIOTask::SetCallback(RUDOLuaState& state, int index) { onFinish.SetRef(state, index); }

void RUDODataIOTask::SetInflateOnLoad(bool doInflate, bool onWorker, int32_t bits) {
    inflate = doInflate;
    inflateOnWorker = onWorker;
    windowBits = bits;
}

void RUDODataIOTask::InflateLoaded() {
    if (!buffer) return;
    if (!buffer->Inflate(buffer->InflateWindowBits(fileName.c_str(), windowBits))) succeeded = false;
}

void RUDODataIOTask::Execute() {
    if (!buffer) return;
    if (action == ACTION_LOAD) {
        succeeded = buffer->Load(fileName.c_str());
        if (succeeded && inflate && inflateOnWorker) InflateLoaded();
    } else if (action == ACTION_SAVE) {
        succeeded = buffer->Save(fileName.c_str(), "RUDODataBuffer:saveAsync");
    }
}

void RUDODataIOTask::Publish() {
    // Comes before the callback check, so a load without a callback still ends up inflated. A
    // failure here clears succeeded before it is pushed below.
    if (action == ACTION_LOAD && succeeded && inflate && !inflateOnWorker) InflateLoaded();
    if (onFinish.IsEmpty() || !buffer) return;
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    if (!onFinish.PushRef(state)) return;
    const bool held = !bufferUserdata.IsEmpty();
    // The stack must hold exactly function, buffer, ok for the call, so a failed push's nil is
    // removed before the buffer pushes its userdata instead.
    if (!held || !bufferUserdata.PushRef(state)) {
        if (held) lua_pop(static_cast<lua_State*>(state), 1);  // the nil of the failed push
        buffer->PushLuaUserdata(state);
    }
    state.Push(succeeded);
    // A script error is reported with its traceback by the runtime's handler.
    state.DebugCall(2, 0);
}
