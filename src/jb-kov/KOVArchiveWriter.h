// The packed archive writer: collects files under their archive paths and
// writes the archive in one sequential pass.
//
//     KOV::ArchiveWriter w;
//     w.AddDirectory("/abs/assets", "/abs/assets/", true);
//     bool whole = w.WriteFile("out.kov", KOV::kKindZSTD);
//
// Rows come out sorted by archive path (byte order), each path once, with
// the entries' data right after the table in row order. Only regular files
// are packed: symbolic links are never followed (neither into directories
// nor to files), and devices, pipes and sockets are left out, as is the
// archive file itself when it is written inside the tree.
//
// Write answers true only for an archive written whole: every source read
// and compressed, every write of the output done, every offset and size
// within 32 bits. An entry that could not be packed is still written empty
// (size and stored size 0), so the archive stays readable, but the result
// is false.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

namespace KOV {

class ArchiveWriter {
public:
    // The kind that stands for the default kind given to Write.
    static constexpr uint32_t kDefaultKind = 0xFFFF;

    // Inserts one file; an archive path already present keeps its first
    // entry.
    void AddEntry(const std::string& sourcePath, const std::string& archivePath, uint32_t kind);
    // Archive path = the source's path relative to baseDirectory (absolute,
    // ending in '/'); kind kDefaultKind.
    void AddFile(const std::string& sourcePath, const std::string& baseDirectory);
    // Adds the regular files of directory (absolute, no trailing '/'), and
    // with recursive those of its subdirectories, relative to baseDirectory.
    // A directory that cannot be listed adds nothing.
    void AddDirectory(const std::string& directory, const std::string& baseDirectory, bool recursive);

    // Writes the archive to out, which is at position 0; see above for the
    // result.
    bool Write(std::FILE* out, uint32_t defaultKind);
    // Creates (truncates) the file and writes the archive to it; false when
    // it cannot be created or the archive was not written whole.
    bool WriteFile(const std::string& archivePath, uint32_t defaultKind);

    size_t GetFileCount() const { return files_.size(); }
    // Entries that could not be packed by the last Write.
    uint32_t GetFailedCount() const { return failed_; }

private:
    struct Source {
        uint32_t kind;
        std::string path;
    };
    // Reads and compresses one source into stored; false (stored empty)
    // when it cannot be read, is 4 GiB or more, or does not compress.
    bool PackOne(const Source& src, uint32_t kind, uint8_t*& stored, uint32_t& size, uint32_t& storedSize);

    std::map<std::string, Source> files_;
    uint32_t failed_ = 0;
};

// Packs every regular file below sourceDirectory into the archive file.
// The source may end in '/', '\' or "/*" and use '\' as separator; it is
// resolved through the file system's path rules and must be an operating-
// system directory (not a link). False without a message when it is not;
// "Could not build archive" on standard error when the archive cannot be
// written whole.
bool BuildArchive(std::string sourceDirectory, const std::string& archivePath, uint32_t kind);

}  // namespace KOV
