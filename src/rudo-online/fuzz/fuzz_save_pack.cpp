// The cloud-save pack's unpacking over any bytes: the pack is extracted into
// a scratch save folder, as a pulled cloud file is. Nothing may land outside
// that folder (checked after each input), then the folder is removed.
#include <dirent.h>
#include <ftw.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "jb-vfs/JBVfsStdio.h"
#include "rudo-online/RUDOSteamworks.h"
#include "testing/JBFuzzQuiet.h"

namespace {

std::string gPackRoot;

int RemovePackEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

void RemovePackTree(const std::string& path) { nftw(path.c_str(), RemovePackEntry, 16, FTW_DEPTH | FTW_PHYS); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    JBFuzzQuiet::Engine();  // every entry extracted or refused is reported
    const char* tmp = getenv("TMPDIR");
    if (!tmp || !*tmp) tmp = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    gPackRoot = std::string(tmp) + "/jb-fuzz-pack-" + std::to_string(getpid());
    RemovePackTree(gPackRoot);
    atexit([] { RemovePackTree(gPackRoot); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mkdir(gPackRoot.c_str(), 0700);
    const std::string folder = gPackRoot + "/save";
    RUDOSteamworks::ExtractSaveBlob(data, size, folder);
    // The scratch root holds the save folder and nothing else.
    if (DIR* d = opendir(gPackRoot.c_str())) {
        while (dirent* e = readdir(d)) {
            if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..") && strcmp(e->d_name, "save")) {
                fprintf(stderr, "the pack wrote outside its folder: %s\n", e->d_name);
                abort();
            }
        }
        closedir(d);
    }
    RemovePackTree(gPackRoot);
    return 0;
}
