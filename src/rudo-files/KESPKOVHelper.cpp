#include "rudo-files/KESPKOVHelper.h"

#include "jb-kov/KOVArchiveWriter.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/RUDOLuaState.h"

bool KESPKOVHelper::BuildArchive(const std::string& source, const std::string& archive, uint32_t compression) {
    return KOV::BuildArchive(source, archive, compression);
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
