// The packed-archive reader over any bytes: opens the archive, then reads
// every indexed entry whole and through a chunked stream (seeks, push-back),
// in whatever codec its row names.
#include <cstdint>
#include <vector>

#include "jb-core/jb_alloc.h"
#include "jb-kov/KOVArchive.h"
#include "jb-kov/KOVArchiveStream.h"
#include "testing/JBFuzzFile.h"
#include "testing/JBFuzzQuiet.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    JBFuzzQuiet::Engine();  // a refused archive is reported on standard output
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static JBFuzzFile file(".kov");
    const char* path = file.Write(data, size);
    if (!path) return 0;
    KOV::Archive archive;
    if (!archive.Open(path)) return 0;
    std::vector<const KOV::ArchiveEntry*> entries;
    archive.CollectEntries(entries);
    for (const KOV::ArchiveEntry* e : entries) {
        uint8_t* whole = nullptr;
        uint32_t wholeSize = 0;
        if (archive.ReadEntry(e, whole, wholeSize)) jb_free(whole);

        KOV::ArchiveStream* s = archive.OpenStream(e->path.c_str());
        if (!s) continue;
        uint8_t buffer[8192];
        while (s->Read(buffer, sizeof buffer) > 0) {
        }
        s->Seek(0, 0);
        if (s->Read(buffer, 5) > 0) s->Unget(buffer[0]);
        s->Seek(-9, 2);
        s->Read(buffer, sizeof buffer);
        delete s;
    }
    return 0;
}
