// RUDOFileSystem: the scripts' window on the virtual file system, a
// per-context singleton whose class table carries the file functions
// (existence tests, copy, delete, path conversions and references, the
// working directory, mounts, listings, whole-file load and save). The
// functions are thin wrappers over JBFileSys; the few with steps of their
// own are here, free of Lua. Script face: RUDOFileSystemLua.cpp.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "jb-core/JBContext.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDOFileSystem : public JBContextClass<RUDOFileSystem, RUDOLuaObject> {
public:
    RUDO_LUA_SINGLETON_CLASS(RUDOFileSystem)
    RUDOFileSystem() { JB_RTTI_INIT(RUDOLuaObject); }

    // The names of the files (or, with directories, of the directories other
    // than "." and "..") of the directory at path, or of the working
    // directory for null; sorted in byte order, each once. Nothing when the
    // directory cannot be entered. The working directory is the same after.
    static std::optional<std::vector<std::string>> List(const char* path, bool directories);

    // The whole content of an existing file; nothing when the path is not a
    // file or does not open.
    static std::optional<std::string> LoadFile(const char* path);

    // Why SaveFile did not write.
    enum SaveResult { SAVED, IN_MOUNT, NOT_OPENED, SHORT_WRITE };
    // Creates or truncates the file (missing directories are created) and
    // writes the bytes (none for null data). A path inside a mounted archive
    // is refused.
    static SaveResult SaveFile(const char* path, const void* data, size_t size);
};
