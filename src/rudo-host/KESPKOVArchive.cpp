/*
 * Mounts kov archives by laying a directory tree over the reader's entries. Opening an archive
 * walks those entries once and adds a file row for each accepted name. A lookup must then succeed
 * twice, in the reader's index and in the tree, and opening a stream goes through that same
 * lookup. Each stream forwards its calls to a reader state that it owns.
 */
#include "rudo-host/KESPKOVArchive.h"

#include <cstring>
#include "jb-vfs/JBVfsLog.h"
#include <string>

// ---------------------------------------------------------------------------
// Streams

KESPKOVArchiveStream::~KESPKOVArchiveStream() {
    // Close keeps the pointer, so destroying a closed stream calls Release again before the
    // delete.
    if (mState) {
        mState->Release();
        delete mState;
        mState = nullptr;
    }
}

void KESPKOVArchiveStream::Close() {
    if (mState) mState->Release();
}
// With no state this answers 0 while Read gives 0 bytes, so a reading loop must also stop on an
// empty read.
int KESPKOVArchiveStream::IsAtEnd() { return mState && mState->IsAtEnd() ? 1 : 0; }
size_t KESPKOVArchiveStream::Read(void* buffer, size_t n) {
    return mState ? static_cast<size_t>(mState->Read(buffer, n)) : 0;
}
int KESPKOVArchiveStream::Seek(int32_t offset, int whence) { return mState ? mState->Seek(offset, whence) : -1; }
uint64_t KESPKOVArchiveStream::Tell() { return mState ? mState->Tell() : 0; }
int KESPKOVArchiveStream::Unget(int byte) { return mState ? mState->Unget(byte) : -1; }

// ---------------------------------------------------------------------------
// Archives

bool KESPKOVArchive::Open(const char* path) {
    if (!path || !mReader.Open(path)) return false;
    // The reader leaves rows with unsafe names out of its index already.
    mSkipped = mReader.GetSkippedCount();
    // The message covers the reader's rows only; names refused in the loop below join the count
    // later.
    if (mSkipped > 0)
        jb_vfs_log_error("VFS ERROR: %u entries of archive %s skipped: unsafe names", unsigned(mSkipped), path);
    std::vector<const KOV::ArchiveEntry*> entries;
    mReader.CollectEntries(entries);
    for (const KOV::ArchiveEntry* entry : entries) {
        const std::string& name = entry->path;
        const char* text = name.c_str();
        size_t len = name.size();
        // "/" has len 1 and start 1 and is passed over, like an empty name; "/a" goes on, slash
        // included.
        size_t start = (len > 0 && text[0] == '/') ? 1 : 0;
        if (len == start) continue;
        if (!JBVfsIsSafeEntryName(text, len)) {
            AddTreeEntry(text, len, nullptr);  // reports the skipped name
            ++mSkipped;
            continue;
        }
        if (text[len - 1] == '/') {
            // A directory-only entry: affirm its directories.
            AddTreeEntry(text, len, nullptr);
            continue;
        }
        auto* file = new KESPKOVArchiveFileEntry;
        file->entry = entry;
        file->size = entry->size;
        // A refused row hangs in no tree, so it is freed here.
        if (!AddTreeEntry(text, len, file)) {
            delete file;
            ++mSkipped;
        }
    }
    return true;
}

const JBVfsArchiveFileEntry* KESPKOVArchive::FindFile(const char* path) {
    if (!path || !mReader.IsOpen()) return nullptr;
    const KOV::ArchiveEntry* entry = mReader.FindEntry(path);
    if (!entry) return nullptr;
    // The row of this very entry (names that differ only in case are
    // different files); entries left out of the tree are no files of the mount.
    JBVfsArchiveDirEntry* dir = FindDirectory(path);
    for (JBVfsArchiveFileEntry* f = dir ? dir->firstFile : nullptr; f; f = f->next) {
        if (static_cast<KESPKOVArchiveFileEntry*>(f)->entry == entry) return f;
    }
    return nullptr;
}

JBVfsArchiveStream* KESPKOVArchive::OpenStream(const char* path) {
    // Keeps entries that the reader knows but the tree left out from being opened.
    if (!FindFile(path)) return nullptr;
    KOV::ArchiveStream* state = mReader.OpenStream(path);
    if (!state) return nullptr;
    // The stream takes over the state and deletes it in its destructor.
    return new KESPKOVArchiveStream(state);
}

// ---------------------------------------------------------------------------
// Provider

JBVfsArchive* KESPKOVArchiveProvider::Open(const char* archivePath, uint32_t) {
    auto* archive = new KESPKOVArchive(archivePath);
    if (!archive->Open(archivePath)) {
        delete archive;
        return nullptr;
    }
    return archive;
}

void KESPKOVRegisterArchiveProvider() {
    // Static, because the registered pointer must stay valid after this function returns.
    static KESPKOVArchiveProvider provider;
    static bool registered = false;
    if (registered) return;
    registered = true;
    JBVfsArchiveProvider::Register(&provider);
}
