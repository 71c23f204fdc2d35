// The scissor rectangle's script face: its rectangle and its parent.
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-render/RUDOScissorRect.h"

RUDO_LUA_FACE(RUDOScissorRect) {
    face.Methods({
        {"getRect", "U",
         [](RUDOScissorRect& self, RUDOLuaCall& call) {
             call.Return(self.mRect.xMin, self.mRect.yMin, self.mRect.xMax, self.mRect.yMax);
         }},
        {"setRect", "U****",
         [](RUDOScissorRect& self, RUDOLuaCall& call) {
             float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             self.mRect.Init(x0, y0, x1, y1);
         }},
        {"setScissorRect", "U*",
         [](RUDOScissorRect& self, RUDOLuaCall& call) {
             RUDOScissorRect* parent = call.NextObject<RUDOScissorRect>();
             if (!self.SetParentScissor(parent))
                 RUDOLogReporter::LogF(&call, LOG_ERROR, "setScissorRect: a scissor rectangle cannot be its own ancestor\n");
         }},
    });
}
