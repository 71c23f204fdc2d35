// The file-system singleton: path rules, path references, mounts and the
// working directory.
//
// Sections: prefix rule; mounts; singleton and set-up; path functions;
// changes; queries.
#include "jb-vfs/JBVfsFileSystem.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "jb-vfs/JBVfsLog.h"

namespace {

// Folds only A to Z. The bytes of multi-byte UTF-8 characters pass unchanged, so 'É' and 'é' stay
// different and no locale setting alters how mounts match.
inline char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

inline bool IsSep(char c) { return c == '/' || c == '\\'; }

// A drive prefix alone is enough: "C:x" counts as absolute and is not joined to the working
// directory.
bool IsAbsolute(const std::string& p) {
    if (p.empty()) return false;
    return IsSep(p[0]) || (p.size() > 1 && p[1] == ':');
}

// Longest path the operating system's directory change accepts, in characters.
const size_t kMaxWorkingDirChars = 4095;
// Longest path AffirmPath creates.
const size_t kMaxAffirmPath = 260;

size_t CountUtf8Chars(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) {
        // Continuation bytes have the form 10xxxxxx and are skipped. For "é" (C3 A9), C3 & C0 is
        // C0 and counts, while A9 & C0 is 80 and does not, so the result is 1.
        if ((c & 0xC0) != 0x80) ++n;
    }
    return n;
}

}  // namespace

// ---------------------------------------------------------------------------
// Prefix rule

size_t JBVfsDirPrefixLength(const char* a, const char* b) {
    if (!a || !b) return 0;
    // Remembers only positions just after a '/', so a match that ends inside a component falls
    // back to the last whole one. "/game/pack/" against "/Game/pack/x" gives 11, the full length;
    // against "/game/packs/x" it stops at 's' and gives 6.
    size_t lastSlash = 0;
    for (size_t i = 0; a[i]; ++i) {
        if (b[i] == '\0') {
            // Where the path ends, the directory's character still counts, so
            // "/game/pack" lies inside "/game/pack/".
            if (a[i] == '/') lastSlash = i + 1;
            break;
        }
        if (FoldAscii(a[i]) != FoldAscii(b[i])) break;
        if (a[i] == '/') lastSlash = i + 1;
    }
    return lastSlash;
}

// ---------------------------------------------------------------------------
// Mounts

JBVfsMount::~JBVfsMount() {
    // Files and listings still open through this mount keep the archive.
    if (archive) archive->Release();
}

// Expects a path this mount covers, as FindMount establishes: only lengths are looked at here, not
// the prefix itself. With directory "/game/pack/", "/game/pack/data/a.txt" is cut at 11 to
// "data/a.txt".
std::optional<std::string> JBVfsMount::PathInMount(const std::string& absPath) const {
    // The prefix rule also accepts "/game/pack" for "/game/pack/". That path is one character
    // shorter than the directory, and substr would throw on it.
    if (absPath.size() <= directory.size()) return std::string();
    std::string rest = absPath.substr(directory.size());
    if (archive && archive->FindDirectory(rest.c_str())) return rest;
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Singleton and set-up

JBVfsFileSystem* JBVfsFileSystem::Get() {
    static JBVfsFileSystem sFileSystem;
    return &sFileSystem;
}

JBVfsFileSystem::JBVfsFileSystem() { Init(); }

JBVfsFileSystem::~JBVfsFileSystem() {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    while (mMounts) {
        JBVfsMount* m = mMounts;
        // The link is read before the delete because it lives inside the mount.
        mMounts = m->next;
        delete m;
    }
    mPathRefs.clear();
}

void JBVfsFileSystem::Init() {
    std::string cwd;
    // getcwd with a null buffer sizes the answer itself, so a deep current
    // directory cannot overflow anything.
    char* dir = getcwd(nullptr, 0);
    if (dir) {
        cwd = dir;
        // getcwd allocated this buffer with malloc, so it takes free and not delete.
        free(dir);
    } else {
        jb_vfs_log_error("VFS ERROR: cannot read the current directory (errno %d)", errno);
        cwd = "/";
    }
    std::string wd = NormalizePath(cwd.c_str());
    // NormalizePath adds no '/' of its own: "/home/u" becomes "/home/u/" here, while "/" stays as
    // it is. MakeAbsolute appends relative paths directly and relies on this ending.
    if (wd.empty() || wd.back() != '/') wd += '/';
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mWorkingDirectory = wd;
}

// ---------------------------------------------------------------------------
// Path functions

std::string JBVfsFileSystem::CollapseSeparators(const char* path) {
    std::string out;
    // Null counts as the empty path, which lets NormalizePath and GetPathDirectory hand their
    // argument over unchecked.
    if (!path) return out;
    size_t len = strlen(path);
    out.reserve(len);
    for (size_t i = 0; i < len; ++i) {
        if (IsSep(path[i])) {
            out += '/';
            while (i + 1 < len && IsSep(path[i + 1])) ++i;
        } else {
            out += path[i];
        }
    }
    return out;
}

std::string JBVfsFileSystem::NormalizePath(const char* path) {
    std::string s = CollapseSeparators(path);
    // The root is never removed: "/" or a drive such as "C:/".
    size_t rootLen = 0;
    if (!s.empty() && s[0] == '/') {
        rootLen = 1;
    } else if (s.size() > 1 && s[1] == ':') {
        // "C:/x" has a root of 3 characters and "C:x" one of 2; a relative path keeps 0.
        rootLen = (s.size() > 2 && s[2] == '/') ? 3 : 2;
    }
    std::string out = s.substr(0, rootLen);
    size_t i = rootLen;
    // At the top of each round out is either no longer than the root or ends in '/', since only
    // the last component can lack one. The ".." step depends on this.
    while (i < s.size()) {
        size_t j = s.find('/', i);
        bool hasSlash = j != std::string::npos;
        if (!hasSlash) j = s.size();
        size_t compLen = j - i;
        // Dots count only as whole components: "v1./x" keeps its name.
        if (compLen == 1 && s[i] == '.') {
            // dropped together with its '/'
        } else if (compLen == 2 && s[i] == '.' && s[i + 1] == '.') {
            // With nothing above the root left to remove, ".." is dropped: "/../a" gives "/a", and
            // a relative "../a" gives "a".
            if (out.size() > rootLen) {
                // out ends in '/': cut back to just after the previous '/'.
                size_t end = out.size() - 1;
                // The search starts before the final '/', so it finds the one that precedes the
                // last component. For "/a/b/" end is 4 and prev is 2, and out shrinks to "/a/".
                size_t prev = (end > 0) ? out.rfind('/', end - 1) : std::string::npos;
                if (prev == std::string::npos || prev + 1 < rootLen) {
                    out.resize(rootLen);
                } else {
                    out.resize(prev + 1);
                }
            }
        } else {
            out.append(s, i, compLen);
            if (hasSlash) out += '/';
        }
        i = hasSlash ? j + 1 : j;
    }
    return out;
}

std::string JBVfsFileSystem::GetPathDirectory(const char* path) {
    std::string s = CollapseSeparators(path);
    size_t slash = s.rfind('/');
    if (slash == std::string::npos) return std::string();
    return s.substr(0, slash + 1);
}

// Reads mPathRefs, so the caller must hold mMutex.
std::string JBVfsFileSystem::ExpandPathRefLocked(const char* path) {
    if (!path) return std::string();
    if (path[0] != '<') return path;
    const char* gt = strchr(path, '>');
    if (!gt) return std::string();
    // The key keeps both brackets, the form SetPathRef stores. "<data>/x" looks up "<data>" and
    // appends "/x" to the stored path; a doubled '/' at the joint disappears when MakeAbsolute
    // normalises.
    std::string key(path, size_t(gt - path) + 1);
    auto it = mPathRefs.find(key);
    if (it == mPathRefs.end()) return std::string();
    return it->second + (gt + 1);
}

std::string JBVfsFileSystem::ExpandPathRef(const char* path) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return ExpandPathRefLocked(path);
}

std::string JBVfsFileSystem::MakeAbsolute(const std::string& expanded) {
    if (IsAbsolute(expanded)) return NormalizePath(expanded.c_str());
    // Joining comes before normalising so that a leading ".." climbs out of the working directory:
    // "/game/bin/" with "../x" gives "/game/x". An empty string yields the working directory
    // itself.
    std::string joined = GetWorkingDirectory() + expanded;
    return NormalizePath(joined.c_str());
}

std::string JBVfsFileSystem::GetAbsolutePath(const char* path) {
    if (!path) return std::string();
    return MakeAbsolute(ExpandPathRef(path));
}

std::string JBVfsFileSystem::GetAbsoluteFilePath(const char* path) { return GetAbsolutePath(path); }

std::string JBVfsFileSystem::GetAbsoluteDirPath(const char* path) {
    if (!path) return "/";
    std::string abs = GetAbsolutePath(path);
    if (abs.empty() || abs.back() != '/') abs += '/';
    return abs;
}

std::string JBVfsFileSystem::PathToRef(const char* path) {
    // GetAbsolutePath below takes the same mutex again, which works only because it is recursive.
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    std::string input = path ? path : "";
    if (mPathRefs.empty()) return input;
    std::string abs = GetAbsolutePath(input.c_str());
    // The map is walked in key order and the first fitting reference wins, even if a later one has
    // a longer path. Without a fit the caller gets the input back as given, not its absolute form.
    for (const auto& ref : mPathRefs) {
        if (abs.compare(0, ref.second.size(), ref.second) == 0) {
            return ref.first + abs.substr(ref.second.size());
        }
    }
    return input;
}

std::string JBVfsFileSystem::GetRelativePath(const char* path, const char* base) {
    if (!path) return std::string();
    std::string baseDir = base ? std::string(base) : GetWorkingDirectory();
    std::string abs = GetAbsolutePath(path);
    size_t n = JBVfsDirPrefixLength(abs.c_str(), baseDir.c_str());
    if (n == 0) return CollapseSeparators(path);
    std::string out;
    // Each '/' left in the base after the common part is one directory to climb. From "/game/b/c/"
    // to "/game/a/x" the common part is 6 long, "b/c/" holds two slashes, and the result is
    // "../../a/x".
    for (size_t i = n; i < baseDir.size(); ++i) {
        if (baseDir[i] == '/') out += "../";
    }
    out += abs.substr(n);
    return out;
}

std::string JBVfsFileSystem::GetWorkingDirectory() {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // The copy is made while the lock is still held, so the caller's string is unaffected by later
    // changes.
    return mWorkingDirectory;
}

// ---------------------------------------------------------------------------
// Changes

void JBVfsFileSystem::SetPathRef(const char* name, const char* path) {
    if (!name) return;
    std::string key = std::string("<") + name + ">";
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (!path) {
        mPathRefs.erase(key);
        return;
    }
    // Stored in absolute form, so a later change of working directory does not move the reference.
    // A reference inside the path is expanded now, not at each use.
    mPathRefs[key] = GetAbsolutePath(path);
}

int JBVfsFileSystem::CheckWorkingDirectory(const char* path) {
    std::string abs = GetAbsoluteDirPath(path);
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // Keep these tests and their order in step with SetWorkingDirectory. The mount comes first
    // because a mounted directory need not exist on disk.
    if (JBVfsMount* m = FindMount(abs)) return m->PathInMount(abs) ? 0 : -1;
    if (CountUtf8Chars(abs) > kMaxWorkingDirChars) return 1;
    // What chdir asks: a directory that may be searched.
    struct stat st;
    if (stat(abs.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || access(abs.c_str(), X_OK) != 0) return 1;
    return 0;
}

int JBVfsFileSystem::SetWorkingDirectory(const char* path) {
    std::string abs = GetAbsoluteDirPath(path);
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (JBVfsMount* m = FindMount(abs)) {
        if (!m->PathInMount(abs)) return -1;
        // No chdir happens inside a mount, so the process's own current directory stays where it
        // was and may differ from this one.
        mWorkingDirectory = abs;
        return 0;
    }
    if (CountUtf8Chars(abs) > kMaxWorkingDirChars) {
        jb_vfs_log_error("VFS ERROR: working directory path too long (%zu bytes)", abs.size());
        return 1;
    }
    // The system is asked first; if it refuses, mWorkingDirectory keeps its old value.
    if (chdir(abs.c_str()) != 0) return 1;
    mWorkingDirectory = abs;
    return 0;
}

int JBVfsFileSystem::MountVirtual(const char* virtualPath, const char* archivePath, const char* typeName,
                                  uint32_t flags) {
    if (!virtualPath) return -1;
    std::string dir = GetAbsoluteDirPath(virtualPath);
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // Whatever was mounted at this directory goes first, so a failed mount
    // leaves the directory unmounted.
    JBVfsMount** link = &mMounts;
    // link points at the pointer that leads to the current mount, either the list head or a next
    // field, so the first mount needs no special case when removed.
    while (*link) {
        JBVfsMount* m = *link;
        if (JBVfsEqualNoCase(m->directory.data(), m->directory.size(), dir.data(), dir.size())) {
            *link = m->next;
            delete m;
        } else {
            link = &m->next;
        }
    }
    // Unmounting succeeds even when nothing was mounted here.
    if (!archivePath) return 0;

    JBVfsMount* mount = new JBVfsMount();
    mount->directory = dir;
    size_t end = dir.size() - 1;  // the trailing '/'
    size_t prev = end > 0 ? dir.rfind('/', end - 1) : std::string::npos;
    // For "/game/pack/" end is 10 and prev is 5, so the name is the 4 characters from 6, "pack".
    // For "/" end is 0 and the name stays empty.
    mount->name = (prev == std::string::npos) ? std::string() : dir.substr(prev + 1, end - prev - 1);
    std::string archiveAbs = GetAbsoluteFilePath(archivePath);
    mount->archive = JBVfsArchiveProvider::OpenArchive(archiveAbs.c_str(), typeName, flags);
    if (!mount->archive) {
        delete mount;
        return -1;
    }
    // Linked in only once the archive is open, so the list holds no mount without one.
    mount->next = mMounts;
    mMounts = mount;
    return 0;
}

int JBVfsFileSystem::AffirmPath(const char* path) {
    if (!path) return -1;
    std::string abs = GetAbsoluteDirPath(path);
    if (IsInMount(abs)) return -1;
    if (abs.size() > kMaxAffirmPath) {
        jb_vfs_log_error("VFS ERROR: path too long to create (%zu bytes): %.200s...", abs.size(), abs.c_str());
        return -1;
    }
    // Skips the root, since the empty prefix before the first '/' would make mkdir fail and end
    // the loop at once. "/a/b/" starts at 1 and creates "/a", then "/a/b"; "C:/a/" starts at 3.
    size_t start = 0;
    size_t firstSlash = abs.find('/');
    if (firstSlash != std::string::npos && firstSlash > 0 && abs[firstSlash - 1] == ':') {
        start = firstSlash + 1;
    } else if (!abs.empty() && abs[0] == '/') {
        start = 1;
    }
    for (size_t i = start; i < abs.size(); ++i) {
        if (abs[i] != '/') continue;
        std::string prefix = abs.substr(0, i);
        // An existing component is expected on the way down and does not stop the loop.
        if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) break;
    }
    return 0;
}

int JBVfsFileSystem::MakeDirectory(const char* path) {
    if (!path) return -1;
    std::string abs = GetAbsoluteFilePath(path);
    // Anything a mount covers is refused here, even if a real directory lies at the same place on
    // disk.
    if (IsInMount(abs)) return -1;
    return mkdir(abs.c_str(), 0777) == 0 ? 0 : -1;
}

int JBVfsFileSystem::RemoveDirectory(const char* path) {
    if (!path) return -1;
    std::string abs = GetAbsoluteFilePath(path);
    if (IsInMount(abs)) return -1;
    return rmdir(abs.c_str()) == 0 ? 0 : -1;
}

int JBVfsFileSystem::Remove(const char* path) {
    if (!path) return -1;
    std::string abs = GetAbsoluteFilePath(path);
    if (IsInMount(abs)) return -1;
    // Files only (a symbolic link is removed as a link); directories go
    // through RemoveDirectory.
    return unlink(abs.c_str()) == 0 ? 0 : -1;
}

int JBVfsFileSystem::Rename(const char* from, const char* to) {
    if (!from || !to) return -1;
    std::string a = GetAbsoluteFilePath(from);
    std::string b = GetAbsoluteFilePath(to);
    // One end inside a mount is enough to refuse.
    if (IsInMount(a) || IsInMount(b)) return -1;
    return rename(a.c_str(), b.c_str()) == 0 ? 0 : -1;
}

// ---------------------------------------------------------------------------
// Queries

bool JBVfsFileSystem::IsInMount(const std::string& absPath) { return FindMount(absPath) != nullptr; }

JBVfsMount* JBVfsFileSystem::FindMount(const std::string& absPath) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    JBVfsMount* best = nullptr;
    for (JBVfsMount* m = mMounts; m; m = m->next) {
        // Only a result of the full directory length means the mount covers the path; a shorter
        // one is just a shared parent.
        if (JBVfsDirPrefixLength(m->directory.c_str(), absPath.c_str()) != m->directory.size()) {
            continue;
        }
        // The deepest mount wins: with "/game/" and "/game/mods/" mounted, "/game/mods/a" belongs
        // to the second.
        if (!best || m->directory.size() > best->directory.size()) best = m;
    }
    return best;
}

// previous serves as the cursor and is dereferenced, so a caller walking the list must hold
// ScopedLock from the first call to the last.
JBVfsMount* JBVfsFileSystem::FindMountBelow(const std::string& directory, JBVfsMount* previous) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    for (JBVfsMount* m = previous ? previous->next : mMounts; m; m = m->next) {
        // The size test leaves out a mount at the directory itself. Mounts at any depth below it
        // match, not just direct children.
        if (m->directory.size() > directory.size() &&
            JBVfsDirPrefixLength(directory.c_str(), m->directory.c_str()) == directory.size()) {
            return m;
        }
    }
    return nullptr;
}

JBVfsPathInfo JBVfsFileSystem::GetVirtualPathInfo(const char* path) {
    JBVfsPathInfo info;
    std::string abs = GetAbsoluteFilePath(path);
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    JBVfsMount* m = FindMount(abs);
    if (!m) return info;
    info.isVirtual = 1;
    info.archivePath = m->archive->GetArchivePath();
    // If the archive lacks the directory, isVirtual and archivePath are still set while
    // pathInArchive stays empty and found stays 0.
    if (auto inMount = m->PathInMount(abs)) {
        info.pathInArchive = *inMount;
        info.found = m->archive->FindFile(inMount->c_str()) ? 1 : 0;
    }
    return info;
}
