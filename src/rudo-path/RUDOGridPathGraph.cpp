// Grid path graph: neighbours and step lengths by shape, the neighbour test
// and the three distance estimates.
#include "rudo-path/RUDOGridPathGraph.h"

#include <cmath>
#include <cstdlib>

#include "rudo-path/RUDOPathFinder.h"

// Offers one neighbour to the finder, or nothing if it is outside the grid, refused by the terrain
// test or already reached. ExpandNode passes x and y unchecked, such as -1 at the left edge, so
// the bounds test has to come before GetTile.
void RUDOGridPathGraph::TryNeighbour(RUDOPathFinder& finder, const Steps& steps, uint32_t from, int32_t x, int32_t y,
                                     float length) {
    RUDOGrid& grid = *mGrid.Get();
    const RUDOGridCoord c(x, y);
    if (!grid.IsValidCoord(c)) return;
    const uint32_t t = grid.GetTile(x, y);
    if (!finder.IsTerrainAllowed(static_cast<int32_t>(t))) return;
    const int32_t n = grid.GetCellAddrForCoord(c);
    // AddCandidate marks a cell when it is offered, not when it is taken, so a cell gets one state
    // per search and keeps the parent and cost it was first given.
    if (finder.WasReached(n)) return;
    // gWeight scales the terrain cost and the length together; with no terrain deck the terrain
    // part is 0, so a 16 unit step at weight 1 costs 16.
    const float cost = (finder.TerrainStepCost(length, static_cast<int32_t>(from), static_cast<int32_t>(t)) + length) *
                       steps.gWeight;
    const float estimate =
        EstimateDistance(steps, c, grid.CellAddrToCoord(finder.GetTargetNode())) * steps.hWeight;
    finder.AddCandidate(n, cost, estimate);
}

float RUDOGridPathGraph::EstimateDistance(const Steps& steps, RUDOGridCoord from, RUDOGridCoord to) const {
    // Widened to 64 bits before subtracting, so coordinates far apart cannot overflow int32.
    const float dx = float(std::llabs(int64_t(to.x) - from.x)), dy = float(std::llabs(int64_t(to.y) - from.y));
    switch (steps.heuristic) {
        // Measured between cell centres, so the stagger or slant of the shape counts; the other
        // two estimates work from column and row differences and the step lengths alone.
        case EUCLIDEAN_DISTANCE: {
            const RUDOGrid& grid = *mGrid.Get();
            const JBMetaVec2D<float> a = grid.GetCellPoint(from, RUDOGridSpace::TILE_CENTER);
            const JBMetaVec2D<float> b = grid.GetCellPoint(to, RUDOGridSpace::TILE_CENTER);
            const float ex = b.x - a.x, ey = b.y - a.y;
            return std::sqrt(ex * ex + ey * ey);
        }
        case MANHATTAN_DISTANCE: return std::fabs(dx * steps.horizontal) + std::fabs(dy * steps.vertical);
        // Takes the shorter difference in diagonal steps and the rest straight. With 16 x 16
        // rectangular cells, dx 3 and dy 5 give 3 x 22.63 + 2 x 16, about 99.9.
        case DIAGONAL_DISTANCE:
            if (dy > dx) return std::fabs(dx * steps.diagonal) + std::fabs((dy - dx) * steps.vertical);
            return std::fabs(dy * steps.diagonal) + std::fabs((dx - dy) * steps.horizontal);
        // An unknown heuristic estimates 0, which leaves the search ordered by cost alone.
        default: return 0;
    }
}

// Reads weights, heuristic and flags from the finder, then tries the neighbours of the grid's
// shape. The order of the calls matters: new candidates go to the front of the open list, so among
// neighbours with equal f the one tried last is taken first.
void RUDOGridPathGraph::ExpandNode(RUDOPathFinder& finder, int32_t node) {
    RUDOGrid* grid = mGrid.Get();
    if (!grid || !HasNode(node)) return;
    Steps st;
    st.gWeight = finder.GetGWeight();
    st.hWeight = finder.GetHWeight();
    st.heuristic = finder.GetHeuristic();
    const bool diagonals = (finder.GetFlags() & NO_DIAGONALS) == 0;
    const RUDOGridCoord c = grid->CellAddrToCoord(node);
    // Row parity, used by the staggered shapes: from (3, 4) the adjoining rows are entered at
    // columns 2 and 3, from (3, 5) at columns 3 and 4.
    const int32_t x = c.x, y = c.y, s = y & 1;
    const uint32_t from = grid->GetTile(x, y);
    const float w = grid->mCellWidth, h = grid->mCellHeight;
    switch (grid->mShape) {
        case RUDOGridSpace::RECT_SHAPE:
            st.horizontal = w;
            st.vertical = h;
            st.diagonal = std::sqrt(w * w + h * h);
            TryNeighbour(finder, st, from, x - 1, y, w);
            TryNeighbour(finder, st, from, x + 1, y, w);
            TryNeighbour(finder, st, from, x, y + 1, h);
            TryNeighbour(finder, st, from, x, y - 1, h);
            if (diagonals) {
                TryNeighbour(finder, st, from, x - 1, y - 1, st.diagonal);
                TryNeighbour(finder, st, from, x - 1, y + 1, st.diagonal);
                TryNeighbour(finder, st, from, x + 1, y - 1, st.diagonal);
                TryNeighbour(finder, st, from, x + 1, y + 1, st.diagonal);
            }
            break;
        // Here the steps to (x - 1, y - 1) and (x + 1, y + 1) count as sides and stay under
        // NO_DIAGONALS, while the steps straight up and down a column are dropped.
        case RUDOGridSpace::OBLIQUE_SHAPE:
            st.horizontal = w;
            st.vertical = h;
            st.diagonal = std::sqrt(w * w + h * h);
            st.extra = std::sqrt(0.4f * w * w + h * h);
            TryNeighbour(finder, st, from, x - 1, y, w);
            TryNeighbour(finder, st, from, x + 1, y, w);
            TryNeighbour(finder, st, from, x - 1, y - 1, st.diagonal);
            TryNeighbour(finder, st, from, x + 1, y + 1, st.diagonal);
            if (diagonals) {
                TryNeighbour(finder, st, from, x, y - 1, h);
                TryNeighbour(finder, st, from, x, y + 1, h);
                TryNeighbour(finder, st, from, x - 2, y - 1, st.extra);
                TryNeighbour(finder, st, from, x + 2, y + 1, st.extra);
            }
            break;
        case RUDOGridSpace::DIAMOND_SHAPE:
        case RUDOGridSpace::HEX_SHAPE: {
            st.horizontal = w;
            // Rows two apart have the same stagger, so a vertical step crosses two rows and keeps
            // its column. The diagonal is half that of a w by 2h box: w 6 and h 4 give 5.
            st.vertical = 2 * h;
            st.diagonal = 0.5f * std::sqrt((2 * h) * (2 * h) + w * w);
            const bool hex = grid->mShape == RUDOGridSpace::HEX_SHAPE;
            if (hex) {
                TryNeighbour(finder, st, from, x, y - 2, 2 * h);
                TryNeighbour(finder, st, from, x, y + 2, 2 * h);
            }
            TryNeighbour(finder, st, from, x + s - 1, y - 1, st.diagonal);
            TryNeighbour(finder, st, from, x + s, y - 1, st.diagonal);
            TryNeighbour(finder, st, from, x + s - 1, y + 1, st.diagonal);
            TryNeighbour(finder, st, from, x + s, y + 1, st.diagonal);
            // Hex cells have the same six neighbours whatever the flag; diamonds have four, and
            // these four more when diagonals are allowed.
            if (!hex && diagonals) {
                TryNeighbour(finder, st, from, x - 1, y, w);
                TryNeighbour(finder, st, from, x + 1, y, w);
                TryNeighbour(finder, st, from, x, y - 2, 2 * h);
                TryNeighbour(finder, st, from, x, y + 2, 2 * h);
            }
            break;
        }
        default: break;
    }
}
