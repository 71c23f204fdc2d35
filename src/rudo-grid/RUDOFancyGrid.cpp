// Fancy grid: the colour buffer of 8-, 16- or 32-bit entries and the palette
// of colour nodes.
#include "rudo-grid/RUDOFancyGrid.h"

#include "jb-core/jb_alloc.h"
#include "rudo-sim/RUDOColor.h"

RUDOFancyGrid::~RUDOFancyGrid() {
    FreeColors();
    ClearPalette();
}

void RUDOFancyGrid::FreeColors() {
    jb_free(mColors);
    mColors = nullptr;
    mColorCount = 0;
}

void RUDOFancyGrid::AllocateColors() {
    FreeColors();
    // Multiplied in 64 bits so that the product does not wrap; a refused size counts as 0 cells
    // and leaves no buffer.
    const uint64_t cells = IsAcceptableSize(mWidth, mHeight) ? uint64_t(mWidth) * uint64_t(mHeight) : 0;
    if (cells == 0) return;
    mColors = jb_try_malloc(cells * (mColorWidth / 8));
    if (!mColors) return;
    // Set only once the memory exists, so a failed allocation leaves a null buffer with a count of
    // 0.
    mColorCount = cells;
    // A cell nobody coloured leaves its tile as drawn: opaque white packed,
    // or the first palette slot.
    FillColor(mPalette.Size() == 0 ? 0xFFFFFFFFu : 0u);
}

uint32_t RUDOFancyGrid::GetColorValue(uint32_t addr) const {
    // The address must fit both the buffer and the grid's current cell count. The answer for
    // anything else is opaque white without a palette; with one it lies above every slot, so
    // GetCellColor gives transparent black.
    if (!mColors || addr >= mColorCount || addr >= uint64_t(uint32_t(GetTotalCells()))) return 0xFFFFFFFFu;
    switch (mColorWidth) {
        case 8: return static_cast<const uint8_t*>(mColors)[addr];
        case 16: return static_cast<const uint16_t*>(mColors)[addr];
        default: return static_cast<const uint32_t*>(mColors)[addr];
    }
}

void RUDOFancyGrid::SetColorRow(int32_t y, const std::vector<uint32_t>& values) {
    // Values beyond the grid's width are ignored, and so is a row outside the grid.
    for (size_t k = 0; k < values.size() && k < size_t(mWidth > 0 ? mWidth : 0); ++k)
        if (IsValidCoord(RUDOGridCoord(int32_t(k), y)))
            SetColorValue(static_cast<uint32_t>(GetCellAddr(int32_t(k), y)), values[k]);
}

void RUDOFancyGrid::SetColorValue(uint32_t addr, uint32_t value) {
    if (!mColors || addr >= mColorCount || addr >= uint64_t(uint32_t(GetTotalCells()))) return;
    switch (mColorWidth) {
        case 8: static_cast<uint8_t*>(mColors)[addr] = static_cast<uint8_t>(value); break;
        case 16: static_cast<uint16_t*>(mColors)[addr] = static_cast<uint16_t>(value); break;
        default: static_cast<uint32_t*>(mColors)[addr] = value; break;
    }
}

void RUDOFancyGrid::FillColor(uint32_t value) {
    for (uint64_t i = 0; i < mColorCount; ++i) {
        switch (mColorWidth) {
            case 8: static_cast<uint8_t*>(mColors)[i] = static_cast<uint8_t>(value); break;
            case 16: static_cast<uint16_t*>(mColors)[i] = static_cast<uint16_t>(value); break;
            default: static_cast<uint32_t*>(mColors)[i] = value; break;
        }
    }
}

JBColorVec RUDOFancyGrid::GetCellColor(uint32_t addr) const {
    const uint32_t v = GetColorValue(addr);
    JBColorVec c;
    if (mPalette.Size() == 0) {
        c.SetRGBA(v);
        return c;
    }
    c.Set(0, 0, 0, 0);
    if (v < mPalette.Size() && mPalette[v]) {
        const JBColorVec& own = *mPalette[v];
        c = own;
    }
    return c;
}

void RUDOFancyGrid::ClearPalette() {
    // Each filled slot holds one reference taken by SetPaletteColor, given back here.
    for (uint64_t i = 0; i < mPalette.Size(); ++i)
        if (mPalette[i]) LuaRelease(mPalette[i]);
    mPalette.Resize(0);
}

void RUDOFancyGrid::ReservePalette(uint32_t size) {
    ClearPalette();
    // Without a palette the entries are packed 32-bit colours, and old slot numbers would be read
    // as such, so the buffer goes.
    if (size == 0) {
        mColorWidth = 32;
        FreeColors();
        return;
    }
    mPalette.Resize(size);
    for (uint64_t i = 0; i < mPalette.Size(); ++i) mPalette[i] = nullptr;
    // Size 255 takes 8 bits and size 256 already 16, so an entry of all one bits never names a
    // slot.
    const uint32_t needed = size < 256 ? 8 : size < 65536 ? 16 : 32;
    // At an unchanged width the buffer keeps its entries.
    if (needed == mColorWidth) return;
    mColorWidth = needed;
    AllocateColors();
}

void RUDOFancyGrid::SetPaletteColor(uint32_t slot, RUDOColor* color) {
    if (slot >= mPalette.Size() || mPalette[slot] == color) return;
    // Retained before the old colour is released, in case that release would drop the last
    // reference to the new one.
    if (color) LuaRetain(color);
    if (mPalette[slot]) LuaRelease(mPalette[slot]);
    mPalette[slot] = color;
}

void RUDOFancyGrid::OnResize() {
    // Old colours are not carried over: AllocateColors starts a new buffer filled with the
    // default.
    RUDOGrid::OnResize();
    AllocateColors();
}
