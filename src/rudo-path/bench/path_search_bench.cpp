// Path searches per second on a 256 x 256 grid with 30% walls (8
// neighbours, Euclidean estimate, unit cells): the engine's finder over its
// grid path graph, beside a plain C++ A* (binary heap, closed set, costs
// lowered when a better route turns up) on the same grid and queries, and the
// same searches driven from Lua through the script faces.
// Usage: rudo-path_path_search_bench [searches, default 200] [size, default 256]
// (JB_BENCH_SMOKE set: 5 searches on a 32 x 32 grid, a run check only)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "jb-core/JBStrongPtr.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-path/RUDOGridPathGraph.h"
#include "rudo-path/RUDOPathFinder.h"
#include "testing/JBBenchTiming.h"

namespace {

// The reference: textbook A* over the same cells and step costs.
float PlainAStar(const std::vector<uint32_t>& cells, int w, int h, int start, int target) {
    // The four straight steps come first and the four diagonals last; the cost choice k < 4 below
    // depends on that order.
    const int dx8[8] = {-1, 1, 0, 0, -1, -1, 1, 1}, dy8[8] = {0, 0, 1, -1, -1, 1, -1, 1};
    const float diag = std::sqrt(2.0f);
    // Infinity marks a cell no route has reached yet, so the first route to it is always taken as
    // lower.
    std::vector<float> g(cells.size(), INFINITY);
    std::vector<uint8_t> closed(cells.size(), 0);
    using Item = std::pair<float, int>;
    // std::greater turns the queue into a min-heap. Pairs compare by estimated total first and by
    // cell index second, so equal totals pop the lower index.
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    const int tx = target % w, ty = target / w;
    // The straight-line distance is no longer than the real way left with steps of 1 and the
    // square root of 2, so, rounding aside, a cell's cost is final once it is popped and closed
    // cells need no reopening.
    auto est = [&](int n) { return std::hypot(float(n % w - tx), float(n / w - ty)); };
    g[size_t(start)] = 0;
    open.push({est(start), start});
    while (!open.empty()) {
        const int n = open.top().second;
        open.pop();
        // The heap cannot lower an entry in place, so a cheaper route pushes the cell again. The
        // cheaper copy pops first and closes the cell; the older ones are dropped here.
        if (closed[size_t(n)]) continue;
        // Tested on popping, not on pushing: while the target waits in the heap, a cheaper route
        // to it may still turn up.
        if (n == target) return g[size_t(n)];
        closed[size_t(n)] = 1;
        const int x = n % w, y = n / w;
        for (int k = 0; k < 8; ++k) {
            const int nx = x + dx8[k], ny = y + dy8[k];
            // Must come before the index is formed: nx = -1 in row y would otherwise land on the
            // last cell of row y - 1.
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            const int m = nx + ny * w;
            // Only the cell stepped onto is tested, so a diagonal may pass between two walls that
            // touch at a corner.
            if (cells[size_t(m)] == 0 || closed[size_t(m)]) continue;
            const float ng = g[size_t(n)] + (k < 4 ? 1.0f : diag);
            if (ng < g[size_t(m)]) {
                g[size_t(m)] = ng;
                open.push({ng + est(m), m});
            }
        }
    }
    // Path costs are never negative, so the caller can tell "no path" by the sign alone.
    return -1;
}

void Report(const char* what, int searches, double seconds, const char* reference, double refSeconds) {
    // A time of zero or below gives a rate of 0 instead of a division. With the engine at 100
    // searches/s and the reference at 250 the ratio prints 2.50: above 1, the engine is the slower
    // one.
    const double rate = seconds > 0 ? searches / seconds : 0, ref = refSeconds > 0 ? searches / refSeconds : 0;
    std::printf("%-22s %10.1f searches/s   %-18s %10.1f searches/s   ratio (reference / engine) %6.2f\n", what, rate,
                reference, ref, rate > 0 ? ref / rate : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    const int searches = argc > 1 ? std::atoi(argv[1]) : smoke ? 5 : 200;
    const int size = argc > 2 ? std::atoi(argv[2]) : smoke ? 32 : 256;

    jb_vfs_init();
    JBLog::InstallContextHook();
    JBContext* context = JBContextMgr::Create();
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::Affirm();
    {
        RUDOScopedLuaState opened;
        runtime->Open(opened);
    }
    runtime->OpenStandardLibs();
    RUDORegisterLuaClasses<RUDOLogMgr, RUDOGridSpace, RUDOGrid, RUDOPathFinder, RUDOGridPathGraph>();
    lua_State* L = runtime->GetMainState().GetLuaState();

    // A fixed seed: the standard defines this generator's sequence, so the same arguments give the
    // same walls and queries on each run.
    std::mt19937 rng(2024);
    JBStrongPtr<RUDOGrid> grid(new RUDOGrid());
    grid->Init(size, size, 1, 1);
    grid->OnResize();
    std::vector<uint32_t> cells(size_t(size) * size);
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = (rng() % 100) < 30 ? 0u : 1u;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) grid->SetTile(x, y, cells[size_t(x + y * size)]);
    std::vector<std::pair<int, int>> queries;
    while (int(queries.size()) < searches) {
        const int s = int(rng() % cells.size()), t = int(rng() % cells.size());
        // Both ends must be open cells, but nothing ensures a route between them, hence the
        // separate count of paths found.
        if (cells[size_t(s)] && cells[size_t(t)]) queries.emplace_back(s, t);
    }

    JBStrongPtr<RUDOGridPathGraph> graph(new RUDOGridPathGraph());
    graph->SetGrid(grid.Get());
    JBStrongPtr<RUDOPathFinder> finder(new RUDOPathFinder());
    finder->SetGraph(graph.Get());
    double engineCost = 0, plainCost = 0;
    int found = 0;
    double engine = 0, plain = 0;
    jbbench::BestPair(
        smoke ? 1 : 3,
        [&] {
            // Cleared inside the timed function, so a repeated run does not add to the sums of the
            // one before.
            engineCost = 0;
            found = 0;
            for (const auto& q : queries) {
                finder->Init(q.first, q.second);
                // One call has to carry the search to its end, since the path is read right after
                // it.
                finder->RunSearch(-1);
                if (finder->GetPathSize()) {
                    engineCost += finder->GetPathCost();
                    ++found;
                }
            }
        },
        [&] {
            plainCost = 0;
            for (const auto& q : queries) {
                const float c = PlainAStar(cells, size, size, q.first, q.second);
                // Searches without a path return -1 and are left out, as on the engine side, so
                // the two sums stay comparable.
                if (c >= 0) plainCost += c;
            }
        },
        &engine, &plain);

    // The same searches from Lua.
    RUDOLuaState state(L);
    state.Push(static_cast<RUDOLuaObject*>(grid.Get()));
    lua_setglobal(L, "grid");
    std::string list = "queries = {";
    // Scripts count cells from 1: the query (0, 5) is written as {1,6}. The list is built outside
    // the timed part.
    for (const auto& q : queries) list += "{" + std::to_string(q.first + 1) + "," + std::to_string(q.second + 1) + "},";
    list += "}";
    if (luaL_dostring(L, list.c_str()) != 0) return 1;
    // The grid itself goes to setGraph, and one finder serves all the queries. Returning the sum
    // of the path sizes makes the script use its results.
    const char* script =
        "local f = RUDOPathFinder.new() f:setGraph(grid) local n = 0\n"
        "for _, q in ipairs(queries) do f:init(q[1], q[2]) f:findPath() n = n + f:getPathSize() end\n"
        "return n\n";
    double lua = jbbench::BestSeconds(smoke ? 1 : 3, [&] {
        if (luaL_dostring(L, script) != 0) return false;
        // The script leaves its return value on the stack; without the pop each run would leave
        // one more.
        lua_pop(L, 1);
        return true;
    });

    // Plain A* yields shortest routes, so an engine sum above its sum means longer paths, not just
    // slower ones.
    std::printf("grid %d x %d, 30%% walls, %d searches, %d with a path; path length sums: engine %.1f, plain A* %.1f\n",
                size, size, searches, found, engineCost, plainCost);
    Report("engine finder (C++)", searches, engine, "plain C++ A*", plain);
    Report("engine finder (Lua)", searches, lua, "plain C++ A*", plain);
    // Released by hand, because the strong pointers would otherwise let go only at the end of
    // main, after the runtime is closed and the context deleted.
    finder.Release();
    graph.Release();
    grid.Release();
    runtime->Close();
    JBContextMgr::Delete(context);
    return lua < 0 ? 1 : 0;
}
