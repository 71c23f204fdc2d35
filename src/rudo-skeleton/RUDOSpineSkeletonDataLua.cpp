// Script face of skeleton data: loads and name queries.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-skeleton/RUDOSpineAtlas.h"
#include "rudo-skeleton/RUDOSpineSkeletonData.h"
#include "skeleton-runtime/SkRuntime.h"

namespace {

// { name = index } over one of the data's lists (duplicates keep the last).
template <class Item>
void SpineNameTable(RUDOLuaCall& call, Item* const* items, int count) {
    lua_State* L = call;
    lua_createtable(L, 0, count > 0 ? count : 0);
    for (int i = 0; i < count; ++i) {
        lua_pushstring(L, items[i]->name ? items[i]->name : "");
        lua_pushnumber(L, static_cast<lua_Number>(i));
        lua_rawset(L, -3);
    }
    call.Returned(1);
}

}  // namespace

/// local data = RUDOSpineSkeletonData.new()
/// local ok = data:load("hero.json", "hero.atlas")   -- the JSON export and the atlas file of its images
/// local seconds = data:getAnimationDuration("walk")
RUDO_LUA_FACE(RUDOSpineSkeletonData) {
    using T = RUDOSpineSkeletonData;
    face.Methods({
        /// (jsonPath: string, atlasPath: string) -> ok: boolean
        /// Reads a skeleton (its JSON export) with the atlas file of its images; false when either cannot be read. Load
        /// it before handing it to skeleton props and animations.
        {"load", "USS",
         [](T& self, RUDOLuaCall& call) {
             const char* json = call.Next<const char*>("");
             const char* atlas = call.Next<const char*>("");
             call.Return(self.Load(json, atlas));
         }},
        /// (jsonPath: string, atlas: RUDOSpineAtlas) -> ok: boolean
        /// Reads a skeleton whose images come from an atlas built by the script (addRegion).
        {"loadWithAtlas", "USU",
         [](T& self, RUDOLuaCall& call) {
             const char* json = call.Next<const char*>("");
             RUDOSpineAtlas* atlas = call.NextObject<RUDOSpineAtlas>();
             if (atlas) call.Return(self.LoadWithAtlas(json, atlas));
         }},
        /// (json: string, atlas: string) -> ok: boolean
        /// Not offered: always false, loads nothing.
        {"loadFromString", "USS", [](T&, RUDOLuaCall& call) { call.Return(false); }},
        /// () -> names: table
        /// The animations, as a table {name = index} (0-based indices); nothing before a load.
        {"getAnimationNames", "U",
         [](T& self, RUDOLuaCall& call) {
             if (skSkeletonData* d = self.GetData()) SpineNameTable(call, d->animations, d->animationsCount);
         }},
        /// () -> names: table
        /// The skins, as {name = index} (0-based).
        {"getSkinNames", "U",
         [](T& self, RUDOLuaCall& call) {
             if (skSkeletonData* d = self.GetData()) SpineNameTable(call, d->skins, d->skinsCount);
         }},
        /// () -> names: table
        /// The bones, as {name = index} (0-based).
        {"getBoneNames", "U",
         [](T& self, RUDOLuaCall& call) {
             if (skSkeletonData* d = self.GetData()) SpineNameTable(call, d->bones, d->bonesCount);
         }},
        /// () -> names: table
        /// The slots, as {name = index} (0-based; the index is the draw order).
        {"getSlotNames", "U",
         [](T& self, RUDOLuaCall& call) {
             if (skSkeletonData* d = self.GetData()) SpineNameTable(call, d->slots, d->slotsCount);
         }},
        /// () -> names: table
        /// The events keyed in the animations, as {name = index} (0-based).
        {"getEventNames", "U",
         [](T& self, RUDOLuaCall& call) {
             if (skSkeletonData* d = self.GetData()) SpineNameTable(call, d->events, d->eventsCount);
         }},
        /// (name: string) -> seconds: number
        /// How long the named animation lasts; nothing for an unknown name.
        {"getAnimationDuration", "US",
         [](T& self, RUDOLuaCall& call) {
             if (skAnimation* a = self.FindAnimation(call.Next<const char*>(nullptr))) call.Return(a->duration);
         }},
    });
}
