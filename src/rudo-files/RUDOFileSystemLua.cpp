// The script face of "RUDOFileSystem": 22 class functions over JBFileSys.
// Strings that are absent or not strings read as the empty string (numbers
// are not converted); booleans only as booleans. Nothing raises.
#include "jb-vfs/JBFileSys.h"
#include "jb-vfs/JBVfsFileSystem.h"
#include "rudo-files/RUDOFileSystem.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

const char* NextString(RUDOLuaCall& call, const char* def = "") { return call.Next<const char*>(def); }

bool NextBool(RUDOLuaCall& call, bool def) {
    const int idx = call.Position();
    call.Skip();
    return call.IsType(idx, LUA_TBOOLEAN) ? lua_toboolean(call, idx) != 0 : def;
}

// The bytes of a string argument (null and `size` 0 for anything else).
const char* NextBytes(RUDOLuaCall& call, size_t& size) {
    const int idx = call.Position();
    call.Skip();
    size = 0;
    return call.IsType(idx, LUA_TSTRING) ? lua_tolstring(call, idx, &size) : nullptr;
}


void ReturnList(RUDOLuaCall& call, bool directories) {
    const char* path = NextString(call, nullptr);
    std::optional<std::vector<std::string>> names = RUDOFileSystem::List(path, directories);
    if (!names) return;
    lua_createtable(call, static_cast<int>(names->size()), 0);
    for (size_t i = 0; i < names->size(); ++i) {
        call.Push((*names)[i]);
        lua_rawseti(call, -2, static_cast<int>(i + 1));
    }
    call.Returned(1);
}

// A path function: one string in, one string out.
template <std::string (*F)(const char*)>
void PathFunction(RUDOLuaCall& call) {
    call.Return(F(NextString(call)));
}

template <bool (*F)(const char*)>
void TestFunction(RUDOLuaCall& call) {
    call.Return(F(NextString(call)));
}

std::string PathFromRef(const char* p) { return JBFileSys::PathFromRef(p); }
std::string PathToRef(const char* p) { return JBFileSys::PathToRef(p); }
std::string AbsoluteFile(const char* p) { return JBFileSys::GetAbsoluteFilePath(p); }
std::string AbsoluteDirectory(const char* p) { return JBFileSys::GetAbsoluteDirectoryPath(p); }
bool FileExists(const char* p) { return JBFileSys::CheckFileExists(p); }
bool PathExists(const char* p) { return JBFileSys::CheckPathExists(p); }
bool DeleteFile(const char* p) { return JBFileSys::DeleteFile(p); }
bool SetWorkingDirectory(const char* p) { return JBFileSys::SetWorkingDirectory(p); }

}  // namespace

/// RUDOFileSystem.setPathRef("saves", "saves")              -- paths may now start with <saves>
/// local ok = RUDOFileSystem.saveFile("<saves>/slot1.json", "{}")   -- missing folders are made
/// local text = RUDOFileSystem.loadFile("<saves>/slot1.json")
RUDO_LUA_FACE(RUDOFileSystem) {
    face.Functions({
        /// (path: string) -> nothing
        /// Makes the folder and any missing folders above it (a path relative to the working folder).
        {"affirmPath", "", [](RUDOLuaCall& call) { JBFileSys::AffirmPath(NextString(call)); }},
        /// (path: string) -> exists: boolean
        /// Whether a file (not a folder) is there, on disk or in a mounted archive.
        {"checkFileExists", "", &TestFunction<FileExists>},
        /// (path: string) -> exists: boolean
        /// Whether a folder is there.
        {"checkPathExists", "", &TestFunction<PathExists>},
        /// (from: string, to: string) -> ok: boolean
        /// Copies a file, or a folder with everything in it; false at the first failure (what was copied stays).
        {"copy", "",
         [](RUDOLuaCall& call) {
             const char* from = NextString(call);
             const char* to = NextString(call);
             call.Return(JBFileSys::Copy(from, to));
         }},
        /// (path: string, recursive: boolean = false) -> ok: boolean
        /// Removes a folder: an empty one only, unless recursive also removes all in it.
        {"deleteDirectory", "",
         [](RUDOLuaCall& call) {
             const char* path = NextString(call);
             bool recursive = NextBool(call, false);
             call.Return(JBFileSys::DeleteDirectory(path, recursive, recursive));
         }},
        /// (path: string) -> ok: boolean
        /// Removes a file; true also when no file was there.
        {"deleteFile", "", &TestFunction<DeleteFile>},
        /// (path: string) -> path: string
        /// The folder path made absolute (against the working folder, `<ref>` names expanded), ending in "/".
        {"getAbsoluteDirectoryPath", "", &PathFunction<AbsoluteDirectory>},
        /// (path: string) -> path: string
        /// The path made absolute against the working folder, with `..` and `.` resolved and `<ref>` names expanded.
        {"getAbsoluteFilePath", "", &PathFunction<AbsoluteFile>},
        /// (path: string, base: string = the working folder) -> path: string
        /// The path as seen from the base folder.
        {"getRelativePath", "",
         [](RUDOLuaCall& call) {
             const char* path = NextString(call);
             const char* base = NextString(call, nullptr);
             call.Return(JBFileSys::GetRelativePath(path, base));
         }},
        // 0 results outside a mount; else the archive file and the path in
        // it, and two zeros more when the archive holds that entry.
        /// (path: string) -> archive: string, pathInArchive: string
        /// Where a path inside a mounted archive comes from: the archive file and the path in it (two more numbers follow when the archive holds that entry); nothing for a path outside every mount.
        {"getVirtualPathInfo", "",
         [](RUDOLuaCall& call) {
             JBVfsPathInfo info = JBVfsFileSystem::Get()->GetVirtualPathInfo(NextString(call));
             if (!info.isVirtual) return;
             call.Return(info.archivePath, info.pathInArchive);
             if (info.found) call.Return(info.reserved0, info.reserved1);
         }},
        /// () -> path: string
        /// The working folder, absolute and ending in "/": what relative paths count from (the game's folder when the game starts).
        {"getWorkingDirectory", "", [](RUDOLuaCall& call) { call.Return(JBFileSys::GetCurrentPath()); }},
        /// (path: string = the working folder) -> names: table or nothing
        /// The names of the folders in a folder ("." and ".." left out), sorted; nothing when it cannot be opened.
        {"listDirectories", "", [](RUDOLuaCall& call) { ReturnList(call, true); }},
        /// (path: string = the working folder) -> names: table or nothing
        /// The names of the files in a folder, sorted; nothing when it cannot be opened.
        {"listFiles", "", [](RUDOLuaCall& call) { ReturnList(call, false); }},
        /// (path: string) -> content: string or nothing
        /// The whole content of a file as a string (any bytes), read at once; nothing when it is not a file or cannot be read. Blocks while reading.
        {"loadFile", "S",
         [](RUDOLuaCall& call) {
             if (!RUDOFileSystem::Get()) return;
             std::optional<std::string> content = RUDOFileSystem::LoadFile(NextString(call, nullptr));
             if (content) call.Return(*content);
         }},
        /// (path: string, archive: string = none, type: string = by the file, flags: number = 0) -> ok: boolean
        /// Makes the archive's files appear under the folder `path` (read only), replacing any mount there; without an archive it unmounts the folder. Type "zip" names the archive kind. False when the archive does not open (the folder is then unmounted).
        {"mountVirtualDirectory", "",
         [](RUDOLuaCall& call) {
             const char* path = NextString(call);
             const char* archive = NextString(call, nullptr);
             const char* type = NextString(call, nullptr);
             uint32_t flags = call.Next<unsigned int>(0);
             call.Return(JBFileSys::MountVirtualDirectory(path, archive, type, flags));
         }},
        /// (path: string) -> path: string
        /// The path with a leading `<name>` replaced by the folder `setPathRef` gave that name ("" for an unknown name).
        {"pathFromRef", "", &PathFunction<PathFromRef>},
        /// (path: string) -> path: string
        /// The path written with a `<name>` for the first path reference folder it lies in (as it is when it lies in none).
        {"pathToRef", "", &PathFunction<PathToRef>},
        /// (from: string, to: string) -> ok: boolean
        /// Renames or moves a file or folder.
        {"rename", "",
         [](RUDOLuaCall& call) {
             const char* from = NextString(call);
             const char* to = NextString(call);
             call.Return(JBFileSys::Rename(from, to));
         }},
        // Binary-safe: the string's full length.
        /// (path: string, content: string = "") -> ok: boolean
        /// Writes the string (any bytes) as the file's whole content, making missing folders: beside the file first, then in place of the old one, so that a crash or a full disk never leaves a part of either; blocks until written. True only when all of it is on the disk; false, the old file kept as it was and one line logged with the path and the reason, when it cannot be written (a path inside a mounted archive is refused so).
        {"saveFile", "S*",
         [](RUDOLuaCall& call) {
             if (!RUDOFileSystem::Get()) return;
             const char* path = NextString(call, nullptr);
             size_t size = 0;
             const char* data = NextBytes(call, size);
             call.Return(RUDOFileSystem::SaveFile(path, data, size));
         }},
        /// (name: string, path: string = none) -> nothing
        /// Names a folder so paths can start with `<name>` (as "<saves>/slot1.lua"); the folder is made absolute now. Without a path the name is forgotten.
        {"setPathRef", "",
         [](RUDOLuaCall& call) {
             const char* name = NextString(call);
             const char* path = NextString(call, nullptr);
             JBFileSys::SetPathRef(name, path);
         }},
        /// (path: string) -> ok: boolean
        /// Changes the folder relative paths count from; false when it is no folder.
        {"setWorkingDirectory", "", &TestFunction<SetWorkingDirectory>},
        /// (from: string, to: string) -> ok: boolean
        /// Copies a zip archive with every entry's time stamp zeroed, so the same content always gives the same bytes.
        {"stripPKZipTimestamps", "",
         [](RUDOLuaCall& call) {
             const char* from = NextString(call);
             const char* to = NextString(call);
             call.Return(JBFileSys::StripPKZipTimestamps(from, to));
         }},
    });
}
