// Script face of the mix table.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-skeleton/RUDOSpineAnimationMixTable.h"

/// local mix = RUDOSpineAnimationMixTable.new()
/// mix:setMix("walk", "run", 0.2)   -- "walk" fades out over 0.2 s when "run" follows it on a track
/// local anim = RUDOSpineAnimation.new()
/// anim:setMixTable(mix)
RUDO_LUA_FACE(RUDOSpineAnimationMixTable) {
    using T = RUDOSpineAnimationMixTable;
    face.Methods({
        /// (from: string, to: string, seconds: number = 0, second: number = 0) -> nothing
        /// How long a span of animation "from" fades out when one of "to" follows it on a track; the second value is
        /// kept and read back only.
        {"setMix", "USSN*",
         [](T& self, RUDOLuaCall& call) {
             const char* from = call.Next<const char*>("");
             const char* to = call.Next<const char*>("");
             const float mix = call.Next(0.0f), second = call.Next(0.0f);
             self.SetMix(from, to, mix, second);
         }},
        /// (from: string, to: string) -> seconds: number, second: number
        /// The fade time and second value set for the pair; nothing when it has none.
        {"getMix", "USS",
         [](T& self, RUDOLuaCall& call) {
             const char* from = call.Next<const char*>("");
             const char* to = call.Next<const char*>("");
             if (const RUDOSpineAnimationMixEntry* entry = self.GetMix(from, to))
                 call.Return(entry->mMixDuration, entry->mSecondValue);
         }},
    });
}
