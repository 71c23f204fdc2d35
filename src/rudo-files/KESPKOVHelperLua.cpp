// The script face of "KESPKOVHelper": the compression constants, "pack" and
// "packAsync".
#include "jb-vfs/JBFileSys.h"
#include "rudo-files/KESPKOVHelper.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-task/RUDOTaskQueue.h"

namespace {

struct PackArguments {
    std::string source, archive;
    uint32_t compression;
};

PackArguments NextPackArguments(RUDOLuaCall& call) {
    PackArguments a;
    a.source = call.Next<const char*>("");
    a.archive = call.Next<const char*>("");
    a.compression = call.Next<unsigned int>(KESPKOVHelper::COMPRESS_ZSTD);
    return a;
}

}  // namespace

RUDO_LUA_FACE(KESPKOVHelper) {
    face.Constants({
        {"COMPRESS_NONE", KESPKOVHelper::COMPRESS_NONE},
        {"COMPRESS_LZ4", KESPKOVHelper::COMPRESS_LZ4},
        {"COMPRESS_ZSTD", KESPKOVHelper::COMPRESS_ZSTD},
    });
    face.Functions({
        {"pack", "",
         [](RUDOLuaCall& call) {
             PackArguments a = NextPackArguments(call);
             call.Return(KESPKOVHelper::BuildArchive(a.source, a.archive, a.compression));
         }},
        // (source, archive, compression, queue, callback): nothing is
        // started without a task queue.
        {"packAsync", "",
         [](RUDOLuaCall& call) {
             PackArguments a = NextPackArguments(call);
             if (!call.IsType(call.Position(), LUA_TUSERDATA)) return;
             if (!call.GetUserDataObject(call.Position())) return;
             RUDOTaskQueue* queue = call.NextObject<RUDOTaskQueue>();
             if (!queue) return;
             RUDOMainThreadTaskSubscriber* subscriber = RUDOMainThreadTaskSubscriber::Affirm();
             if (!subscriber) return;
             // Relative paths are resolved now, on the thread that owns the
             // working directory, not later on the worker.
             KESPKOVPackTask* task = new KESPKOVPackTask;
             task->source = a.source.empty() ? a.source : JBFileSys::GetAbsoluteFilePath(a.source.c_str());
             task->archive = a.archive.empty() ? a.archive : JBFileSys::GetAbsoluteFilePath(a.archive.c_str());
             task->compression = a.compression;
             if (call.HasNext()) task->callback.SetRef(call, call.Position());
             task->Start(queue, subscriber);
         }},
    });
}

void KESPKOVRegisterHelper() {
    RUDORegisterLuaClasses<KESPKOVHelper>();
    KESPKOVHelper::Affirm();
}
