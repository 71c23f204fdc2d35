// The stretch patch's nine-patch; the rest is RUDOStretchPatchOf's.
#include "rudo-deck/RUDOStretchPatch2D.h"

// A side of 32 splits into 8, 16 and 8. A direction whose resize fails keeps the spans it had.
void RUDOStretchPatch2D::NinePatch() {
    const RUDOStretchPatchSpan spans[3] = {{0.25f, false}, {0.5f, true}, {0.25f, false}};
    if (mRows.Resize(3) == JB_LEAN_OK)
        for (int i = 0; i < 3; ++i) mRows[i] = spans[i];
    if (mColumns.Resize(3) == JB_LEAN_OK)
        for (int i = 0; i < 3; ++i) mColumns[i] = spans[i];
    SpansChanged();
}
