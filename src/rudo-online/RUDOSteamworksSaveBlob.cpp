// The cloud-save pack: a folder tree as one block of bytes, and back.
//
//   0        u32 magic 0x2A42A42A
//   4        u32 entry count N (folders and files)
//   8        N entries of 144 bytes: every folder, then every file
//   8+144N   the contents of the file entries, back to back, in entry order
//
// An entry (zero-filled): path[128] (zero-terminated, relative to the save
// folder, forward slashes, "./" for the folder itself), kind u32 (1 folder,
// 2 file), size u32, mode u32 (as stat reports it), data offset u32 (files).
// All integers are little-endian.
//
// Packing walks the folder without following symbolic links (a link is
// neither entered nor packed) and reads each file while it walks, so every
// entry's size is the bytes actually packed; an item whose relative path
// does not fit the 127 bytes of the path field is left out (logged).
//
// Unpacking treats the pack as outside input: the entry table and every
// file's bytes must lie inside the pack, a path must be zero-terminated
// inside its field, relative, and free of "..", "." and empty components
// (the root entry "./" aside), and nothing is written through a symbolic
// link. An entry that breaks a rule is refused; the rest are restored.
#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "jb-stream/JBFileStream.h"
#include "jb-vfs/JBFileSys.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-online/RUDOSteamworks.h"

namespace {

#define SAVE_BLOB_LOG(...) RUDOLogMgr::LogF(static_cast<const RUDOLuaState*>(nullptr), LOG_ERROR, __VA_ARGS__)

struct SaveBlobItem {
    std::string fullPath;
    bool folder = false;
    uint32_t mode = 0;
    std::vector<uint8_t> bytes;  // files
};

bool SaveBlobReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The walk: every add goes to the back here and the list is reversed at
// the end, so a folder comes before everything inside it.
bool SaveBlobWalk(const std::string& dir, std::vector<SaveBlobItem>& adds) {
    DIR* listing = opendir(dir.c_str());
    if (!listing) return false;
    bool ok = true;
    while (dirent* entry = readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        const std::string full = dir + "/" + entry->d_name;
        struct stat st;
        if (lstat(full.c_str(), &st) != 0) {
            ok = false;
            break;
        }
        if (S_ISLNK(st.st_mode)) continue;
        if (S_ISDIR(st.st_mode)) {
            if (!SaveBlobWalk(full, adds)) {
                ok = false;
                break;
            }
            continue;
        }
        SaveBlobItem item;
        item.fullPath = full;
        item.mode = static_cast<uint32_t>(st.st_mode);
        if (!S_ISREG(st.st_mode) || !SaveBlobReadFile(full, item.bytes)) {
            SAVE_BLOB_LOG("save pack: %s cannot be read and is left out\n", full.c_str());
            continue;
        }
        adds.push_back(std::move(item));
    }
    closedir(listing);
    if (!ok) return false;
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0) return false;
    SaveBlobItem item;
    item.fullPath = dir;
    item.folder = true;
    item.mode = static_cast<uint32_t>(st.st_mode);
    adds.push_back(std::move(item));
    return true;
}

void SaveBlobPut32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
    out[at + 2] = static_cast<uint8_t>(v >> 16);
    out[at + 3] = static_cast<uint8_t>(v >> 24);
}

uint32_t SaveBlobGet32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The path of an item relative to the save folder ("./" for the folder).
std::string SaveBlobRelative(const std::string& root, const std::string& full) {
    if (full == root) return "./";
    return full.substr(root.size() + 1);
}

// The rules an entry's path must keep (the root "./" is handled before).
// The file system takes a backslash as a separator too, so a component is
// bounded by either: "a\\..\\..\\x" climbs out as surely as "a/../../x".
bool SaveBlobPathIsSafe(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

// No component below the folder may be a symbolic link (the last included).
bool SaveBlobNoLinkBelow(const std::string& folder, const std::string& path) {
    size_t at = 0;
    for (;;) {
        at = path.find('/', at);
        const std::string prefix = folder + "/" + path.substr(0, at);
        struct stat st;
        if (lstat(prefix.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return false;
        if (at == std::string::npos) return true;
        ++at;
    }
}

}  // namespace

bool RUDOSteamworks::BuildSaveBlob(const std::string& folderPath, std::vector<uint8_t>& pack) {
    std::string root = folderPath;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    std::vector<SaveBlobItem> adds;
    struct stat st;
    if (lstat(root.c_str(), &st) != 0) return false;
    SaveBlobWalk(root, adds);  // what was added before an error stays
    std::vector<SaveBlobItem> list(std::make_move_iterator(adds.rbegin()), std::make_move_iterator(adds.rend()));

    // Items whose path does not fit the field are left out.
    std::vector<const SaveBlobItem*> folders, files;
    for (const SaveBlobItem& item : list) {
        const std::string rel = SaveBlobRelative(root, item.fullPath);
        if (rel.size() >= kPathSize) {
            SAVE_BLOB_LOG("save pack: the path %s is longer than %u bytes and is left out\n", rel.c_str(),
                          kPathSize - 1);
            continue;
        }
        (item.folder ? folders : files).push_back(&item);
    }
    const uint64_t n = folders.size() + files.size();
    uint64_t total = 8 + kEntrySize * n;
    for (const SaveBlobItem* f : files) total += f->bytes.size();
    if (total > 0xFFFFFFFFull) {
        SAVE_BLOB_LOG("save pack: %llu bytes do not fit a pack\n", static_cast<unsigned long long>(total));
        return false;
    }
    pack.assign(static_cast<size_t>(total), 0);
    SaveBlobPut32(pack, 0, kPackMagic);
    SaveBlobPut32(pack, 4, static_cast<uint32_t>(n));
    size_t at = 8;
    auto writeEntry = [&](const SaveBlobItem& item, uint32_t kind, uint32_t size, uint32_t offset) {
        const std::string rel = SaveBlobRelative(root, item.fullPath);
        std::memcpy(&pack[at], rel.data(), rel.size());
        SaveBlobPut32(pack, at + 128, kind);
        SaveBlobPut32(pack, at + 132, size);
        SaveBlobPut32(pack, at + 136, item.mode);
        SaveBlobPut32(pack, at + 140, offset);
        at += kEntrySize;
    };
    for (const SaveBlobItem* f : folders) {
        jb_printf("\ninsert folder_structs: %s", SaveBlobRelative(root, f->fullPath).c_str());
        writeEntry(*f, 1, 0, 0);
    }
    uint32_t offset = static_cast<uint32_t>(8 + kEntrySize * n);
    for (const SaveBlobItem* f : files) {
        jb_printf("\ninsert file_structs: %s", SaveBlobRelative(root, f->fullPath).c_str());
        writeEntry(*f, 2, static_cast<uint32_t>(f->bytes.size()), offset);
        offset += static_cast<uint32_t>(f->bytes.size());
    }
    for (const SaveBlobItem* f : files) {
        if (!f->bytes.empty()) std::memcpy(&pack[at], f->bytes.data(), f->bytes.size());
        at += f->bytes.size();
    }
    jb_printf("\n");
    return true;
}

bool RUDOSteamworks::ExtractSaveBlob(const uint8_t* pack, size_t size, const std::string& folder) {
    JBVfsStat st{};
    if (jb_stat(folder.c_str(), &st) != 0 || !st.exists || !st.isDirectory) jb_mkdir(folder.c_str());
    if (!pack || size < 8 || SaveBlobGet32(pack) != kPackMagic) return false;
    const uint64_t n = SaveBlobGet32(pack + 4);
    if (8 + kEntrySize * n > size) return false;
    bool whole = true;
    for (uint64_t i = 0; i < n; ++i) {
        const uint8_t* entry = pack + 8 + kEntrySize * i;
        const void* end = std::memchr(entry, 0, kPathSize);
        if (!end) {
            SAVE_BLOB_LOG("save pack: entry %llu has an unterminated path and is refused\n",
                          static_cast<unsigned long long>(i));
            whole = false;
            continue;
        }
        const std::string path(reinterpret_cast<const char*>(entry));
        jb_printf("\nextract: %s", path.c_str());
        if (path == "./") continue;
        const uint32_t kind = SaveBlobGet32(entry + 128);
        const uint64_t fileSize = SaveBlobGet32(entry + 132);
        const uint64_t offset = SaveBlobGet32(entry + 140);
        // Checked for links and written as the file system reads it: with
        // forward slashes only.
        std::string slashed = path;
        std::replace(slashed.begin(), slashed.end(), '\\', '/');
        if (!SaveBlobPathIsSafe(path) || !SaveBlobNoLinkBelow(folder, slashed) || (kind != 1 && kind != 2) ||
            (kind == 2 && offset + fileSize > size)) {
            SAVE_BLOB_LOG("save pack: the entry %s is refused\n", path.c_str());
            whole = false;
            continue;
        }
        const std::string target = folder + "/" + slashed;
        if (kind == 1) {
            if (!JBFileSys::AffirmPath((target + "/").c_str())) whole = false;
            continue;
        }
        JBFileStream out;
        if (!out.Open(target.c_str(), JBFileStream::READ_WRITE_NEW)) {
            whole = false;
            continue;
        }
        JBStreamResult r = fileSize ? out.WriteBytes(pack + offset, fileSize) : JBStreamResult{0, 0};
        if (r.size != fileSize) whole = false;
        // The file reaches its name only once all of it is on the disk.
        if (r.size != fileSize) out.Abandon();
        else if (!out.Close()) whole = false;
    }
    jb_printf("\n");
    return whole;
}
