// A grid space with one 32-bit tile value per cell, stored row after row.
//
// Tile value: bits 0-27 the deck item index + 1 (0: empty cell), bit 28 a
// quarter turn, bit 29 mirror along x, bit 30 mirror along y, bit 31 hide.
// "TILE_XY_FLIP" carries both mirrors and the turn bit (0x70000000); a
// drawer that honours the turn bit draws it as a transpose, so the drawers
// here ignore bit 28.
//
// Saved form "mData": base64 of the raw-deflated little-endian tile values;
// streamed form: the same values, raw, with no header.
#pragma once

#include <cstdint>

#include "jb-core/JBLeanArray.h"
#include "rudo-grid/RUDOGridSpace.h"

class JBStream;

class RUDOGrid : public virtual RUDOGridSpace {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOGrid)
    RUDOGrid() { JB_RTTI_INIT(RUDOGridSpace); }

    enum : uint32_t {
        TILE_INDEX_MASK = 0x0FFFFFFFu,
        TILE_TURN = 0x10000000u,
        TILE_X_FLIP = 0x20000000u,
        TILE_Y_FLIP = 0x40000000u,
        TILE_XY_FLIP = 0x70000000u,
        TILE_HIDE = 0x80000000u,
    };

    // 0 outside the grid, or past the tile array (after a size change that
    // did not resize it).
    uint32_t GetTile(int32_t x, int32_t y) const;
    void SetTile(int32_t x, int32_t y, uint32_t value);
    // The value at addr modulo the tile count; 0 without tiles.
    uint32_t GetTileAtAddr(uint32_t addr) const;
    void Fill(uint32_t value);
    uint32_t GetTileCount() const { return static_cast<uint32_t>(mTiles.Size()); }
    const uint32_t* GetTiles() const { return mTiles.Data(); }
    // For whole-grid passes that write the values in place.
    uint32_t* EditTiles() { return mTiles.Data(); }

    // The geometry and tiles of `grid` (the copy a frame draws; see
    // RUDOGridDrawCopy.h).
    void CopyForDrawing(const RUDOGrid& grid);
    // width x height tiles, all 0.
    void OnResize() override;

    // The raw streamed form; each answers the bytes moved.
    uint64_t StreamTilesIn(JBStream& stream);
    uint64_t StreamTilesOut(JBStream& stream) const;

    void SerializeIn(RUDOLuaState& state, RUDODeserializer& serializer) override;
    void SerializeOut(RUDOLuaState& state, RUDOSerializer& serializer) override;

protected:
    bool TileIndexOK(int32_t x, int32_t y, uint64_t& addr) const;
    JBLeanArray<uint32_t> mTiles;
};
