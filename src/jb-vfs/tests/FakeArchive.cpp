/*
 * Keeps declared archives in one process-wide map from path to entry names. When the provider is
 * asked to open a path, it looks it up there and builds an archive from the names, or returns null
 * if the path was not declared. The names are read in the archive's constructor, so a path must be
 * declared before it is mounted, and a later declaration leaves an archive already built as it
 * was. Each stream reads from its own copy of the entry's content.
 */
#include "FakeArchive.h"

#include <algorithm>
#include <cstring>

namespace vfstest {

namespace {

std::map<std::string, std::vector<std::string>>& Declared() {
    static std::map<std::string, std::vector<std::string>> sDeclared;
    return sDeclared;
}

struct FakeEntry : JBVfsArchiveFileEntry {
    std::string content;
};

class FakeStream : public JBVfsArchiveStream {
public:
    explicit FakeStream(std::string data) : data_(std::move(data)) {}
    ~FakeStream() override { Close(); }
    void Close() override {}
    int IsAtEnd() override { return cursor_ >= data_.size(); }
    size_t Read(void* buffer, size_t n) override {
        uint8_t* out = static_cast<uint8_t*>(buffer);
        // Pushed-back bytes are delivered first. Deliver may move the cursor, so the copy below
        // starts from its new value.
        size_t done = pushBack_.Deliver(out, n, &cursor_);
        if (cursor_ < data_.size()) {
            size_t k = std::min(n - done, size_t(data_.size() - cursor_));
            memcpy(out + done, data_.data() + cursor_, k);
            cursor_ += k;
            done += k;
        }
        return done;
    }
    int Seek(int32_t offset, int whence) override {
        int64_t base = whence == 0 ? 0 : whence == 1 ? int64_t(cursor_) : int64_t(data_.size());
        int64_t t = base + offset;
        // The end itself is a valid target. A refused seek leaves both the cursor and the
        // pushed-back bytes alone.
        if (t < 0 || t > int64_t(data_.size())) return -1;
        cursor_ = uint64_t(t);
        pushBack_.Clear();
        return 0;
    }
    uint64_t Tell() override { return cursor_; }
    int Unget(int byte) override { return pushBack_.Unget(byte, &cursor_); }

private:
    std::string data_;
    uint64_t cursor_ = 0;
    JBVfsPushBack pushBack_;
};

class FakeArchive : public JBVfsArchive {
public:
    FakeArchive(const char* path, const std::vector<std::string>& names) : JBVfsArchive(path) {
        for (const auto& n : names) {
            FakeEntry* e = new FakeEntry;
            e->content = n;
            e->size = uint32_t(n.size());
            // An entry that the tree refuses has no other owner, so it is freed here.
            if (!AddTreeEntry(n.c_str(), n.size(), e)) delete e;
        }
    }
    JBVfsArchiveStream* OpenStream(const char* path) override {
        FakeEntry* e = static_cast<FakeEntry*>(FindFileEntry(path));
        return e ? new FakeStream(e->content) : nullptr;
    }
};

class FakeProvider : public JBVfsArchiveProvider {
public:
    const char* GetName() override { return "fake"; }
    JBVfsArchive* Open(const char* path, uint32_t) override {
        auto it = Declared().find(path);
        if (it == Declared().end()) return nullptr;
        return new FakeArchive(path, it->second);
    }
};

}  // namespace

void DeclareFakeArchive(const std::string& path, const std::vector<std::string>& names) { Declared()[path] = names; }

void RegisterFakeProvider() {
    // Register receives a pointer, so the provider is static and outlives the call.
    static FakeProvider sProvider;
    static bool sRegistered = false;
    if (!sRegistered) {
        JBVfsArchiveProvider::Register(&sProvider);
        sRegistered = true;
    }
}

}  // namespace vfstest
