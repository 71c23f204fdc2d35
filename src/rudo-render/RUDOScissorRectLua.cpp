// The scissor rectangle's script face: its rectangle and its parent.
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-render/RUDOScissorRect.h"

/// local clip = RUDOScissorRect.new()
/// clip:setRect(-64, -64, 64, 64)   -- in its own space: move it like a transform
/// -- prop:setScissorRect(clip) draws only what falls inside
RUDO_LUA_FACE(RUDOScissorRect) {
    face.Methods({
        /// () -> xMin, yMin, xMax, yMax: number [local units]
        /// The rectangle as given to setRect, in the node's own space (corners not reordered).
        {"getRect", "U",
         [](RUDOScissorRect& self, RUDOLuaCall& call) {
             call.Return(self.mRect.xMin, self.mRect.yMin, self.mRect.xMax, self.mRect.yMax);
         }},
        /// (xMin: number [local units] = 0, yMin: number = 0, xMax: number = 0, yMax: number = 0) -> nothing
        /// The rectangle, in the node's own space, that props using this scissor clip to once moved, turned and scaled by the node (a layer uses it as window pixels, untransformed).
        {"setRect", "U****",
         [](RUDOScissorRect& self, RUDOLuaCall& call) {
             float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             self.mRect.Init(x0, y0, x1, y1);
         }},
        /// (parent: RUDOScissorRect = nil) -> nothing
        /// Clips this rectangle further to a parent scissor rectangle (nil clears it); a parent that would make a loop is refused with a report.
        {"setScissorRect", "U*",
         [](RUDOScissorRect& self, RUDOLuaCall& call) {
             RUDOScissorRect* parent = call.NextObject<RUDOScissorRect>();
             if (!self.SetParentScissor(parent))
                 RUDOLogReporter::LogF(&call, LOG_ERROR, "setScissorRect: a scissor rectangle cannot be its own ancestor\n");
         }},
    });
}
