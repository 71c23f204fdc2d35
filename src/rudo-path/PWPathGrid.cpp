// Path grid: tile changes with their incremental section updates (splits,
// merges, floods), reachability over sections, line of sight, and the
// 2 x 2 agent's path graph over the code grid.
#include "rudo-path/PWPathGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "jb-core/JBStrongPtr.h"
#include "rudo-path/RUDOPathFinder.h"

// Keeps two grids in step, tile codes and section ids, where a section is a region of one code
// joined through cell sides and touching sections are linked as neighbours. SetTile repairs the
// sections around a changed cell at once, so reachability can search section links instead of
// cells. Sight lines look up sections too, while ExpandNode feeds the path finder from the codes.
// Code 0 and section 0 stand for walls. Init comes first, and tile types are registered before the
// tiles that use them, because a new section copies its flags.
bool PWPathSectionById::operator()(const PWPathSection* a, const PWPathSection* b) const { return a->id < b->id; }

PWPathGrid::PWPathGrid() {
    JB_RTTI_INIT(RUDOPathGraph);
    mSections.assign(size_t(INITIAL_SECTIONS), nullptr);
    // Slot 0 is taken from the start, so the search for a free id cannot hand out 0, the wall's
    // id.
    mSections[0] = &mNullSection;
    mLinkMarks.assign(size_t(INITIAL_SECTIONS), 0);
}

// The two grids are made on first use, not by the constructor: the class
// registration's own temporary instance then leaves no grids behind.
void PWPathGrid::AffirmGrids() {
    if (mCodeGrid.Get()) return;
    JBStrongPtr<RUDOGrid> sections(new RUDOGrid()), codes(new RUDOGrid());
    mSectionGrid.Set(this, sections.Get());
    mCodeGrid.Set(this, codes.Get());
}

uint32_t PWPathGrid::GetCode(int32_t x, int32_t y) const {
    const RUDOGrid* g = mCodeGrid.Get();
    return g ? g->GetTile(x, y) : 0u;
}

int32_t PWPathGrid::GetSectionId(int32_t x, int32_t y) const {
    const RUDOGrid* g = mSectionGrid.Get();
    return g ? int32_t(g->GetTile(x, y)) : 0;
}

PWPathGrid::~PWPathGrid() { FreeAllSections(); }

void PWPathGrid::FreeAllSections() {
    // Slot 0 points at a member, which must not be deleted. Links between the others need no
    // undoing, as they go together.
    for (size_t i = 1; i < mSections.size(); ++i) {
        delete mSections[i];
        mSections[i] = nullptr;
    }
    mNullSection.neighbours.clear();
    mCursor = 1;
}

bool PWPathGrid::Init(uint32_t width, uint32_t height, float cellWidth, float cellHeight) {
    if (!RUDOGridSpace::IsAcceptableSize(width, height)) return false;
    AffirmGrids();
    mWidth = int32_t(width);
    mHeight = int32_t(height);
    mCellWidth = cellWidth;
    mCellHeight = cellHeight;
    for (RUDOGrid* g : {mSectionGrid.Get(), mCodeGrid.Get()}) {
        const uint32_t shape = g->mShape;
        g->Init(mWidth, mHeight, cellWidth, cellHeight);
        g->mShape = shape;
        g->OnResize();
    }
    FreeAllSections();
    return true;
}

// Sections that exist already keep the flags they copied when made.
void PWPathGrid::RegisterTileType(uint32_t code, uint32_t pass, uint32_t team) { mTileTypes[code] = TileType{pass, team}; }

PWPathSection* PWPathGrid::GetSection(int32_t id) const {
    return id >= 0 && size_t(id) < mSections.size() ? mSections[size_t(id)] : nullptr;
}

// The section of a cell; cells outside the grid, and ids without a
// section, read as the null section.
PWPathSection* PWPathGrid::SectionAt(int32_t x, int32_t y) const {
    PWPathSection* s = GetSection(GetSectionId(x, y));
    return s ? s : const_cast<PWPathSection*>(&mNullSection);
}

uint32_t PWPathGrid::GetSectionCount() const {
    uint32_t n = 0;
    for (size_t i = 1; i < mSections.size(); ++i) n += mSections[i] != nullptr;
    return n;
}

PWPathSection* PWPathGrid::NewSection(uint32_t code) {
    if (code == 0) return &mNullSection;
    PWPathSection* s = new PWPathSection();
    s->code = code;
    auto type = mTileTypes.find(code);
    s->passFlags = type != mTileTypes.end() ? type->second.pass : 0u;
    s->teamFlags = type != mTileTypes.end() ? type->second.team : 0xFFFFu;
    // Ids are handed out in rotation from the cursor; a full table grows.
    const int32_t capacity = int32_t(mSections.size());
    int32_t id = -1;
    // With capacity 8 and the cursor at 5 the probes run 5, 6, 7, 0, 1 and on, so a freed id
    // behind the cursor waits until the free slots ahead are used.
    for (int32_t k = 0; k < capacity; ++k) {
        const int32_t i = (mCursor + k) % capacity;
        if (!mSections[size_t(i)]) {
            id = i;
            break;
        }
    }
    // A full table of 8 gives out id 8, grows to 16 and moves the cursor to 9. The link marks are
    // indexed by id and have to grow with it.
    if (id < 0) {
        id = capacity;
        mSections.resize(size_t(capacity) * 2, nullptr);
        mLinkMarks.resize(mSections.size(), 0);
    }
    s->id = id;
    mSections[size_t(id)] = s;
    mCursor = int32_t((id + 1) % int32_t(mSections.size()));
    return s;
}

void PWPathGrid::FreeSection(PWPathSection* s) {
    if (!s || s == &mNullSection || GetSection(s->id) != s) return;
    // Neighbours hold plain pointers, so they drop this section before it is deleted. Cells still
    // carrying its id are left for the caller to repaint.
    for (PWPathSection* n : s->neighbours) n->neighbours.erase(s);
    mSections[size_t(s->id)] = nullptr;
    delete s;
}

// Links go both ways, which lets IsReachable search backwards from the target.
void PWPathGrid::Link(PWPathSection* a, PWPathSection* b) {
    if (a == &mNullSection || b == &mNullSection || a == b) return;
    a->neighbours.insert(b);
    b->neighbours.insert(a);
}

// Gives section n the cells that share the start cell's id and are joined to it by sides, and
// links n to the sections met along the edge. Walls stop the fill. A start cell that already has
// n's id would look painted, so that case returns early.
void PWPathGrid::FloodSection(int32_t sx, int32_t sy, PWPathSection* n) {
    AffirmGrids();
    RUDOGrid& sections = *mSectionGrid.Get();
    const uint32_t c = sections.GetTile(sx, sy);
    if (c == uint32_t(n->id) || c == 0) return;
    ++mFillGeneration;
    const uint32_t nid = uint32_t(n->id);
    mFloodQueue.clear();
    // A cell is repainted when queued, not when taken out, so it enters the list once.
    sections.SetTile(sx, sy, nid);
    mFloodQueue.push_back(sx);
    mFloodQueue.push_back(sy);
    const int32_t dx[4] = {0, 1, 0, -1}, dy[4] = {1, 0, -1, 0};
    while (!mFloodQueue.empty()) {
        const int32_t y = mFloodQueue.back();
        mFloodQueue.pop_back();
        const int32_t x = mFloodQueue.back();
        mFloodQueue.pop_back();
        for (int k = 0; k < 4; ++k) {
            const int32_t ax = x + dx[k], ay = y + dy[k];
            if (ax < 0 || ay < 0 || ax >= mWidth || ay >= mHeight) continue;
            const uint32_t id = sections.GetTile(ax, ay);
            if (id == c) {
                sections.SetTile(ax, ay, nid);
                mFloodQueue.push_back(ax);
                mFloodQueue.push_back(ay);
            } else if (id != 0 && id != nid) {
                PWPathSection* other = GetSection(int32_t(id));
                // A mark from this fill means the pair is linked already; raising the generation
                // voids older marks without clearing the table.
                if (other && mLinkMarks[id] < mFillGeneration) {
                    mLinkMarks[id] = mFillGeneration;
                    Link(other, n);
                }
            }
        }
    }
}

// Changes one cell and repairs the sections locally: read the ring, pick the cell's section, write
// both grids, link, then apply splits before merges. Returns the cell's section id, 0 for a wall
// or a cell outside the grid.
int32_t PWPathGrid::SetTile(int32_t x, int32_t y, uint32_t b) {
    AffirmGrids();
    RUDOGrid& codes = *mCodeGrid.Get();
    RUDOGrid& sections = *mSectionGrid.Get();
    if (!codes.IsValidCoord(RUDOGridCoord(x, y)) || x >= mWidth || y >= mHeight) return 0;
    PWPathSection* old = SectionAt(x, y);
    const uint32_t c = codes.GetTile(x, y);
    if (b == c) return old->id;
    // The ring around the cell: D, R, U, L and the corners DR, UR, UL, DL.
    enum { D, R, U, L, DR, UR, UL, DL };
    const int32_t rx[8] = {x, x + 1, x, x - 1, x + 1, x + 1, x - 1, x - 1};
    const int32_t ry[8] = {y + 1, y, y - 1, y, y + 1, y - 1, y - 1, y + 1};
    PWPathSection* sec[8];
    uint32_t code[8];
    for (int i = 0; i < 8; ++i) {
        sec[i] = SectionAt(rx[i], ry[i]);
        code[i] = codes.GetTile(rx[i], ry[i]);
    }
    const uint32_t t = code[D], u = code[R], v = code[U], o = code[L];
    PWPathSection* s = nullptr;
    if (b == 0) {
        s = &mNullSection;
    } else {
        // A side neighbour with the same code lends its section, the first of D, R, U, L winning;
        // other sections of that code are merged into it below.
        for (int i = D; i <= L && !s; ++i)
            if (code[i] == b) s = sec[i];
        if (!s) s = NewSection(b);
    }
    sections.SetTile(x, y, uint32_t(s->id));
    codes.SetTile(x, y, b);
    // With no side neighbour of the old code, the old section was this cell alone.
    if (c != 0 && t != c && u != c && v != c && o != c) FreeSection(old);
    if (b != 0)
        for (int i = D; i <= L; ++i)
            if (code[i] != 0 && code[i] != b) Link(s, sec[i]);
    // Corner values: how many of a corner's two orthogonal neighbours are of
    // another section than the corner cell; 10 when any of the three is a wall.
    auto corner = [&](int a, int b2, int k) {
        // 0 means the corner joins both neighbours, so they stay connected around it; 2 or 10
        // gives no way round.
        if (code[a] == 0 || code[b2] == 0 || code[k] == 0) return 10;
        return int(sec[a] != sec[k]) + int(sec[b2] != sec[k]);
    };
    const int kDR = corner(D, R, DR), kUR = corner(R, U, UR), kUL = corner(U, L, UL), kDL = corner(L, D, DL);
    enum Action { NONE, MERGE, SPLIT };
    Action action[4] = {NONE, NONE, NONE, NONE};
    for (int i = D; i <= L; ++i) {
        if (code[i] == 0) continue;
        if (code[i] == b) {
            if (sec[i] != s) action[i] = MERGE;
            continue;
        }
        if (code[i] != c) continue;
        bool split = false;
        switch (i) {
            case D:
                // A split needs both ways around the changed cell broken: here the short one
                // through DR and the long one through the other three corners. In a one-cell-wide
                // corridor, walling the middle gives R and L 10 + 10 on both ways, so both are
                // flagged. The test sees the ring alone and may flag sides still joined further
                // off; the first flood then repaints them together and the later ones are skipped.
                split = (u != 0 && kDR > 1 && kDL + kUL + kUR > 1) || (v != 0 && kUR + kDR > 1 && kDL + kUL > 1) ||
                        (o != 0 && kDL > 1 && kUL + kUR + kDR > 1);
                break;
            case R:
                split = (v != 0 && kUR > 1 && kDL + kUL + kDR > 1) || (o != 0 && kUL + kUR > 1 && kDL + kDR > 1) ||
                        (t != 0 && kDR > 1 && kDL + kUL + kUR > 1);
                break;
            case U:
                split = (o != 0 && kUL > 1 && kDL + kUR + kDR > 1) || (t != 0 && kDL + kUL > 1 && kUR + kDR > 1) ||
                        (u != 0 && kUR > 1 && kDL + kUL + kDR > 1);
                break;
            default:
                split = (t != 0 && kDL > 1 && kUL + kUR + kDR > 1) || (u != 0 && kDL + kDR > 1 && kUL + kUR > 1) ||
                        (v != 0 && kUL > 1 && kDL + kUR + kDR > 1);
                break;
        }
        if (split) action[i] = SPLIT;
    }
    // The ids as read before any change, for R, U and L.
    int32_t remembered[4];
    // From here on ids are used, since sections that sec points to may be deleted below.
    for (int i = D; i <= L; ++i) remembered[i] = sec[i]->id;
    bool freed = false;
    for (int i = D; i <= L; ++i) {
        if (action[i] != SPLIT) continue;
        // A changed id means an earlier flood has already reached this side.
        if (i != D && GetSectionId(rx[i], ry[i]) != remembered[i]) continue;
        // The flagged sides shared one old section, so it is freed once. In the corridor, R gets a
        // new section and L, still carrying the old id, gets another.
        if (!freed) {
            FreeSection(GetSection(remembered[i]));
            freed = true;
        }
        FloodSection(rx[i], ry[i], NewSection(code[i]));
    }
    // D is left out because a match there is where s was taken from. Filling the gap between equal
    // codes at L and R takes R's section as s, frees L's and repaints its cells; the flood also
    // links s to the neighbours the freed section touched.
    for (int i = R; i <= L; ++i) {
        if (action[i] != MERGE || GetSectionId(rx[i], ry[i]) != remembered[i]) continue;
        FreeSection(GetSection(remembered[i]));
        FloodSection(rx[i], ry[i], s);
    }
    return s->id;
}

bool PWPathGrid::IsBlocked(int32_t x, int32_t y, uint32_t pass, uint32_t team) const {
    const int32_t id = GetSectionId(x, y);
    if (id == 0) return true;
    PWPathSection* s = GetSection(id);
    return !s || !s->Passes(pass, team);
}

// Depth-first search over section links. With adjacent set, the flags of a target reached through
// a link are not checked, as stopping beside it is enough.
bool PWPathGrid::CanReach(PWPathSection* from, PWPathSection* to, uint32_t pass, uint32_t team, bool adjacent) {
    ++mSearchGeneration;
    if (!from->Passes(pass, team)) return false;
    if (from == to) return true;
    mStack.clear();
    mStack.push_back(from);
    while (!mStack.empty()) {
        PWPathSection* s = mStack.back();
        mStack.pop_back();
        for (PWPathSection* n : s->neighbours) {
            if (n == to) return adjacent || to->Passes(pass, team);
            // Impassable sections are marked too, so that IsReachable can skip them on its next
            // try.
            if (n->visitMark != mSearchGeneration) {
                n->visitMark = mSearchGeneration;
                if (n->Passes(pass, team)) mStack.push_back(n);
            }
        }
    }
    return false;
}

bool PWPathGrid::IsReachable(int32_t ax, int32_t ay, int32_t bx, int32_t by, uint32_t pass, uint32_t team,
                             bool adjacent) {
    PWPathSection* sa = GetSection(GetSectionId(ax, ay));
    PWPathSection* sb = GetSection(GetSectionId(bx, by));
    if (!sa || !sb) return false;
    if (!adjacent || (sb->code != 0 && sb->Passes(pass, team))) {
        if (sa->code == 0 || sb->code == 0) return false;
        return CanReach(sa, sb, pass, team, adjacent);
    }
    // The target cannot be entered here, and a wall has no links to follow, so the search starts
    // from its side neighbours and runs back to the start.
    ++mSearchGeneration;
    const int32_t nx[4] = {bx, bx + 1, bx, bx - 1}, ny[4] = {by + 1, by, by - 1, by};
    bool first = true;
    for (int i = 0; i < 4; ++i) {
        PWPathSection* n = SectionAt(nx[i], ny[i]);
        if (n->code == 0) continue;
        // The search before this one failed and marked what it touched, so starting from a marked
        // section would fail as well.
        if (!first && n->visitMark == mSearchGeneration) continue;
        first = false;
        if (CanReach(n, sa, pass, team, adjacent)) return true;
    }
    return false;
}

// Walks one cell per step along the longer axis and rounds the other. From (0,0) to (4,2) it tests
// (1,1), (2,1), (3,2) and (4,2). The start cell is not tested; the end cell is.
bool PWPathGrid::IsSeeable(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t pass, uint32_t team) const {
    if (x1 == x2 && y1 == y2) return true;
    const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
    const bool alongColumns = dx * dx > dy * dy;
    // Walk the major axis a; b is the minor one. cell(a, b) maps back to (column, row).
    const int32_t a1 = alongColumns ? x1 : y1, a2 = alongColumns ? x2 : y2, b1 = alongColumns ? y1 : x1;
    const float slope = alongColumns ? float(dy) / float(dx) : float(dx) / float(dy);
    const int32_t step = (alongColumns ? dx : dy) > 0 ? 1 : -1;
    auto blocked = [&](int32_t a, int32_t b) {
        return alongColumns ? IsBlocked(a, b, pass, team) : IsBlocked(b, a, pass, team);
    };
    int32_t pa = a1, pb = b1;
    for (int32_t a = a1 + step;; a += step) {
        const float bAt = float(int64_t(a) - a1) * slope + 0.5f + float(b1);
        // Beyond the int range (a line from a cell far off the grid) the
        // cell is off the grid, so blocked.
        if (!(bAt >= -2147483648.0f && bAt < 2147483648.0f)) return false;
        const int32_t b = int32_t(bAt);
        // A line that changes row (column) may pass a corner when one of the
        // two cells beside it is open.
        if (b != pb && blocked(pa, b) && blocked(a, pb)) return false;
        if (blocked(a, b)) return false;
        if (a == a2) return true;
        pa = a;
        pb = b;
    }
}

std::vector<int32_t> PWPathGrid::GetSeeableCells(int32_t x0, int32_t y0, int32_t radius, uint32_t pass,
                                                 uint32_t team) const {
    std::vector<int32_t> out;
    const int64_t h = radius;
    // 64-bit bounds keep a large radius from overflowing. The box is cut to the grid and the
    // circle test trims its corners; a negative radius leaves it empty. Results are 0-based,
    // column + row * width.
    const int64_t i0 = std::max<int64_t>(0, int64_t(x0) - h), i1 = std::min<int64_t>(int64_t(x0) + h, mWidth - 1);
    const int64_t j0 = std::max<int64_t>(0, int64_t(y0) - h), j1 = std::min<int64_t>(int64_t(y0) + h, mHeight - 1);
    for (int64_t i = i0; i <= i1; ++i)
        for (int64_t j = j0; j <= j1; ++j) {
            const int64_t di = i - x0, dj = j - y0;
            if (di * di + dj * dj <= h * h && IsSeeable(x0, y0, int32_t(i), int32_t(j), pass, team))
                out.push_back(int32_t(i + j * mWidth));
        }
    return out;
}

void PWPathGrid::TryNeighbour(RUDOPathFinder& finder, uint32_t from, int32_t x, int32_t y, float length) {
    RUDOGrid& codes = *mCodeGrid.Get();
    // The clearance of a 2 x 2 agent whose lowest-numbered cell is (x, y).
    const int32_t cx[4] = {x, x + 1, x, x + 1}, cy[4] = {y, y, y + 1, y + 1};
    for (int i = 0; i < 4; ++i) {
        if (!codes.IsValidCoord(RUDOGridCoord(cx[i], cy[i]))) return;
        if (!finder.IsTerrainAllowed(int32_t(codes.GetTile(cx[i], cy[i])))) return;
    }
    const int32_t n = codes.GetCellAddr(x, y);
    if (finder.WasReached(n)) return;
    const uint32_t here = codes.GetTile(x, y);
    // Terrain cost depends on the code left and the code entered. The estimate adds column and row
    // distances, as steps run along the axes: 3 columns and 2 rows of size 10 give 50 times the H
    // weight.
    const float cost = (finder.TerrainStepCost(length, int32_t(from), int32_t(here)) + length) * finder.GetGWeight();
    const RUDOGridCoord target = codes.CellAddrToCoord(finder.GetTargetNode());
    const float estimate = (std::fabs(float(int64_t(target.x) - x) * codes.mCellWidth) +
                            std::fabs(float(int64_t(target.y) - y) * codes.mCellHeight)) *
                           finder.GetHWeight();
    finder.AddCandidate(n, cost, estimate);
}

void PWPathGrid::ExpandNode(RUDOPathFinder& finder, int32_t node) {
    if (!HasNode(node)) return;
    RUDOGrid& codes = *mCodeGrid.Get();
    if (codes.mShape != RUDOGridSpace::RECT_SHAPE || codes.mWidth <= 0 || codes.mHeight <= 0) return;
    const RUDOGridCoord c = codes.CellAddrToCoord(node);
    const uint32_t from = codes.GetTile(c.x, c.y);
    const float w = codes.mCellWidth, h = codes.mCellHeight;
    TryNeighbour(finder, from, c.x - 1, c.y, w);
    TryNeighbour(finder, from, c.x + 1, c.y, w);
    TryNeighbour(finder, from, c.x, c.y + 1, h);
    TryNeighbour(finder, from, c.x, c.y - 1, h);
}
