// The zip reader over any bytes: opens the archive, then reads every entry of
// the directory tree whole, with a seek and a push-back on the way.
#include <cstdint>
#include <string>
#include <vector>

#include "jb-vfs/JBVfsLog.h"
#include "jb-vfs/JBVfsZip.h"
#include "testing/JBFuzzFile.h"

namespace {

void QuietVfsLog(const char*) {}

void ReadZipEntry(JBVfsZipArchive& archive, const std::string& path) {
    JBVfsArchiveStream* s = archive.OpenStream(path.c_str());
    if (!s) return;
    uint8_t buffer[4096];
    while (s->Read(buffer, sizeof buffer) > 0) {
    }
    s->Seek(0, 0);
    if (s->Read(buffer, 7) > 0) s->Unget(buffer[0]);
    s->Seek(-3, 2);
    s->Read(buffer, sizeof buffer);
    delete s;
}

void WalkZipTree(JBVfsZipArchive& archive, JBVfsArchiveDirEntry* dir, const std::string& prefix, int depth) {
    for (JBVfsArchiveFileEntry* f = dir->firstFile; f; f = f->next) ReadZipEntry(archive, prefix + f->name);
    if (depth > 64) return;
    for (JBVfsArchiveDirEntry* d = dir->firstChild; d; d = d->next) WalkZipTree(archive, d, prefix + d->name, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static JBFuzzFile file(".zip");
    static bool quiet = (jb_vfs_set_log_func(QuietVfsLog), true);
    (void)quiet;
    const char* path = file.Write(data, size);
    if (!path) return 0;
    JBVfsZipArchive archive(path);
    if (archive.Open(path) != 0) return 0;
    WalkZipTree(archive, archive.GetRoot(), "", 0);
    return 0;
}
