// The directory listing of the stdio layer. One listing merges three sources
// in turn: a directory inside a mounted archive, the mount points below an
// operating-system directory, and the operating-system directory itself.
//
// A listing stays valid when mounts change while it is open: it keeps a
// reference on the archive it walks, and takes the names of the mount points
// once at open instead of walking the live mount list.
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "jb-vfs/JBVfsArchive.h"
#include "jb-vfs/JBVfsFileSystem.h"
#include "jb-vfs/JBVfsStdio.h"

struct JBVfsDirectory {
    std::string directory;                       // absolute, ends in '/'
    JBVfsArchive* archive = nullptr;             // retained while listed
    JBVfsArchiveDirEntry* archiveDir = nullptr;  // listed archive directory
    JBVfsArchiveDirEntry* currentChild = nullptr;
    JBVfsArchiveFileEntry* currentFile = nullptr;
    std::vector<std::string> mountNames;  // mount points below, taken at open
    size_t nextMount = 0;
    std::string name;
    uint8_t isDirectory = 0;
    uint8_t isLink = 0;
    DIR* findHandle = nullptr;
    // Which source answers next.
    enum Phase { kArchiveDirs, kArchiveFiles, kMounts, kSystem, kDone } phase = kDone;
};

JBVfsDirectory* jb_dir_open() { return jb_dir_open_path(nullptr); }

JBVfsDirectory* jb_dir_open_path(const char* path) {
    JBVfsFileSystem* fs = JBVfsFileSystem::Get();
    JBVfsDirectory* dir = new JBVfsDirectory;
    JBVfsFileSystem::ScopedLock lock(fs);
    dir->directory = path ? fs->GetAbsoluteDirPath(path) : fs->GetWorkingDirectory();
    if (JBVfsMount* mount = fs->FindMount(dir->directory)) {
        // Inside a mount only the archive answers. A working directory the
        // archive lacks (the mount was replaced meanwhile) lists nothing.
        std::optional<std::string> inMount = mount->PathInMount(dir->directory);
        if (inMount) dir->archiveDir = mount->archive->FindDirectory(inMount->c_str());
        if (dir->archiveDir) {
            dir->archive = mount->archive;
            dir->archive->Retain();
        }
        dir->phase = dir->archiveDir ? JBVfsDirectory::kArchiveDirs : JBVfsDirectory::kDone;
    } else {
        for (JBVfsMount* m = fs->FindMountBelow(dir->directory, nullptr); m; m = fs->FindMountBelow(dir->directory, m))
            dir->mountNames.push_back(m->name);
        dir->phase = JBVfsDirectory::kMounts;
    }
    return dir;
}

int jb_dir_read(JBVfsDirectory* dir) {
    if (!dir) return 0;
    dir->name.clear();
    dir->isDirectory = 0;
    dir->isLink = 0;
    for (;;) {
        switch (dir->phase) {
            case JBVfsDirectory::kArchiveDirs:
                dir->currentChild = dir->currentChild ? dir->currentChild->next : dir->archiveDir->firstChild;
                if (dir->currentChild) {
                    dir->name = dir->currentChild->name;
                    dir->isDirectory = 1;
                    return 1;
                }
                dir->phase = JBVfsDirectory::kArchiveFiles;
                break;
            case JBVfsDirectory::kArchiveFiles:
                dir->currentFile = dir->currentFile ? dir->currentFile->next : dir->archiveDir->firstFile;
                if (dir->currentFile) {
                    dir->name = dir->currentFile->name;
                    return 1;
                }
                dir->phase = JBVfsDirectory::kDone;
                break;
            case JBVfsDirectory::kMounts:
                if (dir->nextMount < dir->mountNames.size()) {
                    dir->name = dir->mountNames[dir->nextMount++];
                    dir->isDirectory = 1;
                    return 1;
                }
                dir->phase = JBVfsDirectory::kSystem;
                break;
            case JBVfsDirectory::kSystem: {
                if (!dir->findHandle) {
                    dir->findHandle = opendir(dir->directory.c_str());
                    if (!dir->findHandle) {
                        dir->phase = JBVfsDirectory::kDone;
                        break;
                    }
                }
                struct dirent* entry = readdir(dir->findHandle);
                if (!entry) {
                    dir->phase = JBVfsDirectory::kDone;
                    break;
                }
                dir->name = entry->d_name;
                unsigned char type = entry->d_type;
                if (type == DT_UNKNOWN) {
                    struct stat st;
                    std::string full = dir->directory + dir->name;
                    if (lstat(full.c_str(), &st) == 0) {
                        if (S_ISDIR(st.st_mode)) type = DT_DIR;
                        if (S_ISLNK(st.st_mode)) type = DT_LNK;
                    }
                }
                // A symbolic link is never a directory of the listing, so walks
                // built on it do not leave the tree.
                dir->isDirectory = type == DT_DIR ? 1 : 0;
                dir->isLink = type == DT_LNK ? 1 : 0;
                return 1;
            }
            case JBVfsDirectory::kDone: return 0;
        }
    }
}

const char* jb_dir_entry_name(JBVfsDirectory* dir) {
    if (!dir || dir->name.empty()) return nullptr;
    return dir->name.c_str();
}

int jb_dir_entry_is_dir(JBVfsDirectory* dir) { return dir ? dir->isDirectory : 0; }

int jb_dir_entry_is_link(JBVfsDirectory* dir) { return dir ? dir->isLink : 0; }

void jb_dir_close(JBVfsDirectory* dir) {
    if (!dir) return;
    if (dir->findHandle) closedir(dir->findHandle);
    if (dir->archive) dir->archive->Release();
    delete dir;
}
