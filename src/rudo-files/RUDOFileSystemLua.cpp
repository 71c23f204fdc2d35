// The script face of "RUDOFileSystem": 22 class functions over JBFileSys.
// Strings that are absent or not strings read as the empty string (numbers
// are not converted); booleans only as booleans. Nothing raises.
#include "jb-vfs/JBFileSys.h"
#include "jb-vfs/JBVfsFileSystem.h"
#include "rudo-files/RUDOFileSystem.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

const char* NextString(RUDOLuaCall& call, const char* def = "") { return call.Next<const char*>(def); }

bool NextBool(RUDOLuaCall& call, bool def) {
    const int idx = call.Position();
    call.Skip();
    return call.IsType(idx, LUA_TBOOLEAN) ? lua_toboolean(call, idx) != 0 : def;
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

RUDO_LUA_FACE(RUDOFileSystem) {
    face.Functions({
        {"affirmPath", "", [](RUDOLuaCall& call) { JBFileSys::AffirmPath(NextString(call)); }},
        {"checkFileExists", "", &TestFunction<FileExists>},
        {"checkPathExists", "", &TestFunction<PathExists>},
        {"copy", "",
         [](RUDOLuaCall& call) {
             const char* from = NextString(call);
             const char* to = NextString(call);
             call.Return(JBFileSys::Copy(from, to));
         }},
        {"deleteDirectory", "",
         [](RUDOLuaCall& call) {
             const char* path = NextString(call);
             bool recursive = NextBool(call, false);
             call.Return(JBFileSys::DeleteDirectory(path, recursive, recursive));
         }},
        {"deleteFile", "", &TestFunction<DeleteFile>},
        {"getAbsoluteDirectoryPath", "", &PathFunction<AbsoluteDirectory>},
        {"getAbsoluteFilePath", "", &PathFunction<AbsoluteFile>},
        {"getRelativePath", "",
         [](RUDOLuaCall& call) {
             const char* path = NextString(call);
             const char* base = NextString(call, nullptr);
             call.Return(JBFileSys::GetRelativePath(path, base));
         }},
        // 0 results outside a mount; else the archive file and the path in
        // it, and two zeros more when the archive holds that entry.
        {"getVirtualPathInfo", "",
         [](RUDOLuaCall& call) {
             JBVfsPathInfo info = JBVfsFileSystem::Get()->GetVirtualPathInfo(NextString(call));
             if (!info.isVirtual) return;
             call.Return(info.archivePath, info.pathInArchive);
             if (info.found) call.Return(info.reserved0, info.reserved1);
         }},
        {"getWorkingDirectory", "", [](RUDOLuaCall& call) { call.Return(JBFileSys::GetCurrentPath()); }},
        {"listDirectories", "", [](RUDOLuaCall& call) { ReturnList(call, true); }},
        {"listFiles", "", [](RUDOLuaCall& call) { ReturnList(call, false); }},
        {"loadFile", "S",
         [](RUDOLuaCall& call) {
             if (!RUDOFileSystem::Get()) return;
             std::optional<std::string> content = RUDOFileSystem::LoadFile(NextString(call, nullptr));
             if (content) call.Return(*content);
         }},
        {"mountVirtualDirectory", "",
         [](RUDOLuaCall& call) {
             const char* path = NextString(call);
             const char* archive = NextString(call, nullptr);
             const char* type = NextString(call, nullptr);
             uint32_t flags = call.Next<unsigned int>(0);
             call.Return(JBFileSys::MountVirtualDirectory(path, archive, type, flags));
         }},
        {"pathFromRef", "", &PathFunction<PathFromRef>},
        {"pathToRef", "", &PathFunction<PathToRef>},
        {"rename", "",
         [](RUDOLuaCall& call) {
             const char* from = NextString(call);
             const char* to = NextString(call);
             call.Return(JBFileSys::Rename(from, to));
         }},
        // Binary-safe: the string's full length. A path inside a mounted
        // archive is refused and reported; other failures are silent.
        {"saveFile", "S*",
         [](RUDOLuaCall& call) {
             if (!RUDOFileSystem::Get()) return;
             const char* path = NextString(call, nullptr);
             size_t size = 0;
             const char* data = nullptr;
             if (call.IsType(call.Position(), LUA_TSTRING)) data = lua_tolstring(call, call.Position(), &size);
             if (RUDOFileSystem::SaveFile(path, data, size) == RUDOFileSystem::IN_MOUNT)
                 RUDOLogMgr::LogF(call.GetLuaState(), LOG_ERROR, "Cannot save %s: it lies inside a mounted archive\n",
                                  JBFileSys::GetAbsoluteFilePath(path).c_str());
         }},
        {"setPathRef", "",
         [](RUDOLuaCall& call) {
             const char* name = NextString(call);
             const char* path = NextString(call, nullptr);
             JBFileSys::SetPathRef(name, path);
         }},
        {"setWorkingDirectory", "", &TestFunction<SetWorkingDirectory>},
        {"stripPKZipTimestamps", "",
         [](RUDOLuaCall& call) {
             const char* from = NextString(call);
             const char* to = NextString(call);
             call.Return(JBFileSys::StripPKZipTimestamps(from, to));
         }},
    });
}
