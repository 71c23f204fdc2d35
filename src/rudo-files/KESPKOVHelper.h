// KESPKOVHelper: the scripts' archive packer, a per-context singleton.
// "pack" packs a directory tree of the local disk into a packed archive at
// once; "packAsync" does it on a task queue's worker and calls a script
// function with the result on the main thread (KESPKOVPackTask). Script
// face: KESPKOVHelperLua.cpp.
#pragma once

#include <string>

#include "jb-core/JBContext.h"
#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-task/RUDOTask.h"

class KESPKOVHelper : public JBContextClass<KESPKOVHelper, RUDOLuaObject> {
public:
    enum : uint32_t { COMPRESS_NONE = 0, COMPRESS_LZ4 = 1, COMPRESS_ZSTD = 2 };

    RUDO_LUA_SINGLETON_CLASS(KESPKOVHelper)
    KESPKOVHelper() { JB_RTTI_INIT(RUDOLuaObject); }

    // Packs every regular file below source into the archive file; true
    // only when the archive was written whole. Any thread.
    static bool BuildArchive(const std::string& source, const std::string& archive, uint32_t compression);
};

// The background pack: BuildArchive on the worker, the callback with the
// result (one boolean) on the delivery thread.
class KESPKOVPackTask : public RUDOTask {
public:
    void Execute() override;
    void Publish() override;
    // Starts a pack on the queue, delivered on the main thread, calling the
    // function at `callbackIndex` (0: none). Relative paths are resolved
    // now, on the thread that owns the working directory, not later on the
    // worker. Nothing without the main thread's subscriber.
    static void Launch(const std::string& source, const std::string& archive, uint32_t compression, RUDOLuaState& state,
                       int callbackIndex, RUDOTaskQueue& queue);

    RUDOLuaStrongRef callback;  // empty: nothing to call
    std::string source;
    std::string archive;
    uint32_t compression = KESPKOVHelper::COMPRESS_ZSTD;
    bool result = false;  // written by Execute, read by Publish
};

// At context start, first of the studio's registrations: the class table
// (global "KESPKOVHelper") and the singleton.
void KESPKOVRegisterHelper();
