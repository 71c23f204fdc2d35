// Writing packed archives, and packing a directory tree into one.
#include "jb-kov/KOVArchiveWriter.h"

#include "jb-kov/KOVCodec.h"
#include "jb-kov/KOVFormat.h"
#include "jb-kov/KOVSystem.h"
#include "jb-vfs/JBFileSys.h"
#include "jb-vfs/JBVfsReplaceFile.h"
#include "jb-vfs/JBVfsStdio.h"

#include <dirent.h>
#include <unistd.h>
#include <sys/stat.h>
#include <vector>

namespace KOV {

namespace {

void PutU32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

bool WriteAll(std::FILE* out, const void* bytes, size_t n) { return n == 0 || std::fwrite(bytes, 1, n, out) == n; }

}  // namespace

void ArchiveWriter::AddEntry(const std::string& sourcePath, const std::string& archivePath, uint32_t kind) {
    files_.emplace(archivePath, Source{kind, sourcePath});
}

void ArchiveWriter::AddFile(const std::string& sourcePath, const std::string& baseDirectory) {
    AddEntry(sourcePath, JBFileSys::GetRelativePath(sourcePath.c_str(), baseDirectory.c_str()), kDefaultKind);
}

void ArchiveWriter::AddDirectory(const std::string& directory, const std::string& baseDirectory, bool recursive) {
    DIR* dir = opendir(directory.c_str());
    if (!dir) return;
    std::vector<std::string> subdirectories;
    while (struct dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string full = directory + "/" + name;
        // lstat: a link is judged as itself, so it is neither walked into
        // nor read through.
        struct stat st;
        if (lstat(full.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (recursive) subdirectories.push_back(full);
        } else if (S_ISREG(st.st_mode)) {
            AddFile(full, baseDirectory);
        }
    }
    closedir(dir);
    for (const std::string& sub : subdirectories) AddDirectory(sub, baseDirectory, recursive);
}

bool ArchiveWriter::PackOne(const Source& src, uint32_t kind, uint8_t*& stored, uint32_t& size, uint32_t& storedSize) {
    stored = nullptr;
    size = 0;
    storedSize = 0;
    std::FILE* in = std::fopen(src.path.c_str(), "rb");
    if (!in) return false;
    struct stat st;
    if (fstat(fileno(in), &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > UINT32_MAX) {
        std::fclose(in);
        return false;
    }
    const uint32_t length = uint32_t(st.st_size);
    uint8_t* buffer = static_cast<uint8_t*>(jb_malloc(length > 0 ? length : 1));
    bool ok = buffer && (length == 0 || std::fread(buffer, 1, length, in) == length);
    // A file that grew while it was read is not packed as a cut version.
    ok = ok && std::fgetc(in) == EOF;
    std::fclose(in);
    if (ok && !Compress(kind, buffer, length, storedSize)) ok = false;
    if (!ok) {
        jb_free(buffer);
        storedSize = 0;
        return false;
    }
    stored = buffer;
    size = length;
    return true;
}

bool ArchiveWriter::Write(std::FILE* out, uint32_t defaultKind) {
    failed_ = 0;
    if (!out) return false;
    // An archive written into the tree it packs (a second pack into the
    // same folder) would otherwise pack a half-written copy of itself.
    struct stat self;
    if (fstat(fileno(out), &self) == 0) {
        for (auto it = files_.begin(); it != files_.end();) {
            struct stat st;
            if (lstat(it->second.path.c_str(), &st) == 0 && st.st_dev == self.st_dev && st.st_ino == self.st_ino)
                it = files_.erase(it);
            else ++it;
        }
    }
    if (files_.size() > UINT32_MAX) return false;

    // The header and the table with placeholder numbers; the table is
    // written again with the numbers once the data is out.
    std::vector<uint8_t> table = {0x37, 0x6A, kVersion, 0, 0, 0, 0, 0};
    PutU32(&table[4], uint32_t(files_.size()));
    std::vector<size_t> rowFields;
    rowFields.reserve(files_.size());
    for (const auto& kv : files_) {
        table.insert(table.end(), kv.first.begin(), kv.first.end());
        table.push_back(0);
        rowFields.push_back(table.size());
        table.resize(table.size() + kRowFixedSize, 0);
    }
    if (table.size() > UINT32_MAX || !WriteAll(out, table.data(), table.size())) return false;

    bool whole = true;
    uint64_t position = table.size();
    size_t row = 0;
    for (const auto& kv : files_) {
        const Source& src = kv.second;
        uint32_t kind = src.kind == kDefaultKind ? defaultKind : src.kind;
        uint8_t* stored = nullptr;
        uint32_t size = 0, storedSize = 0;
        bool opened = true;
        if (!PackOne(src, kind, stored, size, storedSize)) {
            // Written empty; an unreadable source keeps kind 0, a failed
            // compression its chosen kind.
            std::FILE* probe = std::fopen(src.path.c_str(), "rb");
            opened = probe != nullptr;
            if (probe) std::fclose(probe);
            ++failed_;
            whole = false;
        }
        if (position + storedSize > UINT32_MAX) {
            jb_free(stored);
            jb_fprintf(jb_stderr, "KOVError: archive would pass 4 GiB at %s\n", kv.first.c_str());
            return false;
        }
        if (stored && !WriteAll(out, stored, storedSize)) {
            jb_free(stored);
            return false;
        }
        jb_free(stored);
        uint8_t* f = &table[rowFields[row++]];
        PutU32(f, uint32_t(position));
        PutU32(f + 4, opened ? kind : 0);
        PutU32(f + 8, size);
        PutU32(f + 12, storedSize);
        position += storedSize;
    }

    if (std::fseek(out, 0, SEEK_SET) != 0 || !WriteAll(out, table.data(), table.size()) ||
        std::fseek(out, 0, SEEK_END) != 0 || std::fflush(out) != 0)
        return false;
    return whole;
}

bool ArchiveWriter::WriteFile(const std::string& archivePath, uint32_t defaultKind) {
    // The path counts from the process's folder, as it always has. The
    // archive is written beside it and put in its place whole, so a failure
    // keeps an old archive as it was.
    std::string destination = archivePath;
    if (!destination.empty() && destination[0] != '/') {
        char here[4096];
        if (getcwd(here, sizeof here)) destination = std::string(here) + "/" + destination;
    }
    // An old archive in the tree it packs is replaced, not packed.
    struct stat old;
    if (stat(destination.c_str(), &old) == 0) {
        for (auto it = files_.begin(); it != files_.end();) {
            struct stat st;
            if (lstat(it->second.path.c_str(), &st) == 0 && st.st_dev == old.st_dev && st.st_ino == old.st_ino)
                it = files_.erase(it);
            else ++it;
        }
    }
    // An archive that is not whole (a source that could not be read) is still
    // written, and answers false; one that did not reach the disk is not put
    // in place.
    JBVfsFileReplacer out;
    if (out.Begin(destination.c_str(), false)) {
        const bool whole = Write(out.GetFile()->file, defaultKind);
        if (out.Commit()) return whole;
    }
    jb_report_save_failure("KESPKOVHelper.pack", out.GetPath(), out.GetReason());
    return false;
}

bool BuildArchive(std::string source, const std::string& archivePath, uint32_t kind) {
    for (char& c : source)
        if (c == '\\') c = '/';
    if (!source.empty() && source.back() == '*') source.pop_back();
    if (!source.empty() && source.back() == '/') source.pop_back();
    if (source.empty()) return false;

    std::string root = JBFileSys::GetAbsoluteFilePath(source.c_str());
    struct stat st;
    if (lstat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    std::string base = JBFileSys::GetAbsoluteDirectoryPath(source.c_str());

    ArchiveWriter writer;
    writer.AddDirectory(root, base, true);
    if (writer.WriteFile(archivePath, kind)) return true;
    jb_fprintf(jb_stderr, "Could not build archive\n");
    return false;
}

}  // namespace KOV
