// A tile grid that also gives every cell a colour: a packed RGBA value (red
// in the lowest byte) or, with a palette, the 0-based index of a palette
// slot holding a colour node. Entries are 8, 16 or 32 bits wide; a palette
// narrows them to what its size needs.
//
// A cell never coloured reads opaque white (0xFFFFFFFF) with packed colours
// and slot 0 with a palette, whenever the buffer is (re)allocated.
//
// The colour buffer remembers how many entries it was allocated with:
// a size change that did not reallocate it (a read save, Init) never makes
// reads or writes run past it.
#pragma once

#include <cstdint>
#include <vector>

#include "jb-math/JBColorVec.h"
#include "rudo-grid/RUDOGrid.h"

class RUDOColor;

class RUDOFancyGrid : public virtual RUDOGrid {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOFancyGrid)
    RUDOFancyGrid() { JB_RTTI_INIT(RUDOGrid); }
    ~RUDOFancyGrid() override;

    // The entry zero-extended; 0xFFFFFFFF without a colour buffer or past it.
    uint32_t GetColorValue(uint32_t addr) const;
    // Packed RGBA, or the palette slot's own colour ((0, 0, 0, 0) when the
    // slot is empty or beyond the palette).
    JBColorVec GetCellColor(uint32_t addr) const;
    void SetColorValue(uint32_t addr, uint32_t value);
    // Row y's colour values from column 0 on; values past the row (or a row
    // outside the grid) are left out.
    void SetColorRow(int32_t y, const std::vector<uint32_t>& values);
    void FillColor(uint32_t value);
    void ReservePalette(uint32_t size);
    // Palette slots a grid may have: 8 MiB of them.
    static constexpr uint32_t kMaxPalette = 1u << 20;
    void ClearPalette();
    void SetPaletteColor(uint32_t slot, RUDOColor* color);
    RUDOColor* GetPaletteColor(uint32_t slot) const { return slot < mPalette.Size() ? mPalette[slot] : nullptr; }
    uint32_t GetPaletteSize() const { return static_cast<uint32_t>(mPalette.Size()); }
    uint32_t GetColorWidth() const { return mColorWidth; }
    bool HasColorBuffer() const { return mColors != nullptr; }

    void OnResize() override;

private:
    void AllocateColors();
    void FreeColors();

    uint32_t mColorWidth = 32;
    void* mColors = nullptr;
    uint64_t mColorCount = 0;  // entries the colour buffer was allocated with
    JBLeanArray<RUDOColor*> mPalette;
};
