// Tesselation of one 10,000-vertex filled shape into vertex and index
// streams through the vector tesselator, beside the tesselation library
// called directly on the same contour (triangles, the odd rule): the
// wrapper's and the shape's own costs on top of the library's sweep.
//
//   rudo-vector_TesselateBench [vertices = 10000] [runs = 10]
//   (JB_BENCH_SMOKE set: 500 vertices, 1 run)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "jb-gfx/JGLEnum.h"
#include "jb-stream/JBMemStream.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"
#include "rudo-vector/JBTessApi.h"
#include "rudo-vector/RUDOVectorTesselator.h"
#include "testing/JBBenchTiming.h"

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    const int n = argc > 1 ? std::atoi(argv[1]) : smoke ? 500 : 10000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : smoke ? 1 : 10;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> jit(0, 0.8f), rad(0.5f, 1.0f);
    std::vector<JBMetaVec2D<float>> star;
    for (int k = 0; k < n; ++k) {
        const float a = 6.2831853f * (k + jit(rng)) / n, r = 100 * rad(rng);
        star.push_back({r * std::cos(a), r * std::sin(a)});
    }

    RUDOVertexFormat format;
    format.DeclareAttribute(-1, JGL_TYPE_FLOAT, 4, RUDOVertexFormat::ATTRIBUTE_COORD, false);
    format.DeclareAttribute(-1, JGL_TYPE_UNSIGNED_BYTE, 4, RUDOVertexFormat::ATTRIBUTE_COLOR, true);
    RUDOVectorTesselator drawing;
    drawing.PushShape(RUDOVectorShape::TYPE_POLYGON)->SetVertices(star.data(), uint32_t(star.size()), true);
    int indices = 0;
    const double ours = jbbench::BestSeconds(runs, [&] {
        JBMemStream vs, is;
        indices = drawing.TesselateToStreams(vs, is, format, RUDOVectorShape::TESSELATE_FILLS);
    });

    int triangles = 0;
    const double lib = jbbench::BestSeconds(runs, [&] {
        TESStesselator* t = tessNewTess(nullptr);
        tessAddContour(t, 2, star.data(), 8, n);
        const float up[3] = {0, 0, 1};
        tessTesselate(t, TESS_WINDING_ODD, TESS_POLYGONS, 3, 2, up);
        triangles = tessGetElementCount(t);
        tessDeleteTess(t);
    });
    std::printf("%-28s %12s %12s\n", "", "ms", "triangles");
    std::printf("%-28s %12.3f %12d\n", "vector tesselator (fill)", ours * 1e3, indices / 3);
    std::printf("%-28s %12.3f %12d\n", "library called directly", lib * 1e3, triangles);
    std::printf("ratio (ours / library): %.2f\n", ours / lib);
    return 0;
}
