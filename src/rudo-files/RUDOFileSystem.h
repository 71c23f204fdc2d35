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

    // Writes the bytes (none for null data) as the file's whole content,
    // missing directories created: beside the file first, then in its place.
    // True only when all of it is on the disk; otherwise (a full disk, a path
    // inside a mounted archive, ...) false, the old file as it was, and one
    // line logged with the path and the reason.
    static bool SaveFile(const char* path, const void* data, size_t size);
};
