// The archive plug-in interface of the virtual file system.
//
// A provider opens an archive file of its type and yields a JBVfsArchive; the
// archive answers lookups over a directory tree built once when it opens and
// opens JBVfsArchiveStreams over its entries. The tree is shared knowledge:
// jb_stat and the directory listing walk it directly, so every provider builds
// it from the two records below.
//
// Sections: directory tree records; entry streams (with a push-back helper);
// archives; providers; entry-name safety.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

// ---------------------------------------------------------------------------
// Directory tree

// One file of an archive directory. Providers derive from it to keep their
// own data (offsets, codecs) after the shared fields.
struct JBVfsArchiveFileEntry {
    std::string name;                       // last component, no '/'
    uint32_t size = 0;                      // uncompressed size in bytes
    JBVfsArchiveFileEntry* next = nullptr;  // next file in the same directory

    virtual ~JBVfsArchiveFileEntry() = default;
};

// One directory of an archive. The name keeps its trailing '/' ("sounds/");
// the root's name is empty. Deleting a directory deletes its whole subtree
// (children, siblings below it are not touched) without deep recursion.
struct JBVfsArchiveDirEntry {
    std::string name;
    JBVfsArchiveDirEntry* next = nullptr;        // next sibling
    JBVfsArchiveDirEntry* firstChild = nullptr;  // first child directory
    JBVfsArchiveFileEntry* firstFile = nullptr;  // first file

    JBVfsArchiveDirEntry() = default;
    explicit JBVfsArchiveDirEntry(std::string n) : name(std::move(n)) {}
    ~JBVfsArchiveDirEntry();
    JBVfsArchiveDirEntry(const JBVfsArchiveDirEntry&) = delete;
    JBVfsArchiveDirEntry& operator=(const JBVfsArchiveDirEntry&) = delete;

    // The child whose whole name (with its '/') equals name[0, len) ignoring
    // case, or null.
    JBVfsArchiveDirEntry* FindChild(const char* childName, size_t len) const;
    // FindChild, creating the child at the head of the children when absent.
    JBVfsArchiveDirEntry* AffirmChild(const char* childName, size_t len);
    // The first file whose name equals fileName ignoring case, or null.
    JBVfsArchiveFileEntry* FindFile(const char* fileName) const;
    // Puts a file at the head of the file list; the directory owns it.
    void AddFile(JBVfsArchiveFileEntry* file);
};

// ---------------------------------------------------------------------------
// Entry streams

// A read-only stream over one archive entry. The stdio layer owns it through a
// JBVfsFile and destroys it on jb_fclose; the handle keeps a reference on the
// archive until then (see JBVfsArchive), so the stream may outlive its mount.
// A stream opened straight from an archive (not through the stdio layer)
// must be destroyed while its opener still holds the archive.
class JBVfsArchiveStream {
public:
    virtual ~JBVfsArchiveStream() = default;  // derived destructors call Close
    // Releases file handle, decoder and buffers; may be called more than once.
    virtual void Close() = 0;
    // Nonzero when the cursor is at or past the entry's size.
    virtual int IsAtEnd() = 0;
    // Delivers up to n bytes (pushed-back bytes first); returns the count.
    virtual size_t Read(void* buffer, size_t n) = 0;
    // whence 0 from start, 1 from cursor, 2 from end. 0, or -1 when the target
    // lies past the end (nothing changes then).
    virtual int Seek(int32_t offset, int whence) = 0;
    virtual uint64_t Tell() = 0;
    // Pushes one byte back (at most 32 kept, delivered last-in first-out);
    // 0, or -1 when refused.
    virtual int Unget(int byte) = 0;
};

// The push-back rule every entry stream shares: at most 32 bytes, refused at
// cursor 0, delivered most recent first. Streams keep one of these and call it
// from Read, Seek and Unget.
struct JBVfsPushBack {
    static constexpr int kCapacity = 32;
    uint8_t bytes[kCapacity];
    int count = 0;

    // Stores the byte and moves *cursor back by one; -1 when refused.
    int Unget(int byte, uint64_t* cursor);
    // Moves pushed-back bytes into out (at most n), advancing *cursor; returns
    // how many were delivered.
    size_t Deliver(uint8_t* out, size_t n, uint64_t* cursor);
    void Clear() { count = 0; }
};

// ---------------------------------------------------------------------------
// Archives

// Archives are reference counted: the mount holds one reference, and every
// file and directory listing opened through the mount holds one more, so
// replacing or removing a mount never pulls an archive from under a reader.
// A new archive starts with one reference, its creator's.
class JBVfsArchive {
public:
    // archivePath is the absolute operating-system path given to the provider.
    explicit JBVfsArchive(const char* archivePath);
    // Frees the path and the whole directory tree. Shared archives go through
    // Release; deleting directly is only for an archive nobody else holds.
    virtual ~JBVfsArchive();

    void Retain() { mRefs.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference and deletes the archive with the last one.
    void Release() {
        if (mRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    int GetRefCount() const { return mRefs.load(std::memory_order_relaxed); }
    JBVfsArchive(const JBVfsArchive&) = delete;
    JBVfsArchive& operator=(const JBVfsArchive&) = delete;

    // The file of the tree at the path inside the archive, or null: the one
    // lookup rule of the archive, used by every file lookup of the file system
    // (existence tests and opening alike). The default answers with
    // FindFileEntry (names compared ignoring case).
    virtual const JBVfsArchiveFileEntry* FindFile(const char* path);
    // The directory reached by walking the path's components that end in '/'
    // from the root (a final component without '/' is ignored, a leading '/'
    // skipped, names compared ignoring case); null when a component is missing
    // or the path is null.
    virtual JBVfsArchiveDirEntry* FindDirectory(const char* path);
    // A new stream over the entry, or null.
    virtual JBVfsArchiveStream* OpenStream(const char* path) = 0;

    // The tree's file entry for a path: null for a null or empty path and for
    // a path ending in '/'; otherwise the first file of the path's directory
    // whose name equals the last component ignoring case.
    JBVfsArchiveFileEntry* FindFileEntry(const char* path);

    const std::string& GetArchivePath() const { return mArchivePath; }
    JBVfsArchiveDirEntry* GetRoot() { return &mRoot; }

protected:
    // Adds one entry name to the tree: a leading '/' is skipped, each component
    // ending in '/' is affirmed as a directory, and when a file name remains
    // the given file entry gets it and is put at the head of that directory's
    // files. Returns true when the file was added (the tree owns it); false
    // for a directory-only name, an empty name or an unsafe name (see
    // JBVfsIsSafeEntryName), in which case the caller still owns `file`.
    bool AddTreeEntry(const char* name, size_t len, JBVfsArchiveFileEntry* file);

    std::string mArchivePath;
    JBVfsArchiveDirEntry mRoot;

private:
    std::atomic<int> mRefs{1};
};

// ---------------------------------------------------------------------------
// Providers

// Providers live in one process-wide list, newest first, and are never
// removed; a registered provider must live until the process ends.
class JBVfsArchiveProvider {
public:
    virtual ~JBVfsArchiveProvider() = default;
    // The type name: "zip" for zip archives, "kov" for packed archives.
    virtual const char* GetName() = 0;
    // Opens an archive file (absolute path); flags belong to the provider.
    virtual JBVfsArchive* Open(const char* archivePath, uint32_t flags) = 0;

    // Puts the provider at the head of the list.
    static void Register(JBVfsArchiveProvider* provider);
    // With a type name: the first provider whose name equals it exactly is
    // asked and its answer returned. Without: each provider in list order is
    // asked and the first archive wins. Null when none.
    static JBVfsArchive* OpenArchive(const char* archivePath, const char* typeName, uint32_t flags);
    static JBVfsArchiveProvider* First();

    JBVfsArchiveProvider* nextProvider = nullptr;
};

// ---------------------------------------------------------------------------
// Entry-name safety

// False for entry names that could reach outside the tree they are copied
// into: any "." or ".." component, an empty component (other than one leading
// '/', which is skipped), a backslash, a NUL byte, or a drive prefix such as
// "C:". Such
// names are left out of archive trees.
bool JBVfsIsSafeEntryName(const char* name, size_t len);

// ASCII case-insensitive comparisons used throughout the file system.
bool JBVfsEqualNoCase(const char* a, size_t alen, const char* b, size_t blen);
