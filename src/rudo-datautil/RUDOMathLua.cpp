// The script faces of the random numbers: RUDOMath's shared generator and
// RUDORandom's own.
#include "rudo-datautil/RUDOMath.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

// The range arguments from `first`: none 0..1; x 0..x; a, b a..b. A second
// number alone is ignored.
double MathDraw(JBSfmtGenerator& generator, RUDOLuaCall& call, int first) {
    double lo = 0, hi = 1;
    if (lua_type(call, first) == LUA_TNUMBER) {
        if (lua_type(call, first + 1) == LUA_TNUMBER) {
            lo = lua_tonumber(call, first);
            hi = lua_tonumber(call, first + 1);
        } else {
            hi = lua_tonumber(call, first);
        }
    }
    return generator.Draw(lo, hi);
}

}  // namespace

RUDO_LUA_FACE(RUDOMath) {
    face.Methods({
        {"randSFMT", nullptr,
         [](RUDOMath& self, RUDOLuaCall& call) { call.Return(MathDraw(self.GetGenerator(), call, call.Position())); }},
        {"seedSFMT", nullptr,
         [](RUDOMath& self, RUDOLuaCall& call) { self.GetGenerator().Seed(call.Next<unsigned int>(0)); }},
    });
}

RUDO_LUA_FACE(RUDORandom) {
    face.Methods({
        {"rand", "U**",
         [](RUDORandom& self, RUDOLuaCall& call) {
             call.Return(MathDraw(self.GetGenerator(), call, call.Position()));
         }},
        {"seed", "UN",
         [](RUDORandom& self, RUDOLuaCall& call) { self.GetGenerator().Seed(call.Next<unsigned int>(0)); }},
    });
}
