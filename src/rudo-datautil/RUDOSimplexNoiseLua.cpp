// The script face of the simplex noise: "noise2", "noise3", "noise4", "seed".
#include "rudo-datautil/RUDOSimplexNoise.h"

#include <cmath>

#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

// The next `n` coordinates; false (reported) when one is past the range
// the noise's lattice can place (or no number at all).
bool NoisePoint(RUDOLuaCall& call, double* out, int n) {
    static const char* const kNames[4] = {"x", "y", "z", "w"};
    for (int i = 0; i < n; ++i) {
        out[i] = call.Next(0.0);
        if (std::fabs(out[i]) <= JBSimplexNoise::kMaxCoordinate) continue;
        RUDOLogReporter::LogF(&call, LOG_ERROR, "%s: %s %.17g refused: a number from %.17g to %.17g expected\n",
                              call.CalledName(), kNames[i], out[i], -JBSimplexNoise::kMaxCoordinate,
                              JBSimplexNoise::kMaxCoordinate);
        return false;
    }
    return true;
}

}  // namespace

/// local noise = RUDOSimplexNoise.new()
/// noise:seed(7)                                -- the same seed gives the same field
/// local height = noise:noise2(12 * 0.05, 3 * 0.05)   -- -1 to 1; a smaller scale makes larger hills
RUDO_LUA_FACE(RUDOSimplexNoise) {
    face.Methods({
        /// (x: number = 0, y: number = 0) -> value: number
        /// Smooth noise at a 2D point, from -1 to 1; neighbouring points give neighbouring values (scale the point to make features larger or smaller). A coordinate beyond the lattice's range is refused (reported, nothing returned).
        {"noise2", "UNN",
         [](RUDOSimplexNoise& self, RUDOLuaCall& call) {
             double v[2];
             if (!NoisePoint(call, v, 2)) return;
             const JBSimplexNoise* c = self.GetContext();
             call.Return(c ? c->Noise2(v[0], v[1]) : 0.0);
         }},
        /// (x: number = 0, y: number = 0, z: number = 0) -> value: number
        /// Smooth noise at a 3D point, from -1 to 1 (use z as time to animate 2D noise). A coordinate out of range is refused (reported).
        {"noise3", "UNN*",
         [](RUDOSimplexNoise& self, RUDOLuaCall& call) {
             double v[3];
             if (!NoisePoint(call, v, 3)) return;
             const JBSimplexNoise* c = self.GetContext();
             call.Return(c ? c->Noise3(v[0], v[1], v[2]) : 0.0);
         }},
        /// (x: number = 0, y: number = 0, z: number = 0, w: number = 0) -> value: number
        /// Smooth noise at a 4D point, from -1 to 1. A coordinate out of range is refused (reported).
        {"noise4", "UNN**",
         [](RUDOSimplexNoise& self, RUDOLuaCall& call) {
             double v[4];
             if (!NoisePoint(call, v, 4)) return;
             const JBSimplexNoise* c = self.GetContext();
             call.Return(c ? c->Noise4(v[0], v[1], v[2], v[3]) : 0.0);
         }},
        /// (seed: number = 0) -> nothing
        /// Reshuffles the noise by a seed: the same seed gives the same noise field.
        {"seed", "UN", [](RUDOSimplexNoise& self, RUDOLuaCall& call) { self.Seed(call.Next<unsigned int>(0)); }},
    });
}
