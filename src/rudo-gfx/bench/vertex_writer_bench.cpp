// Vertices written per second through the vertex format's writers for the
// sprite format (x, y, z, w, u, v, packed colour: 28 bytes), beside a plain
// memcpy of the same vertices already packed, both into the same block.
//
//   rudo-gfx_vertex_writer_bench [vertices [repetitions]]   (defaults 1000000 and 5)
//   (JB_BENCH_SMOKE set: 1000 vertices, 1 repetition, a run check only)
//
// Prints vertices/s for each path and the ratio writer/memcpy time (above 1
// the writer is slower).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "jb-gfx/JGLEnum.h"
#include "jb-stream/JBByteStream.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"
#include "testing/JBBenchTiming.h"

namespace {

struct SpriteVertex {
    float x, y, z, w, u, v;
    uint32_t rgba;
};
static_assert(sizeof(SpriteVertex) == 28, "the sprite format's layout");

volatile uint8_t gVertexSink;

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    const long n = argc > 1 ? std::atol(argv[1]) : smoke ? 1000 : 1000000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : smoke ? 1 : 5;
    if (n <= 0 || runs <= 0) return 1;

    RUDOVertexFormat* format = new RUDOVertexFormat();
    format->Retain();
    format->DeclareAttribute(-1, JGL_TYPE_FLOAT, 4, RUDOVertexFormat::ATTRIBUTE_COORD, false);
    format->DeclareAttribute(-1, JGL_TYPE_FLOAT, 2, RUDOVertexFormat::ATTRIBUTE_TEX_COORD, false);
    format->DeclareAttribute(-1, JGL_TYPE_UNSIGNED_BYTE, 4, RUDOVertexFormat::ATTRIBUTE_COLOR, true);

    std::vector<SpriteVertex> packed(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i) {
        const float f = static_cast<float>(i % 1000);
        // Colour bytes that survive the float round trip exactly.
        packed[size_t(i)] = {f, f * 0.5f, 0, 1, f / 1000, 1 - f / 1000, 0xFF336699u};
    }
    const size_t bytes = packed.size() * sizeof(SpriteVertex);
    std::vector<uint8_t> out(bytes), ref(bytes);
    const float r = 0x99 / 255.0f, g = 0x66 / 255.0f, b = 0x33 / 255.0f;

    auto writer = [&] {
        JBByteStream s(out.data(), bytes, bytes);
        for (long i = 0; i < n; ++i) {
            const SpriteVertex& p = packed[size_t(i)];
            format->SeekVertex(s, 0, static_cast<uint64_t>(i));
            format->WriteCoord(s, 0, p.x, p.y, p.z, p.w);
            format->WriteAttribute(s, 1, p.u, p.v, 0, 0);
            format->WriteColor(s, 0, r, g, b, 1.0f);
        }
        gVertexSink = out[bytes - 1];
    };
    auto copy = [&] {
        std::memcpy(ref.data(), packed.data(), bytes);
        gVertexSink = ref[bytes - 1];
    };
    double tw = 0, tc = 0;
    jbbench::BestPair(runs, writer, copy, &tw, &tc);
    if (std::memcmp(out.data(), ref.data(), bytes) != 0) {
        std::printf("vertex_writer_bench: the writer's bytes differ from the packed vertices\n");
        return 1;
    }
    std::printf("%ld sprite vertices (28 bytes), best of %d runs:\n", n, runs);
    std::printf("%-34s engine %14.0f   memcpy %14.0f   ratio %.2f\n", "vertices/s through the writer:", n / tw, n / tc,
                tw / tc);
    format->Release();
    return 0;
}
