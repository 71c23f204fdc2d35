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

RUDO_LUA_FACE(RUDOSpineSkeletonData) {
    using T = RUDOSpineSkeletonData;
    face.Methods({
        {"load", "USS",
         [](T& self, RUDOLuaCall& call) {
             const char* json = call.Next<const char*>("");
             const char* atlas = call.Next<const char*>("");
             call.Return(self.Load(json, atlas));
         }},
        {"loadWithAtlas", "USU",
         [](T& self, RUDOLuaCall& call) {
             const char* json = call.Next<const char*>("");
             RUDOSpineAtlas* atlas = call.NextObject<RUDOSpineAtlas>();
             if (atlas) call.Return(self.LoadWithAtlas(json, atlas));
         }},
        {"loadFromString", "USS", [](T&, RUDOLuaCall& call) { call.Return(false); }},
        {"getAnimationNames", "U",
         [](T& self, RUDOLuaCall& call) {
             if (skSkeletonData* d = self.GetData()) SpineNameTable(call, d->animations, d->animationsCount);
         }},
        {"getSkinNames", "U",
         [](T& self, RUDOLuaCall& call) {
             if (skSkeletonData* d = self.GetData()) SpineNameTable(call, d->skins, d->skinsCount);
         }},
        {"getBoneNames", "U",
         [](T& self, RUDOLuaCall& call) {
             if (skSkeletonData* d = self.GetData()) SpineNameTable(call, d->bones, d->bonesCount);
         }},
        {"getSlotNames", "U",
         [](T& self, RUDOLuaCall& call) {
             if (skSkeletonData* d = self.GetData()) SpineNameTable(call, d->slots, d->slotsCount);
         }},
        {"getEventNames", "U",
         [](T& self, RUDOLuaCall& call) {
             if (skSkeletonData* d = self.GetData()) SpineNameTable(call, d->events, d->eventsCount);
         }},
        {"getAnimationDuration", "US",
         [](T& self, RUDOLuaCall& call) {
             if (skAnimation* a = self.FindAnimation(call.Next<const char*>(nullptr))) call.Return(a->duration);
         }},
    });
}
