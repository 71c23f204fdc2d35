// A tile grid as a path graph: every cell is a node (its cell address), a
// cell is passable when the finder's terrain test accepts its tile value,
// and each grid shape has its own neighbours and step lengths. Grids never
// wrap here, whatever their repeat flags.
#pragma once

#include "rudo-grid/RUDOGrid.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-path/RUDOPathGraph.h"

class RUDOGridPathGraph : public virtual RUDOPathGraph {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOGridPathGraph)
    RUDOGridPathGraph() { JB_RTTI_INIT(RUDOPathGraph); }

    enum : uint32_t { EUCLIDEAN_DISTANCE = 0, MANHATTAN_DISTANCE = 1, DIAGONAL_DISTANCE = 2 };
    enum : uint32_t { NO_DIAGONALS = 1 };

    struct Steps {
        float horizontal = 0, vertical = 0, diagonal = 0, extra = 0;
        float gWeight = 1, hWeight = 1;
        uint32_t heuristic = 0;
    };

    void SetGrid(RUDOGrid* grid) { mGrid.Set(this, grid); }
    RUDOGrid* GetGrid() const { return mGrid.Get(); }

    void ExpandNode(RUDOPathFinder& finder, int32_t node) override;
    bool HasNode(int32_t node) const override {
        const RUDOGrid* grid = mGrid.Get();
        return grid && node >= 0 && node < grid->GetTotalCells();
    }
    // The unweighted estimate from a cell to the target cell.
    float EstimateDistance(const Steps& steps, RUDOGridCoord from, RUDOGridCoord to) const;

private:
    void TryNeighbour(RUDOPathFinder& finder, const Steps& steps, uint32_t from, int32_t x, int32_t y, float length);
    RUDOLuaSharedPtr<RUDOGrid> mGrid;
};
