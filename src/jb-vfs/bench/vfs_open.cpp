// Opens per second for operating-system files and zip entries, mount time
// of a zip with many entries in one directory, and sequential and backward
// read rates of a large deflated entry.
//
//   jb-vfs_vfs_open [entries=10000] [bigEntryBytes=4000000]
//   (JB_BENCH_SMOKE set: defaults 100 entries, 65536 bytes, a run check only)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include <zlib.h>

#include "jb-vfs/JBVfsFileSystem.h"
#include "jb-vfs/JBVfsStdio.h"

namespace {

// The steady clock cannot step backwards, so the difference of two calls is a valid duration in
// seconds. A single value means nothing by itself, as the clock's starting point is unspecified.
double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Appends the low 16 bits, low byte first, as zip fields are little-endian; higher bits are
// dropped.
void Put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
// Low half first, so 0x04034b50 is appended as the bytes 50 4b 03 04, which read "PK" and then 3,
// 4.
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// The caller fills in everything but offset, which WriteZip sets. size and crc describe the
// uncompressed data, while the compressed size is taken from stored; with method 0 both sizes are
// equal.
struct Entry {
    std::string name;
    std::vector<uint8_t> stored;  // data as written
    uint32_t size, crc;
    uint16_t method;
    uint32_t offset;
};

// What the local and the central header of an entry both hold, from the
// flags to the name length: flags, method, time and date, crc, both sizes.
void PutEntryFields(std::vector<uint8_t>& out, const Entry& e) {
    Put16(out, 0);
    Put16(out, e.method);
    Put32(out, 0);
    Put32(out, e.crc);
    Put32(out, uint32_t(e.stored.size()));
    Put32(out, e.size);
    Put16(out, uint32_t(e.name.size()));
}

// Writes a plain zip (no descriptors, no extras).
bool WriteZip(const std::string& path, std::vector<Entry>& entries) {
    std::vector<uint8_t> out;
    for (Entry& e : entries) {
        // Taken before the local header is appended, because the central directory must point at
        // the header and not at the data.
        e.offset = uint32_t(out.size());
        Put32(out, 0x04034b50);
        Put16(out, 20);
        PutEntryFields(out, e);
        Put16(out, 0);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), e.stored.begin(), e.stored.end());
    }
    uint32_t cd = uint32_t(out.size());
    for (const Entry& e : entries) {
        Put32(out, 0x02014b50);
        Put16(out, 20);
        Put16(out, 20);
        PutEntryFields(out, e);
        // Three 32-bit zeros cover five fields: extra and comment length, then disk number and
        // internal attributes, two 16-bit fields each, and last the 32-bit external attributes.
        // The local header offset has to follow directly.
        Put32(out, 0);
        Put32(out, 0);
        Put32(out, 0);
        Put32(out, e.offset);
        out.insert(out.end(), e.name.begin(), e.name.end());
    }
    uint32_t cdSize = uint32_t(out.size()) - cd;
    Put32(out, 0x06054b50);
    // One 32-bit zero stands for two 16-bit fields, this disk's number and the disk on which the
    // directory starts.
    Put32(out, 0);
    Put16(out, uint32_t(entries.size()));
    Put16(out, uint32_t(entries.size()));
    Put32(out, cdSize);
    Put32(out, cd);
    Put16(out, 0);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose comes first in the condition so that it runs even after a short write. Its result
    // counts too, since buffered data may fail to reach the disk only at that point.
    return fclose(f) == 0 && ok;
}

// Negative window bits make zlib write raw deflate data without its own header and checksum, the
// form that zip method 8 holds. The output has deflateBound bytes, so a single call with Z_FINISH
// can complete the stream, and total_out then gives the real length.
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& in) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&z, uLong(in.size())));
    z.next_in = const_cast<uint8_t*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // Being set is enough, even to an empty value. Arguments on the command line override either
    // set of defaults.
    const bool smoke = getenv("JB_BENCH_SMOKE") != nullptr;
    int count = argc > 1 ? atoi(argv[1]) : smoke ? 100 : 10000;
    int bigSize = argc > 2 ? atoi(argv[2]) : smoke ? 65536 : 4000000;
    // atoi gives 0 for text that is not a number, so such arguments end here as well.
    if (count < 1 || count > 65535 || bigSize < 16385) {
        fprintf(stderr, "usage: %s [entries 1..65535] [bigEntryBytes >= 16385]\n", argv[0]);
        return 2;
    }
    jb_vfs_init();
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char dirTemplate[] = "/tmp/jbvfsbench-XXXXXX";
    if (!mkdtemp(dirTemplate)) return 1;
    std::string dir = dirTemplate;

    std::vector<Entry> entries;
    for (int i = 0; i < count; ++i) {
        Entry e;
        e.name = "flat/file" + std::to_string(i) + ".txt";
        std::string text = "content of entry " + std::to_string(i);
        e.stored.assign(text.begin(), text.end());
        e.size = uint32_t(text.size());
        e.crc = uint32_t(crc32(0, e.stored.data(), uInt(e.size)));
        e.method = 0;
        entries.push_back(e);
    }
    std::vector<uint8_t> big(static_cast<size_t>(bigSize));
    // The fixed seed produces the same bytes on every run, which keeps runs comparable. The letter
    // is picked from the top eight bits because the low bits of such a generator repeat after
    // short periods.
    uint32_t s = 1;
    for (auto& b : big) {
        s = s * 1664525u + 1013904223u;
        b = uint8_t("abcdefgh \n"[(s >> 24) % 10]);
    }
    Entry be;
    be.name = "big.bin";
    be.size = uint32_t(big.size());
    // The checksum covers the data before compression, as the zip format requires, so it is taken
    // from big and not from stored.
    be.crc = uint32_t(crc32(0, big.data(), uInt(big.size())));
    be.method = 8;
    be.stored = Deflate(big);
    entries.push_back(be);
    std::string zip = dir + "/bench.zip";
    if (!WriteZip(zip, entries)) return 1;

    double t0 = Now();
    if (jb_mount_virtual((dir + "/m").c_str(), zip.c_str()) != 0) return 1;
    double mountTime = Now() - t0;
    printf("mount of %d entries: %.3f ms\n", count + 1, mountTime * 1e3);

    int opens = count < 2000 ? count : 2000;
    t0 = Now();
    for (int i = 0; i < opens; ++i) {
        // The stride spreads the opens over the directory: 10000 entries and 2000 opens give a
        // stride of 5, so file0, file5 and so on up to file9995. Integer division keeps the index
        // below count.
        std::string p = dir + "/m/flat/file" + std::to_string(i * (count / opens)) + ".txt";
        JBVfsFile* f = jb_fopen(p.c_str(), "rb");
        if (!f) return 1;
        jb_fclose(f);
    }
    printf("zip entry opens: %.0f per second\n", opens / (Now() - t0));

    std::string osFile = dir + "/plain.txt";
    FILE* pf = fopen(osFile.c_str(), "wb");
    fputs("plain", pf);
    fclose(pf);
    t0 = Now();
    for (int i = 0; i < opens; ++i) {
        JBVfsFile* f = jb_fopen(osFile.c_str(), "rb");
        if (!f) return 1;
        jb_fclose(f);
    }
    printf("operating-system file opens: %.0f per second\n", opens / (Now() - t0));

    std::vector<uint8_t> buf(65536);
    t0 = Now();
    JBVfsFile* f = jb_fopen((dir + "/m/big.bin").c_str(), "rb");
    double firstOpen = Now() - t0;
    if (!f) return 1;
    t0 = Now();
    size_t total = 0, n;
    while ((n = jb_fread(buf.data(), 1, buf.size(), f)) > 0) total += n;
    double seq = Now() - t0;
    printf("big entry: first open (with check) %.2f ms, sequential read %.1f MB/s\n", firstOpen * 1e3,
           total / seq / 1e6);
    // Backward block reads restart the decoder each time: quadratic.
    int blocks = 64;
    t0 = Now();
    for (int i = 1; i <= blocks; ++i) {
        // Block 1 starts 4096 bytes before the end. With 65536 bytes, block 16 starts at 0 and
        // block 17 would start at -4096, which ends the loop.
        int32_t pos = int32_t(big.size()) - i * 4096;
        if (pos < 0) break;
        jb_fseek(f, pos, SEEK_SET);
        jb_fread(buf.data(), 1, 4096, f);
    }
    printf("big entry: %d backward 4 KiB reads from the end: %.2f ms\n", blocks, (Now() - t0) * 1e3);
    jb_fclose(f);

    // A null archive path removes the mount before the zip beneath it is deleted. rmdir accepts
    // only an empty folder, so both files go first.
    jb_mount_virtual((dir + "/m").c_str(), nullptr);
    unlink(zip.c_str());
    unlink(osFile.c_str());
    rmdir(dir.c_str());
    return 0;
}
