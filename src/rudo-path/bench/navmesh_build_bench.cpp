// Nav mesh build time against the size of one face: a convex polygon of n
// vertices (a circle's points) built into a mesh at n = 10,000 to 80,000,
// each size twice the one before. The build checks every face for repeated
// vertices before it links them; the time of each doubling should about
// double (a ratio near 2, where a check of every vertex against every
// earlier one gives near 4).
// Usage: rudo-path_navmesh_build_bench [largest size, default 80000]
// (JB_BENCH_SMOKE set: sizes up to 4,000, a run check only)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "jb-core/JBContext.h"
#include "jb-core/JBStrongPtr.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-path/KESPNavMesh.h"
#include "rudo-path/KESPPolyPath.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "testing/JBBenchTiming.h"

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    const long largest = argc > 1 ? std::strtol(argv[1], nullptr, 10) : smoke ? 4000 : 80000;

    jb_vfs_init();
    JBLog::InstallContextHook();
    JBContext* context = JBContextMgr::Create();
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::Affirm();
    {
        RUDOScopedLuaState opened;
        runtime->Open(opened);
    }
    RUDONodeMgr::Affirm();

    std::vector<long> sizes;
    for (long n = largest; n >= 500 && sizes.size() < 4; n /= 2) sizes.insert(sizes.begin(), n);
    double previous = 0;
    std::printf("one convex face of n vertices built into a nav mesh, best of 3:\n");
    for (long n : sizes) {
        JBStrongPtr<KESPPolyPath> path(new KESPPolyPath());
        if (!path->Reserve(uint32_t(n))) return 1;
        for (long i = 0; i < n; ++i) {
            const double a = 2 * M_PI * double(i) / double(n);
            path->SetVert(uint32_t(i), JBMetaVec3D<float>{float(100 * std::cos(a)), float(100 * std::sin(a)), 0});
        }
        std::vector<KESPPolyPath*> paths{path.Get()};
        const double seconds = jbbench::BestSeconds(3, [&] {
            JBStrongPtr<KESPNavMesh> mesh(new KESPNavMesh());
            std::string why;
            return mesh->BuildFromPaths(paths, &why);
        });
        if (seconds < 0) {
            std::printf("  %6ld vertices: refused\n", n);
            return 1;
        }
        if (previous > 0)
            std::printf("  %6ld vertices: %9.4f s   ratio to the half size %5.2f\n", n, seconds, seconds / previous);
        else std::printf("  %6ld vertices: %9.4f s\n", n, seconds);
        previous = seconds;
    }
    runtime->Close();
    JBContextMgr::Delete(context);
    return 0;
}
