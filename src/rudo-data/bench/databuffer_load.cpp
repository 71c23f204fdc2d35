// A data-buffer load of a 64 MiB file beside `cat` reading the same file to
// /dev/null, both from a warm page cache. A third figure, a plain fread into
// a freshly allocated block of the file's size, shows what holding the whole
// file in new memory costs by itself (cat reuses one small buffer).
//
//   rudo-data_databuffer_load [MiB [repetitions]]     (defaults 64 and 5)
//   (JB_BENCH_SMOKE set: defaults 1 MiB, 1 repetition, a run check only)
//
// Prints MB/s for each and the ratio engine/cat (time; 1.00 = as fast).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "jb-vfs/JBVfsStdio.h"
#include "rudo-data/RUDODataBuffer.h"
#include "testing/JBBenchTiming.h"

namespace {

using jbbench::Seconds;

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    const size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : smoke ? 1 : 64;
    const int reps = argc > 2 ? std::atoi(argv[2]) : smoke ? 1 : 5;
    jb_vfs_init();

    char dir[] = "/tmp/rudo_databuffer_bench_XXXXXX";
    if (!mkdtemp(dir)) return 1;
    const std::string path = std::string(dir) + "/data.bin";
    {
        std::vector<unsigned char> block(1 << 20);
        std::mt19937 rng(7);
        for (unsigned char& b : block) b = static_cast<unsigned char>(rng());
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return 1;
        for (size_t i = 0; i < mib; ++i) std::fwrite(block.data(), 1, block.size(), f);
        std::fclose(f);
    }
    const std::string cat = "cat '" + path + "' > /dev/null";
    if (std::system(cat.c_str()) != 0) return 1;  // warm the cache

    double engine = 1e30, reference = 1e30, plain = 1e30;
    size_t loaded = 0;
    for (int r = 0; r < reps; ++r) {
        RUDODataBuffer* buffer = new RUDODataBuffer;
        buffer->Retain();
        auto t0 = std::chrono::steady_clock::now();
        buffer->Load(path.c_str());
        double e = Seconds(t0);
        loaded = buffer->GetSize();
        buffer->Release();
        t0 = std::chrono::steady_clock::now();
        if (std::system(cat.c_str()) != 0) return 1;
        double c = Seconds(t0);
        t0 = std::chrono::steady_clock::now();
        {
            FILE* f = std::fopen(path.c_str(), "rb");
            if (!f) return 1;
            const size_t bytes = mib << 20;
            unsigned char* block = static_cast<unsigned char*>(std::malloc(bytes));
            if (!block || std::fread(block, 1, bytes, f) != bytes) return 1;
            std::fclose(f);
            std::free(block);
        }
        double p = Seconds(t0);
        if (e < engine) engine = e;
        if (c < reference) reference = c;
        if (p < plain) plain = p;
    }
    std::remove(path.c_str());
    rmdir(dir);
    const double mb = double(mib);
    std::printf(
        "data buffer load of %zu MiB (%zu bytes): %8.1f MB/s   cat %8.1f MB/s   ratio %.3f   (malloc+fread "
        "%8.1f MB/s)\n",
        mib, loaded, mb / engine, mb / reference, engine / reference, mb / plain);
    return 0;
}
