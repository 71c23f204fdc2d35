// The path functions of the stdio layer: jb_stat and the forwarders to the
// file-system singleton.
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "jb-vfs/JBVfsArchive.h"
#include "jb-vfs/JBVfsFileSystem.h"
#include "jb-vfs/JBVfsStdio.h"

namespace {

void FillTimes(JBVfsStat* out, const struct stat& st) {
    out->ctime = int64_t(st.st_ctime);
    out->mtime = int64_t(st.st_mtime);
    out->atime = int64_t(st.st_atime);
}

// jb_stat for a path covered by a mount.
int StatInMount(JBVfsMount* mount, const std::string& abs, JBVfsStat* out) {
    // A null path arrives as "", which a mount at "/" still covers because the prefix rule counts
    // the '/' where the path ends.
    if (abs.empty()) return 0;
    std::optional<std::string> inMount = mount->PathInMount(abs);
    if (!inMount) return 0;
    struct stat archiveStat;
    if (stat(mount->archive->GetArchivePath().c_str(), &archiveStat) != 0) return -1;

    bool found = false;
    if (inMount->empty()) {
        // The mount point itself: the archive's root directory.
        found = true;
        out->isDirectory = 1;
        out->size = 0;
    } else {
        // A file is whatever the archive's own lookup finds (the one rule
        // opening it follows too); directories are matched ignoring case.
        const std::string& p = *inMount;
        // A trailing '/' asks for a directory, so the file lookup is skipped; back() is valid
        // because the empty case was handled above.
        bool trailing = p.back() == '/';
        if (!trailing) {
            if (const JBVfsArchiveFileEntry* f = mount->archive->FindFile(p.c_str())) {
                found = true;
                out->isDirectory = 0;
                out->size = f->size;
            }
        }
        JBVfsArchiveDirEntry* dir = found ? nullptr : mount->archive->FindDirectory(p.c_str());
        if (!found && !dir) return 0;
        size_t end = trailing ? p.size() - 1 : p.size();
        size_t slash = end > 0 ? p.rfind('/', end - 1) : std::string::npos;
        // Both "data/maps" and "data/maps/" have end 9 and slash 4, giving "maps" and "maps/". The
        // missing '/' is added below because directory entries are compared with it.
        std::string name = p.substr(slash == std::string::npos ? 0 : slash + 1);
        if (!found) {
            if (!trailing) name += '/';
            // A name given with its '/' already names the directory found
            // above, which is then among the candidates.
            JBVfsArchiveDirEntry* first = trailing ? dir : dir->firstChild;
            for (JBVfsArchiveDirEntry* d = first; d && !found; d = d->next) {
                if (JBVfsEqualNoCase(d->name.data(), d->name.size(), name.data(), name.size())) {
                    found = true;
                    out->isDirectory = 1;
                    out->size = 0;
                }
            }
        }
    }
    if (!found) return 0;
    // Entries in an archive report the times of the archive file itself.
    FillTimes(out, archiveStat);
    out->exists = 1;
    return 0;
}

}  // namespace

// A missing path returns -1 on disk but 0 inside a mount, with exists left 0, so callers must look
// at exists as well as the result.
int jb_stat(const char* path, JBVfsStat* out) {
    if (!out) return -1;
    memset(out, 0, sizeof(*out));
    JBVfsFileSystem* fs = JBVfsFileSystem::Get();
    std::string abs = fs->GetAbsoluteFilePath(path);
    {
        // Held until StatInMount returns, since it keeps using the mount and its archive. The lock
        // is released before the system is asked about an ordinary path.
        JBVfsFileSystem::ScopedLock lock(fs);
        if (JBVfsMount* mount = fs->FindMount(abs)) return StatInMount(mount, abs, out);
    }
    // stat refuses a regular file named with a trailing '/', so it is dropped, except for the root
    // "/". This comes after the mount branch, where the '/' matters.
    if (abs.size() > 1 && abs.back() == '/') abs.pop_back();
    struct stat st;
    if (stat(abs.c_str(), &st) != 0) return -1;
    out->isDirectory = S_ISDIR(st.st_mode) ? 1 : 0;
    out->size = uint64_t(st.st_size);
    FillTimes(out, st);
    out->exists = 1;
    return 0;
}

int jb_mkdir(const char* path) { return JBVfsFileSystem::Get()->MakeDirectory(path); }

int jb_rmdir(const char* path) { return JBVfsFileSystem::Get()->RemoveDirectory(path); }

int jb_remove(const char* path) { return JBVfsFileSystem::Get()->Remove(path); }

int jb_rename(const char* from, const char* to) { return JBVfsFileSystem::Get()->Rename(from, to); }

int jb_affirm_path(const char* path) { return JBVfsFileSystem::Get()->AffirmPath(path); }

// A refusal by the system comes back as 1, not -1, so callers should compare with 0 rather than
// test for a negative result.
int jb_chdir(const char* path) { return JBVfsFileSystem::Get()->SetWorkingDirectory(path); }

char* jb_getcwd(char* buffer, size_t size) {
    if (!buffer) return nullptr;
    std::string wd = JBVfsFileSystem::Get()->GetWorkingDirectory();
    // The terminator needs room too: "/game/" has 6 characters and needs a size of 7. When it does
    // not fit, the buffer is left untouched.
    if (wd.size() >= size) return nullptr;
    memcpy(buffer, wd.c_str(), wd.size() + 1);
    return buffer;
}

// A null archivePath passes through and unmounts the directory.
int jb_mount_virtual(const char* virtualPath, const char* archivePath) {
    return JBVfsFileSystem::Get()->MountVirtual(virtualPath, archivePath, nullptr, 0);
}
