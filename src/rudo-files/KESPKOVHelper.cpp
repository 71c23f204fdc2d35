/*
 * Packs directory trees into archives, either directly on the calling thread or as a queued task.
 * Launch copies all the pack needs into the task before starting it, Execute works from those
 * fields alone, and Publish hands the stored result to Lua.
 */
#include "rudo-files/KESPKOVHelper.h"

#include "jb-kov/KOVArchiveWriter.h"
#include "jb-vfs/JBFileSys.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/RUDOLuaState.h"

bool KESPKOVHelper::BuildArchive(const std::string& source, const std::string& archive, uint32_t compression) {
    return KOV::BuildArchive(source, archive, compression);
}

void KESPKOVPackTask::Launch(const std::string& source, const std::string& archive, uint32_t compression,
                             RUDOLuaState& state, int callbackIndex, RUDOTaskQueue& queue) {
    RUDOMainThreadTaskSubscriber* subscriber = RUDOMainThreadTaskSubscriber::Affirm();
    if (!subscriber) return;
    KESPKOVPackTask* task = new KESPKOVPackTask;
    // An empty path stays empty instead of being resolved, so BuildArchive gets the same string as
    // in a direct call.
    task->source = source.empty() ? source : JBFileSys::GetAbsoluteFilePath(source.c_str());
    task->archive = archive.empty() ? archive : JBFileSys::GetAbsoluteFilePath(archive.c_str());
    task->compression = compression;
    // Index 0 leaves the reference empty, which Publish takes as no callback.
    if (callbackIndex) task->callback.SetRef(state, callbackIndex);
    task->Start(&queue, subscriber);
}

void KESPKOVPackTask::Execute() { result = KESPKOVHelper::BuildArchive(source, archive, compression); }

void KESPKOVPackTask::Publish() {
    if (callback.IsEmpty()) return;
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    if (!callback.PushRef(state)) return;
    state.Push(result);
    // An error in the callback is reported with its traceback and goes no further.
    state.DebugCall(1, 0);
}
