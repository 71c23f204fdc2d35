// Archive directory trees, the push-back helper, the archive base and the
// provider list.
#include "jb-vfs/JBVfsArchive.h"

#include <cstring>
#include <vector>

#include "jb-vfs/JBVfsLog.h"

namespace {

// Folds A to Z only and ignores the locale, so bytes of a UTF-8 sequence must match exactly.
inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

JBVfsArchiveProvider* gProviders = nullptr;

}  // namespace

// Takes lengths instead of relying on terminators, so that a component can be compared in place
// inside a longer path.
bool JBVfsEqualNoCase(const char* a, size_t alen, const char* b, size_t blen) {
    if (alen != blen) return false;
    for (size_t i = 0; i < alen; ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

bool JBVfsIsSafeEntryName(const char* name, size_t len) {
    if (!name) return false;
    size_t first = (len > 0 && name[0] == '/') ? 1 : 0;
    // The subtraction cannot wrap, since first is 1 only when len is at least 1. For "/C:x" first
    // is 1 and name[2] is ':', so the name is refused.
    if (len - first >= 2 && name[first + 1] == ':') return false;  // drive prefix
    size_t start = first;
    // The loop runs one step past the last character, so that the end of the name closes the final
    // component as a '/' would. For "a/../b" the slash at i = 4 closes a component that starts at
    // 2 and has length 2, which is "..", and the name is refused.
    for (size_t i = first; i <= len; ++i) {
        if (i < len && (name[i] == '\\' || name[i] == '\0')) return false;
        if (i < len && name[i] != '/') continue;
        size_t compLen = i - start;
        const char* comp = name + start;
        // An empty piece is allowed only at the very end: after a final '/'
        // (a directory entry) or for an empty name.
        if (compLen == 0 && i < len) return false;
        if (compLen == 1 && comp[0] == '.') return false;
        if (compLen == 2 && comp[0] == '.' && comp[1] == '.') return false;
        start = i + 1;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Directory tree

JBVfsArchiveDirEntry::~JBVfsArchiveDirEntry() {
    // Iterative so that a hostile archive with a very deep tree cannot exhaust
    // the stack while it is freed.
    std::vector<JBVfsArchiveDirEntry*> pending;
    for (JBVfsArchiveDirEntry* c = firstChild; c; c = c->next) pending.push_back(c);
    for (JBVfsArchiveFileEntry* f = firstFile; f;) {
        JBVfsArchiveFileEntry* n = f->next;
        delete f;
        f = n;
    }
    firstChild = nullptr;
    firstFile = nullptr;
    while (!pending.empty()) {
        JBVfsArchiveDirEntry* d = pending.back();
        pending.pop_back();
        for (JBVfsArchiveDirEntry* c = d->firstChild; c; c = c->next) pending.push_back(c);
        for (JBVfsArchiveFileEntry* f = d->firstFile; f;) {
            JBVfsArchiveFileEntry* n = f->next;
            delete f;
            f = n;
        }
        // The children are already in pending and the files are gone, so both lists are cleared
        // before the delete. The nested destructor then finds nothing to do; with the lists in
        // place it would free the same entries a second time.
        d->firstChild = nullptr;
        d->firstFile = nullptr;
        delete d;
    }
}

JBVfsArchiveDirEntry* JBVfsArchiveDirEntry::FindChild(const char* childName, size_t len) const {
    for (JBVfsArchiveDirEntry* c = firstChild; c; c = c->next) {
        if (JBVfsEqualNoCase(c->name.data(), c->name.size(), childName, len)) return c;
    }
    return nullptr;
}

// A match that differs only in case returns the existing directory, so "Img/" after "img/" adds
// nothing and the first spelling stays.
JBVfsArchiveDirEntry* JBVfsArchiveDirEntry::AffirmChild(const char* childName, size_t len) {
    JBVfsArchiveDirEntry* c = FindChild(childName, len);
    if (c) return c;
    c = new JBVfsArchiveDirEntry(std::string(childName, len));
    c->next = firstChild;
    firstChild = c;
    return c;
}

JBVfsArchiveFileEntry* JBVfsArchiveDirEntry::FindFile(const char* fileName) const {
    if (!fileName) return nullptr;
    size_t len = strlen(fileName);
    for (JBVfsArchiveFileEntry* f = firstFile; f; f = f->next) {
        if (JBVfsEqualNoCase(f->name.data(), f->name.size(), fileName, len)) return f;
    }
    return nullptr;
}

// Since FindFile takes the first match, a file added later hides an earlier one whose name is
// equal ignoring case.
void JBVfsArchiveDirEntry::AddFile(JBVfsArchiveFileEntry* file) {
    file->next = firstFile;
    firstFile = file;
}

// ---------------------------------------------------------------------------
// Push-back

int JBVfsPushBack::Unget(int byte, uint64_t* cursor) {
    // Refusing at 0 also keeps the unsigned cursor from wrapping around.
    if (*cursor == 0 || count >= kCapacity) return -1;
    bytes[count++] = uint8_t(byte);
    --*cursor;
    return 0;
}

// Takes bytes from the end of the array. After pushing back 'b' and then 'a' at cursor 5 the
// cursor is 3; delivering two gives "ab" and returns it to 5. A count below n means the store is
// empty and the caller must read the rest from the entry.
size_t JBVfsPushBack::Deliver(uint8_t* out, size_t n, uint64_t* cursor) {
    size_t done = 0;
    while (done < n && count > 0) {
        out[done++] = bytes[--count];
        ++*cursor;
    }
    return done;
}

// ---------------------------------------------------------------------------
// Archives

JBVfsArchive::JBVfsArchive(const char* archivePath) : mArchivePath(archivePath ? archivePath : "") {}

JBVfsArchive::~JBVfsArchive() = default;

const JBVfsArchiveFileEntry* JBVfsArchive::FindFile(const char* path) { return FindFileEntry(path); }

JBVfsArchiveDirEntry* JBVfsArchive::FindDirectory(const char* path) {
    if (!path) return nullptr;
    const char* p = path;
    if (*p == '/') ++p;
    JBVfsArchiveDirEntry* dir = &mRoot;
    for (;;) {
        const char* slash = strchr(p, '/');
        if (!slash) break;  // a final component without '/' is ignored
        // The length includes the slash because directory names are stored with it. "img/ui/a.png"
        // looks up "img/", then "ui/", and stops at "a.png", which has no slash.
        dir = dir->FindChild(p, size_t(slash - p) + 1);
        if (!dir) return nullptr;
        p = slash + 1;
    }
    return dir;
}

JBVfsArchiveFileEntry* JBVfsArchive::FindFileEntry(const char* path) {
    if (!path || !*path) return nullptr;
    size_t len = strlen(path);
    if (path[len - 1] == '/') return nullptr;
    // This call is virtual, so a derived archive that overrides FindDirectory also changes where
    // files are found.
    JBVfsArchiveDirEntry* dir = FindDirectory(path);
    if (!dir) return nullptr;
    const char* last = strrchr(path, '/');
    return dir->FindFile(last ? last + 1 : path);
}

bool JBVfsArchive::AddTreeEntry(const char* name, size_t len, JBVfsArchiveFileEntry* file) {
    if (!name) return false;
    if (!JBVfsIsSafeEntryName(name, len)) {
        // The name is printed with an explicit length since it need not be terminated, and the cap
        // of 512 keeps the log line short and the precision within an int.
        jb_vfs_log_error("VFS ERROR: entry '%.*s' of archive %s skipped: unsafe name", int(len > 512 ? 512 : len), name,
                         mArchivePath.c_str());
        return false;
    }
    size_t i = 0;
    if (len > 0 && name[0] == '/') i = 1;
    if (i >= len) return false;
    JBVfsArchiveDirEntry* dir = &mRoot;
    size_t start = i;
    for (; i < len; ++i) {
        if (name[i] == '/') {
            // For "img/ui/a.png" this affirms "img/" and "ui/" and leaves start at 7, so the file
            // is named "a.png".
            dir = dir->AffirmChild(name + start, i - start + 1);
            start = i + 1;
        }
    }
    // Directories affirmed by the loop stay in the tree even though the answer is false.
    if (start >= len || !file) return false;  // a directory entry such as img/
    file->name.assign(name + start, len - start);
    dir->AddFile(file);
    return true;
}

// ---------------------------------------------------------------------------
// Providers

void JBVfsArchiveProvider::Register(JBVfsArchiveProvider* provider) {
    if (!provider) return;
    // The link lives in the provider itself, so each may be registered only once: registering the
    // head again would make it point to itself, and walks of the list would not end.
    provider->nextProvider = gProviders;
    gProviders = provider;
}

JBVfsArchiveProvider* JBVfsArchiveProvider::First() { return gProviders; }

JBVfsArchive* JBVfsArchiveProvider::OpenArchive(const char* archivePath, const char* typeName, uint32_t flags) {
    for (JBVfsArchiveProvider* p = gProviders; p; p = p->nextProvider) {
        if (typeName) {
            // The answer of the named provider is final, even when null; no other provider is
            // tried after it.
            if (strcmp(p->GetName(), typeName) == 0) return p->Open(archivePath, flags);
        } else {
            JBVfsArchive* a = p->Open(archivePath, flags);
            if (a) return a;
        }
    }
    return nullptr;
}
