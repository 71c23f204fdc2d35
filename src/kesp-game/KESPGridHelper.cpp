// The engine side of the grid helper: the span flood fill, replace and the
// bounds pass.
#include "kesp-game/KESPGridHelper.h"

#include <vector>

#include "rudo-grid/RUDOGrid.h"

namespace {

// A run of cells x1 .. x2 of row y still to be scanned, reached from row
// y - dy.
struct FillSpan {
    int32_t x1, x2, y, dy;
};

// The fill's view of the grid: values as signed numbers, -1 outside the
// grid or past the end of a tile array not (yet) resized to the grid.
class FillCells {
public:
    explicit FillCells(RUDOGrid& grid)
        : mTiles(grid.EditTiles()), mCount(grid.GetTileCount()), mWidth(grid.mWidth), mHeight(grid.mHeight) {}

    int32_t Width() const { return mWidth; }
    int32_t Height() const { return mHeight; }
    int32_t At(int32_t x, int32_t y) const {
        const int64_t addr = Addr(x, y);
        return addr < 0 ? -1 : static_cast<int32_t>(mTiles[addr]);
    }
    void Set(int32_t x, int32_t y, uint32_t value) {
        const int64_t addr = Addr(x, y);
        if (addr >= 0) {
            mTiles[addr] = value;
            ++mChanged;
        }
    }
    uint32_t Changed() const { return mChanged; }

private:
    int64_t Addr(int32_t x, int32_t y) const {
        if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return -1;
        const int64_t addr = static_cast<int64_t>(x) + static_cast<int64_t>(mWidth) * y;
        return addr < static_cast<int64_t>(mCount) ? addr : -1;
    }
    uint32_t* mTiles;
    uint32_t mCount;
    int32_t mWidth, mHeight;
    uint32_t mChanged = 0;
};

// Watches the parent row while a run is extended beyond its span: opens a
// leak where the parent cell holds the old value and queues it once it
// ends, so the parent row is scanned there too.
struct FillLeak {
    bool open = false;
    int32_t at = 0;
};

}  // namespace

uint32_t KESPGridHelper::FloodFill(RUDOGrid& grid, int32_t x, int32_t y, uint32_t value) {
    FillCells cells(grid);
    const int32_t w = cells.Width(), h = cells.Height();
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    const int32_t d = cells.At(x, y);
    const int32_t c = static_cast<int32_t>(value);
    if (d < 0 || d == c) return 0;

    // The queue belongs to this call and grows as needed: a fixed ring
    // would drop spans of a large region and end with part of it unfilled.
    std::vector<FillSpan> queue;
    size_t head = 0;
    queue.push_back({x, x, y, -1});
    if (y + 1 < h && cells.At(x, y + 1) == d) queue.push_back({x, x, y + 1, 1});

    while (head < queue.size()) {
        const FillSpan span = queue[head++];
        if (head == queue.size()) {
            queue.clear();
            head = 0;
        }
        const int32_t row = span.y, p = span.y - span.dy;
        bool run = false;
        int32_t o = 0;
        FillLeak leak;
        auto watchParent = [&](int32_t i, int32_t lo, int32_t hi) {
            if (cells.At(i, p) == d) {
                if (!leak.open) leak = {true, i};
            } else if (leak.open) {
                queue.push_back({lo, hi, p, -span.dy});
                leak.open = false;
            }
        };
        // Left of the span.
        if (cells.At(span.x1, row) == d) {
            int32_t i = span.x1 - 1;
            for (; i >= 0 && cells.At(i, row) == d; --i) {
                cells.Set(i, row, value);
                o = i;
                run = true;
                watchParent(i, i, leak.at);
            }
            if (i < 0) i = 0;
            if (leak.open) queue.push_back({i, leak.at, p, -span.dy});
            leak.open = false;
        }
        // The span itself.
        for (int32_t i = span.x1; i <= span.x2; ++i) {
            if (cells.At(i, row) == d) {
                cells.Set(i, row, value);
                if (!run) {
                    o = i;
                    run = true;
                }
            } else if (run) {
                queue.push_back({o, i - 1, row + span.dy, span.dy});
                run = false;
            }
        }
        // Right of the span, while the last run goes on.
        if (run) {
            int32_t i = span.x2 + 1;
            for (; i < w && cells.At(i, row) == d; ++i) {
                cells.Set(i, row, value);
                watchParent(i, leak.at, i - 1);
            }
            queue.push_back({o, i - 1, row + span.dy, span.dy});
            if (leak.open) queue.push_back({leak.at, i - 1, p, -span.dy});
        }
    }
    return cells.Changed();
}

uint32_t KESPGridHelper::Replace(RUDOGrid& grid, uint32_t from, uint32_t to) {
    uint32_t* tiles = grid.EditTiles();
    uint32_t changed = 0;
    for (uint32_t i = 0, n = grid.GetTileCount(); i < n; ++i) {
        if (tiles[i] == from) {
            tiles[i] = to;
            ++changed;
        }
    }
    return changed;
}

KESPGridHelper::CellBounds KESPGridHelper::ComputeBounds(const RUDOGrid& grid) {
    CellBounds b;
    b.x0 = grid.mWidth;
    b.y0 = grid.mHeight;
    const uint32_t* tiles = grid.GetTiles();
    const uint64_t count = grid.GetTileCount();
    for (int32_t y = 0; y < grid.mHeight; ++y) {
        for (int32_t x = 0; x < grid.mWidth; ++x) {
            const uint64_t addr = static_cast<uint64_t>(x) + static_cast<uint64_t>(grid.mWidth) * y;
            if (addr >= count || (tiles[addr] & RUDOGrid::TILE_INDEX_MASK) == 0) continue;
            if (x < b.x0) b.x0 = x;
            if (y < b.y0) b.y0 = y;
            if (x > b.x1) b.x1 = x;
            if (y > b.y1) b.y1 = y;
        }
    }
    if (b.Empty()) b = CellBounds();
    return b;
}
