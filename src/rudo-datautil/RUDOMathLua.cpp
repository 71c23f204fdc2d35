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

/// RUDOMath.seedSFMT(42)                        -- the same numbers after the same seed
/// local angle = RUDOMath.randSFMT(0, 360)      -- degrees
RUDO_LUA_FACE(RUDOMath) {
    face.Methods({
        /// (low: number = 0, high: number = 1) -> value: number
        /// A random number from the shared generator: from 0 to 1 without arguments, from 0 to x with one, from low to high with two. Call it with a dot.
        {"randSFMT", nullptr,
         [](RUDOMath& self, RUDOLuaCall& call) { call.Return(MathDraw(self.GetGenerator(), call, call.Position())); }},
        /// (seed: number = 0) -> nothing
        /// Seeds the shared generator: the same seed gives the same numbers after it.
        {"seedSFMT", nullptr,
         [](RUDOMath& self, RUDOLuaCall& call) { self.GetGenerator().Seed(call.Next<unsigned int>(0)); }},
    });
}

/// local random = RUDORandom.new()
/// random:seed(42)   -- the same numbers after the same seed
RUDO_LUA_FACE(RUDORandom) {
    face.Methods({
        /// (low: number = 0, high: number = 1) -> value: number
        /// A random number from this object's own generator: from 0 to 1 without arguments, 0 to x with one, low to high with two.
        {"rand", "U**",
         [](RUDORandom& self, RUDOLuaCall& call) {
             call.Return(MathDraw(self.GetGenerator(), call, call.Position()));
         }},
        /// (seed: number = 0) -> nothing
        /// Seeds this generator: the same seed gives the same numbers after it, apart from any other generator.
        {"seed", "UN",
         [](RUDORandom& self, RUDOLuaCall& call) { self.GetGenerator().Seed(call.Next<unsigned int>(0)); }},
    });
}
