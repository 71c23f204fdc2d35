// Script face of the metaball particle system: "init", "pushSprite3D" and
// "updateMesh" beside the particle system's own rows.
#include "kesp-fx/DQMetaballParticleSystem.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(DQMetaballParticleSystem) {
    using T = DQMetaballParticleSystem;
    // The class table holds the particle system's constants too.
    face.Constants({{"ORDER_NORMAL", T::ORDER_NORMAL}, {"ORDER_REVERSE", T::ORDER_REVERSE}});
    face.Methods({
        {"init", "UN", [](T& self, RUDOLuaCall& call) { self.Init(call.Next(int32_t(10))); }},
        {"pushSprite3D", "UNN*******",
         [](T& self, RUDOLuaCall& call) {
             YUTParticleSprite s;
             s.SetDefaults();
             for (float& v : s.mLoc) v = call.Next(0.0f);
             for (float& v : s.mRot) v = call.Next(0.0f);
             for (float& v : s.mScale) v = call.Next(1.0f);
             const bool pushed = self.PushSprite(s);
             if (pushed) self.ScheduleUpdate();
             call.Return(pushed);
         }},
        {"updateMesh", "U", [](T& self, RUDOLuaCall&) { self.RebuildMesh(); }},
    });
}
