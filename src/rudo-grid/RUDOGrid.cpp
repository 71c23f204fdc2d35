// Tile grid: cell access, fill, resize, and the raw streamed form.
#include "rudo-grid/RUDOGrid.h"

#include <cstring>

#include "jb-stream/JBStream.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "tile bytes are stored in memory order, little-endian");

// The range check on x and y alone is not enough: the size fields can change without the array
// following, so the address is also held against the real tile count. `addr` is left unset when
// the coordinate is outside, so use it only after true.
bool RUDOGrid::TileIndexOK(int32_t x, int32_t y, uint64_t& addr) const {
    if (!IsValidCoord(RUDOGridCoord(x, y))) return false;
    addr = uint64_t(x) + uint64_t(mWidth) * uint64_t(y);
    return addr < mTiles.Size();
}

uint32_t RUDOGrid::GetTile(int32_t x, int32_t y) const {
    uint64_t addr;
    return TileIndexOK(x, y, addr) ? mTiles[addr] : 0u;
}

void RUDOGrid::SetTile(int32_t x, int32_t y, uint32_t value) {
    uint64_t addr;
    if (TileIndexOK(x, y, addr)) mTiles[addr] = value;
}

uint32_t RUDOGrid::GetTileAtAddr(uint32_t addr) const {
    // The empty case must be caught first, as a modulo by 0 is undefined. With 10 tiles, address
    // 23 reads tile 3.
    return mTiles.Size() == 0 ? 0u : mTiles[addr % mTiles.Size()];
}

void RUDOGrid::Fill(uint32_t value) {
    for (uint64_t i = 0; i < mTiles.Size(); ++i) mTiles[i] = value;
}

void RUDOGrid::CopyForDrawing(const RUDOGrid& grid) {
    mXOff = grid.mXOff;
    mYOff = grid.mYOff;
    mCellWidth = grid.mCellWidth;
    mCellHeight = grid.mCellHeight;
    mTileWidth = grid.mTileWidth;
    mTileHeight = grid.mTileHeight;
    mWidth = grid.mWidth;
    mHeight = grid.mHeight;
    mShape = grid.mShape;
    mRepeat = grid.mRepeat;
    const uint64_t count = grid.mTiles.Size();
    // A nonzero Resize counts as failure: the copy then holds no tiles, the memcpy is skipped, and
    // GetTile answers 0 for every cell.
    if (mTiles.Size() != count && mTiles.Resize(count) != 0) mTiles.Resize(0);
    if (mTiles.Size() == count && count > 0) memcpy(mTiles.Data(), grid.mTiles.Data(), count * 4);
}

void RUDOGrid::OnResize() {
    // The script setters refuse sizes beyond MAX_CELLS; an engine caller
    // that set one anyway gets no tiles rather than a huge allocation.
    const uint64_t count = IsAcceptableSize(mWidth, mHeight) ? uint64_t(mWidth) * uint64_t(mHeight) : 0;
    if (mTiles.Resize(count) != 0) mTiles.Resize(0);
    // Old values would land in other cells, since an address depends on the width: address 3 is
    // (0, 1) at width 3 but (3, 0) at width 4.
    Fill(0);
}

uint64_t RUDOGrid::StreamTilesIn(JBStream& stream) {
    if (mTiles.Size() == 0) return 0;
    return stream.ReadBytes(mTiles.Data(), mTiles.Size() * 4).size;
}

uint64_t RUDOGrid::StreamTilesOut(JBStream& stream) const {
    if (mTiles.Size() == 0) return 0;
    return stream.WriteBytes(mTiles.Data(), mTiles.Size() * 4).size;
}
