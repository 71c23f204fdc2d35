// What the pixel tests share: keeping the bytes a device read-back hands
// over, and closing a frame a test drew by hand through the graphics state
// (a texture of fixed texels is the GL fixture's, testing/JBTestGraphics.h).
#pragma once

#include <cstdint>
#include <vector>

#include "jb-gfx/JBGfx.h"
#include "rudo-gfx/resources/RUDOGfxResourceClerk.h"
#include "rudo-gfx/state/RUDOGfxState.h"

namespace gfxtest {

// Keeps what ReadPixels hands back.
struct ReadBack : JBGfxListener {
    std::vector<uint8_t> bytes;
    void OnReadPixels(JBCopyOnWrite& pixels, uintptr_t) override {
        const uint8_t* p = static_cast<const uint8_t*>(pixels.GetBuffer());
        bytes.assign(p, p + pixels.GetLength());
    }
};

// Closes a frame a test drew by hand: no shader, the state applied, the frame
// buffer popped, the frame finished and the test's own draw state let go.
inline void CloseHandDrawnFrame(RUDOGfxState& state, JBGfxHandle& drawState) {
    state.SetShader(nullptr);
    state.ApplyStateChanges();
    state.PopFrameBuffer();
    state.FinishFrame();
    state.SetDrawStateHandle(JBGfxHandle());
    RUDOGfxResourceClerk::DeleteOrDiscard(drawState, true);
}

}  // namespace gfxtest
