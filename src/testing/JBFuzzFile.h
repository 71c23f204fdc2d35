// For fuzz targets whose decoder reads a file by path: writes the input to
// one scratch file of this process (in TMPDIR, else /dev/shm when there is
// one, else /tmp), rewritten for every input, and removed when the program
// ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

class JBFuzzFile {
public:
    explicit JBFuzzFile(const char* suffix) {
        const char* dir = getenv("TMPDIR");
        if (!dir || !*dir) dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        mPath = std::string(dir) + "/jb-fuzz-" + std::to_string(getpid()) + suffix;
    }
    ~JBFuzzFile() { unlink(mPath.c_str()); }

    // The path, holding exactly the given bytes; null when it cannot be written.
    const char* Write(const uint8_t* data, size_t size) {
        FILE* f = fopen(mPath.c_str(), "wb");
        if (!f) return nullptr;
        bool ok = fwrite(data, 1, size, f) == size;
        ok = fclose(f) == 0 && ok;
        return ok ? mPath.c_str() : nullptr;
    }

private:
    std::string mPath;
};
