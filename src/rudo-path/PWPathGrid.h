// The game's movement and sight map: a code grid (tile type per cell, 0 =
// wall) and a section grid (section id per cell). A section is a
// 4-connected region of one non-zero code; touching sections are linked,
// and each copies the pass and team flags of its tile type. Reachability
// searches sections, not cells; sight steps along the line between cells.
// Sections are updated incrementally, one tile change at a time.
//
// As a path graph it yields paths for an agent covering 2 x 2 cells, over
// the code grid.
//
// Unlike a fixed table, the section table grows when every id is taken,
// and the flood fill's queue grows as it needs: a tile change always
// relabels its whole region.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "rudo-grid/RUDOGrid.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-path/RUDOPathGraph.h"

struct PWPathSection;

// Sections are ordered by id in their neighbour sets, so searches visit them
// in the same order on every run.
struct PWPathSectionById {
    bool operator()(const PWPathSection* a, const PWPathSection* b) const;
};

struct PWPathSection {
    int32_t id = 0;
    uint32_t code = 0;
    uint32_t passFlags = 0;
    uint32_t teamFlags = 0;
    uint32_t visitMark = 0;
    std::set<PWPathSection*, PWPathSectionById> neighbours;

    bool Passes(uint32_t pass, uint32_t team) const { return (pass & passFlags) != 0 && (team & teamFlags) != 0; }
};

class PWPathGrid : public virtual RUDOPathGraph {
public:
    RUDO_LUA_FACTORY_CLASS(PWPathGrid)
    PWPathGrid();
    ~PWPathGrid() override;

    static constexpr int32_t INITIAL_SECTIONS = 4096;

    // Sizes both grids (cells of 0, sections of 0) and frees every section
    // but the null one. False (nothing changed) for a size no grid may have.
    bool Init(uint32_t width, uint32_t height, float cellWidth, float cellHeight);
    void RegisterTileType(uint32_t code, uint32_t pass, uint32_t team);
    // 0-based; answers the cell's section id afterwards (0 outside the grid,
    // where nothing changes).
    int32_t SetTile(int32_t x, int32_t y, uint32_t code);
    uint32_t GetCode(int32_t x, int32_t y) const;
    int32_t GetSectionId(int32_t x, int32_t y) const;
    PWPathSection* GetSection(int32_t id) const;
    bool IsBlocked(int32_t x, int32_t y, uint32_t pass, uint32_t team) const;
    bool IsReachable(int32_t ax, int32_t ay, int32_t bx, int32_t by, uint32_t pass, uint32_t team, bool adjacent);
    bool IsSeeable(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t pass, uint32_t team) const;
    // Cell indices (0-based) seen from (x0, y0) within the radius, column by column.
    std::vector<int32_t> GetSeeableCells(int32_t x0, int32_t y0, int32_t radius, uint32_t pass, uint32_t team) const;
    uint32_t GetSectionCount() const;

    void ExpandNode(RUDOPathFinder& finder, int32_t node) override;
    bool HasNode(int32_t node) const override {
        const RUDOGrid* codes = mCodeGrid.Get();
        return codes && node >= 0 && node < codes->GetTotalCells();
    }

    RUDOGrid* GetCodeGrid() {
        AffirmGrids();
        return mCodeGrid.Get();
    }
    RUDOGrid* GetSectionGrid() {
        AffirmGrids();
        return mSectionGrid.Get();
    }
    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }

    uint32_t mDefaultPass = 0xFFFFFFFFu;
    uint32_t mDefaultTeam = 0xFFFFFFFFu;

private:
    struct TileType {
        uint32_t pass, team;
    };
    void AffirmGrids();
    PWPathSection* SectionAt(int32_t x, int32_t y) const;
    PWPathSection* NewSection(uint32_t code);
    void FreeSection(PWPathSection* s);
    void Link(PWPathSection* a, PWPathSection* b);
    void FloodSection(int32_t x, int32_t y, PWPathSection* n);
    bool CanReach(PWPathSection* from, PWPathSection* to, uint32_t pass, uint32_t team, bool adjacent);
    void FreeAllSections();
    void TryNeighbour(RUDOPathFinder& finder, uint32_t from, int32_t x, int32_t y, float length);

    float mCellWidth = 0, mCellHeight = 0;
    int32_t mWidth = 0, mHeight = 0;
    uint32_t mFillGeneration = 0;
    uint32_t mSearchGeneration = 1;
    PWPathSection mNullSection;
    std::vector<PWPathSection*> mSections;  // by id; null when free
    int32_t mCursor = 1;
    std::vector<uint32_t> mLinkMarks;
    RUDOLuaSharedPtr<RUDOGrid> mSectionGrid;
    RUDOLuaSharedPtr<RUDOGrid> mCodeGrid;
    std::map<uint32_t, TileType> mTileTypes;
    std::vector<PWPathSection*> mStack;
    std::vector<int32_t> mFloodQueue;
};
