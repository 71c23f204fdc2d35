// Script face of the selection mesh: sets and elements 1-based, a span
// covering base .. top - 1.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-vector/RUDOSelectionMesh.h"

namespace {

// A 1-based element number as 0-based; numbers below 1 (and NaN) are the first.
uint64_t SelectionElement(RUDOLuaCall& call) {
    const double n = call.Next(1.0);
    return n >= 1.0 ? static_cast<uint64_t>(n < 9.2e18 ? n : 9.2e18) - 1u : 0u;
}

void SelectionSetMesh(RUDOSelectionMesh& self, RUDOLuaCall& call) {
    const bool userdata = call.NextType() == LUA_TUSERDATA;
    self.SetMesh(call.NextObject<RUDOMesh>(userdata));
}

}  // namespace

RUDO_LUA_FACE(RUDOSelectionMesh) {
    using Self = RUDOSelectionMesh;
    face.Methods({
        {"addSelection", "UNN*",
         [](Self& self, RUDOLuaCall& call) {
             uint32_t set = self.FindFreeSet();
             if (lua_type(call, call.Position() + 2) == LUA_TNUMBER) {
                 int32_t number;
                 if (!call.NextInt(number, 1, Self::kMaxSets, "set")) return;
                 set = static_cast<uint32_t>(number) - 1u;
             }
             if (set >= Self::kMaxSets) return;
             const uint64_t base = SelectionElement(call), top = SelectionElement(call);
             self.AddSelection(set, base, top);
             call.Return(set + 1u);
         }},
        {"clearSelection", "UN**",
         [](Self& self, RUDOLuaCall& call) {
             const uint32_t set = call.Next(1u) - 1u;
             if (call.CheckParams(call.Position(), "NN", false)) {
                 const uint64_t base = SelectionElement(call), top = SelectionElement(call);
                 self.ClearRange(set, base, top);
             } else {
                 self.ClearSet(set);
             }
         }},
        {"getMesh", "U",
         [](Self& self, RUDOLuaCall& call) {
             if (RUDOMesh* mesh = self.GetMesh()) call.Return(mesh);
         }},
        {"mergeSelection", "UNN",
         [](Self& self, RUDOLuaCall& call) {
             int32_t target, source;
             if (!call.NextInt(target, 1, Self::kMaxSets, "target") ||
                 !call.NextInt(source, 1, Self::kMaxSets, "source"))
                 return;
             self.MergeSets(static_cast<uint32_t>(target) - 1u, static_cast<uint32_t>(source) - 1u);
         }},
        {"printSelection", "U",
         [](Self& self, RUDOLuaCall& call) {
             if (call.NextType() == LUA_TNUMBER) self.PrintSet(call.Next(1u) - 1u);
             else self.PrintAll();
         }},
        {"reserveSelections", "U*",
         [](Self& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, Self::kMaxSets, "count")) self.ReserveSets(count);
         }},
        {"setDeck", "U*", &SelectionSetMesh},
        {"setMesh", "U*", &SelectionSetMesh},
    });
}
