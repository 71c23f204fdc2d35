// Throughput of the byte streams and codec adapters, each beside a plain
// reference on the same buffer (memcpy, zlib's compress/uncompress).
//
//   jb-stream_stream_bench [MiB [repetitions]]     (defaults 16 and 5)
//   (JB_BENCH_SMOKE set: defaults 0.25 MiB, 1 repetition, a run check only)
//
// Prints MB/s for each path and the adapter/raw ratio (1.00 = as fast as the
// raw call; above 1 the adapter is slower).
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "jb-stream/JBBase64.h"
#include "jb-stream/JBByteStream.h"
#include "jb-stream/JBDeflate.h"
#include "jb-stream/JBMemStream.h"
#include "testing/JBBenchTiming.h"

namespace {

using jbbench::BestPair;
using jbbench::BestSeconds;

// A megabyte here is 2^20 bytes: 16777216 bytes in 0.5 seconds gives 32.0.
double MBps(size_t bytes, double seconds) { return double(bytes) / (1024.0 * 1024.0) / seconds; }

// Both timings are seconds, so the ratio is time over time: 0.030 against 0.020 prints 1.500. A
// raw time of 0 marks a path without a reference and drops the last two columns.
void Row(const char* what, size_t bytes, double adapter, double raw) {
    if (raw > 0)
        printf("%-34s %9.1f MB/s   raw %9.1f MB/s   ratio %.3f\n", what, MBps(bytes, adapter), MBps(bytes, raw),
               adapter / raw);
    else printf("%-34s %9.1f MB/s\n", what, MBps(bytes, adapter));
}

std::vector<uint8_t> MakeData(size_t n) {
    // Text-like content with some noise: compresses about 3:1.
    static const char* kWords[] = {"stream ", "chunk ", "page ", "inflate ", "ring ", "zero\n", "base64 ", "x"};
    // The fixed seed gives the same bytes on every run, so timings and compressed sizes can be
    // compared between runs.
    std::mt19937 rng(1);
    std::vector<uint8_t> v;
    v.reserve(n);
    while (v.size() < n) {
        const char* w = kWords[rng() % 8];
        // The size is tested for each byte, so the last word may be cut short and the result holds
        // exactly n bytes.
        for (const char* p = w; *p && v.size() < n; ++p) v.push_back(uint8_t(*p));
        if (rng() % 4 == 0 && v.size() < n) v.push_back(uint8_t(rng()));
    }
    return v;
}

// Storing a result byte in a volatile keeps the optimizer from dropping work whose output is
// otherwise unused.
volatile uint8_t gSink;

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = getenv("JB_BENCH_SMOKE") != nullptr;
    // A command line value wins over the environment, which only changes the defaults. The smoke
    // default of 0.25 gives 262144 bytes, or four 64 KiB pieces.
    const double mib = argc > 1 ? atof(argv[1]) : smoke ? 0.25 : 16.0;
    const size_t n = size_t(mib * 1024 * 1024);
    const int reps = argc > 2 ? atoi(argv[2]) : smoke ? 1 : 5;
    // atof answers 0 for text that is not a number, so such an argument ends here as well as an
    // explicit 0.
    if (n == 0) {
        fprintf(stderr, "usage: %s [MiB]\n", argv[0]);
        return 1;
    }
    printf("buffer %zu bytes, best of %d\n", n, reps);
    const std::vector<uint8_t> data = MakeData(n);
    const size_t piece = 64 * 1024;

    // --- memory stream -----------------------------------------------------
    {
        std::vector<uint8_t> copy(n);
        // The reference copies in the same 64 KiB pieces as the stream loops, so the ratio shows
        // the cost of the stream and not of a different block size.
        const auto rawCopy = [&] {
            for (size_t i = 0; i < n; i += piece) memcpy(copy.data() + i, data.data() + i, std::min(piece, n - i));
            gSink = copy[n / 2];
        };
        double raw, write, rewrite;
        BestPair(
            reps,
            [&] {
                // Constructing the stream inside the timed lambda makes each repetition start from
                // an empty one, unlike the rewrite case below, which reserves once outside the
                // timing.
                JBMemStream m;
                for (size_t i = 0; i < n; i += piece) m.WriteBytes(data.data() + i, std::min(piece, n - i));
                gSink = uint8_t(m.GetLength());
            },
            rawCopy, &write, &raw);
        JBMemStream warm;
        warm.Reserve(n);
        BestPair(
            reps,
            [&] {
                warm.SetLength(0);
                for (size_t i = 0; i < n; i += piece) warm.WriteBytes(data.data() + i, std::min(piece, n - i));
                gSink = uint8_t(warm.GetLength());
            },
            rawCopy, &rewrite, &raw);
        JBMemStream m;
        m.WriteBytes(data.data(), n);
        const double read = BestSeconds(reps, [&] {
            // The previous repetition left the cursor at the end, so without this move later
            // repetitions would have nothing to read.
            m.SetCursor(0);
            for (size_t i = 0; i < n; i += piece) m.ReadBytes(copy.data() + i, std::min(piece, n - i));
            gSink = copy[n / 3];
        });
        Row("memory stream write, fresh (64 KiB)", n, write, raw);
        Row("memory stream rewrite (64 KiB)", n, rewrite, raw);
        Row("memory stream read (64 KiB)", n, read, raw);
        // Queue use: append 1 KiB, drain 1 KiB from the front.
        const double queue = BestSeconds(reps, [&] {
            JBMemStream q;
            uint8_t buf[1024];
            for (size_t i = 0; i + 1024 <= n; i += 1024) {
                // One cursor serves both reading and writing, so it goes to the end before the
                // append and back to 0 before the drain. Discarding what was read keeps the queue
                // from growing over the run.
                q.SetCursor(q.GetLength());
                q.WriteBytes(data.data() + i, 1024);
                q.SetCursor(0);
                q.ReadBytes(buf, 1024);
                q.DiscardFront(1024);
            }
            gSink = buf[0];
        });
        Row("memory stream queue (1 KiB)", n, queue, 0);
    }

    // --- base64 ------------------------------------------------------------
    {
        JBMemStream text;
        const double enc = BestSeconds(reps, [&] {
            // Each repetition replaces the text of the one before. The stream lives outside the
            // lambda because the last encoding becomes the input of the decode test.
            text.SetLength(0);
            JBBase64Writer w;
            w.Open(&text);
            for (size_t i = 0; i < n; i += piece) w.WriteBytes(data.data() + i, std::min(piece, n - i));
            // Closing is part of the timed work, and it comes before the text is read back below.
            w.Close();
        });
        std::vector<uint8_t> encoded(text.GetLength());
        text.SetCursor(0);
        text.ReadBytes(encoded.data(), encoded.size());
        std::vector<uint8_t> out(n + 3);
        const double dec = BestSeconds(reps, [&] {
            JBByteStream in(static_cast<const void*>(encoded.data()), encoded.size(), encoded.size());
            JBBase64Reader r;
            r.Open(&in);
            size_t got = 0;
            for (;;) {
                const uint64_t k = r.ReadBytes(out.data() + got, std::min(piece, out.size() - got)).size;
                got += k;
                // A read of 0 bytes ends the loop even if fewer than n bytes arrived, so input
                // that ends early cannot keep it spinning.
                if (k == 0 || got >= n) break;
            }
            gSink = out[got / 2];
        });
        Row("base64 encode (writer)", n, enc, 0);
        Row("base64 decode (reader)", n, dec, 0);
    }

    // --- deflate -----------------------------------------------------------
    {
        // compressBound gives the worst-case output size of compress(), so one call fits even if
        // the data does not shrink.
        const uLong bound = compressBound(uLong(n));
        std::vector<uint8_t> packed(bound);
        uLongf packedSize = bound;
        const auto rawCompress = [&] {
            // compress() takes the buffer's capacity in this variable and returns the packed size
            // in it. Without the reset, a second repetition would offer only the size of the
            // previous result as room.
            packedSize = bound;
            compress(packed.data(), &packedSize, data.data(), uLong(n));
        };
        // The adapter at the same level as compress(), writing zlib-wrapped
        // data into a memory stream in 64 KiB writes.
        JBMemStream wrapped;
        double rawDeflate, writer, buffer;
        BestPair(
            reps,
            [&] {
                wrapped.SetLength(0);
                JBDeflateWriter w;
                w.SetLevel(Z_DEFAULT_COMPRESSION);
                w.SetWindowBits(15);
                w.Open(&wrapped);
                for (size_t i = 0; i < n; i += piece) w.WriteBytes(data.data() + i, std::min(piece, n - i));
                w.Close();
            },
            rawCompress, &writer, &rawDeflate);
        JBLeanArray<unsigned char> rawPacked;
        double rawDeflate2;
        // The raw call is timed again beside each path, and each row is divided by the reference
        // from its own pair.
        BestPair(
            reps, [&] { JBDeflate::CompressBuffer(data.data(), n, rawPacked, Z_DEFAULT_COMPRESSION); }, rawCompress,
            &buffer, &rawDeflate2);
        // The same zlib settings as the adapters use (memory level 7), called
        // directly: separates the adapters' cost from the settings' cost.
        double direct7, rawDeflate3;
        std::vector<uint8_t> scratch(bound);
        BestPair(
            reps,
            [&] {
                // Zeroing the struct leaves the allocator callbacks null, which makes zlib use its
                // default allocation; they must be set before deflateInit2.
                z_stream z{};
                deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 7, Z_DEFAULT_STRATEGY);
                z.next_in = const_cast<Bytef*>(data.data());
                z.avail_in = uInt(n);
                z.next_out = scratch.data();
                z.avail_out = uInt(bound);
                deflate(&z, Z_FINISH);
                // Setup and release of the zlib state happen in every repetition, so both count in
                // this time, as they do inside compress().
                deflateEnd(&z);
            },
            rawCompress, &direct7, &rawDeflate3);
        // Sizes are printed beside the speeds because a faster path may simply have compressed
        // less.
        printf("compressed: compress %lu, writer %llu, CompressBuffer %llu bytes\n", (unsigned long)packedSize,
               (unsigned long long)wrapped.GetLength(), (unsigned long long)rawPacked.size);
        Row("deflate writer (level 6)", n, writer, rawDeflate);
        Row("CompressBuffer (level 6)", n, buffer, rawDeflate2);
        Row("one deflate call, memory level 7", n, direct7, rawDeflate3);

        std::vector<uint8_t> out(n);
        const auto rawUncompress = [&] {
            // As with compress(), this goes in as capacity and comes back as the byte count, so it
            // starts at n on each call.
            uLongf outSize = uLongf(n);
            uncompress(out.data(), &outSize, packed.data(), packedSize);
            gSink = out[n / 2];
        };
        double rawInflate, reader, unbuffer, rawInflate2;
        BestPair(
            reps,
            [&] {
                JBByteStream in(static_cast<const void*>(packed.data()), packedSize, packedSize);
                JBDeflateReader r;
                // The input is the zlib-wrapped output of compress(), so the reader gets the same
                // window bits as the writer above.
                r.SetWindowBits(15);
                r.Open(&in);
                size_t got = 0;
                for (;;) {
                    // The request shrinks to what is left, because the output buffer has exactly n
                    // bytes and no spare room.
                    const uint64_t k = r.ReadBytes(out.data() + got, std::min(piece, n - got)).size;
                    got += k;
                    if (k == 0 || got >= n) break;
                }
                gSink = out[got / 2];
            },
            rawUncompress, &reader, &rawInflate);
        JBLeanArray<unsigned char> unpacked;
        BestPair(
            reps, [&] { JBDeflate::DecompressBuffer(rawPacked.data, rawPacked.size, unpacked); }, rawUncompress,
            &unbuffer, &rawInflate2);
        // The size is compared first, so memcmp never reads past a shorter result. A mismatch
        // exits with 2, apart from the 1 of a usage error.
        if (unpacked.size != n || memcmp(unpacked.data, data.data(), n) != 0 ||
            memcmp(out.data(), data.data(), n) != 0) {
            fprintf(stderr, "round trip mismatch\n");
            return 2;
        }
        Row("deflate reader (inflate)", n, reader, rawInflate);
        Row("DecompressBuffer (inflate)", n, unbuffer, rawInflate2);
        // A backward seek behind the cached pages restarts from the start.
        const double back = BestSeconds(reps, [&] {
            JBByteStream in(static_cast<const void*>(packed.data()), packedSize, packedSize);
            JBDeflateReader r;
            r.SetWindowBits(15);
            r.Open(&in);
            uint8_t b[16];
            // The jump close to the end and its repeat after the return to 0 are the two
            // inflations named in the printed line. Only 16 bytes are read at each stop, so the
            // time is nearly all seeking.
            r.SetCursor(n - 16);
            r.ReadBytes(b, 16);
            r.SetCursor(0);
            r.ReadBytes(b, 16);
            r.SetCursor(n - 16);
            r.ReadBytes(b, 16);
            gSink = b[0];
        });
        printf("%-34s %9.1f ms (two inflations of the whole buffer)\n", "deflate reader backward seek", back * 1e3);
    }
    return 0;
}
