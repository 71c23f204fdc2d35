// The script face of "KESPKOVHelper": the compression constants, "pack" and
// "packAsync".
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

/// RUDOFileSystem.saveFile("levels/one.json", "{}")
/// local ok = KESPKOVHelper.pack("levels", "levels.kov")   -- every file below levels/, Zstandard by default
RUDO_LUA_FACE(KESPKOVHelper) {
    face.Constants({
        /// Compression for `pack`: store the files as they are.
        {"COMPRESS_NONE", KESPKOVHelper::COMPRESS_NONE},
        /// Compression: LZ4 (fast to unpack).
        {"COMPRESS_LZ4", KESPKOVHelper::COMPRESS_LZ4},
        /// Compression: Zstandard (smaller; the default).
        {"COMPRESS_ZSTD", KESPKOVHelper::COMPRESS_ZSTD},
    });
    face.Functions({
        /// (source: string, archive: string, compression: number = COMPRESS_ZSTD) -> ok: boolean
        /// Class function: packs every file below the source folder into one packed archive file; true only when it was written whole. Blocks until done.
        {"pack", "",
         [](RUDOLuaCall& call) {
             PackArguments a = NextPackArguments(call);
             call.Return(KESPKOVHelper::BuildArchive(a.source, a.archive, a.compression));
         }},
        // (source, archive, compression, queue, callback): nothing is
        // started without a task queue.
        /// (source: string, archive: string, compression: number = COMPRESS_ZSTD, queue: RUDOTaskQueue, callback: function(ok) = none) -> nothing
        /// Class function: packs as `pack` does on the queue's worker thread without blocking, then calls callback(ok) on the main thread. Relative paths count from the working folder at the call. Nothing starts without a task queue.
        {"packAsync", "",
         [](RUDOLuaCall& call) {
             PackArguments a = NextPackArguments(call);
             if (!call.IsType(call.Position(), LUA_TUSERDATA) || !call.GetUserDataObject(call.Position())) return;
             RUDOTaskQueue* queue = call.NextObject<RUDOTaskQueue>();
             const int callback = call.HasNext() ? call.Position() : 0;
             if (queue) KESPKOVPackTask::Launch(a.source, a.archive, a.compression, call, callback, *queue);
         }},
    });
}

void KESPKOVRegisterHelper() {
    RUDORegisterLuaClasses<KESPKOVHelper>();
    KESPKOVHelper::Affirm();
}
