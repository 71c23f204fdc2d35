// The script face of the simplex noise: "noise2", "noise3", "noise4", "seed".
#include "rudo-datautil/RUDOSimplexNoise.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOSimplexNoise) {
    face.Methods({
        {"noise2", "UNN",
         [](RUDOSimplexNoise& self, RUDOLuaCall& call) {
             const double x = call.Next(0.0), y = call.Next(0.0);
             const JBSimplexNoise* c = self.GetContext();
             call.Return(c ? c->Noise2(x, y) : 0.0);
         }},
        {"noise3", "UNN",
         [](RUDOSimplexNoise& self, RUDOLuaCall& call) {
             const double x = call.Next(0.0), y = call.Next(0.0), z = call.Next(0.0);
             const JBSimplexNoise* c = self.GetContext();
             call.Return(c ? c->Noise3(x, y, z) : 0.0);
         }},
        {"noise4", "UNN",
         [](RUDOSimplexNoise& self, RUDOLuaCall& call) {
             const double x = call.Next(0.0), y = call.Next(0.0), z = call.Next(0.0), w = call.Next(0.0);
             const JBSimplexNoise* c = self.GetContext();
             call.Return(c ? c->Noise4(x, y, z, w) : 0.0);
         }},
        {"seed", "UN", [](RUDOSimplexNoise& self, RUDOLuaCall& call) { self.Seed(call.Next<unsigned int>(0)); }},
    });
}
