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

/// local mesh = RUDOMesh.new()   -- its buffers, primitive type and count set
/// local selection = RUDOSelectionMesh.new()
/// selection:setMesh(mesh)
/// selection:reserveSelections(1)
/// selection:addSelection(1, 1, 7)   -- set 1: elements 1 to 6, the first two triangles
/// -- prop:setDeck(selection); prop:setIndex(1) draws set 1
RUDO_LUA_FACE(RUDOSelectionMesh) {
    using Self = RUDOSelectionMesh;
    face.Methods({
        /// (set: number, base: number = 1, top: number = 1) or (base: number = 1, top: number = 1) -> set: number
        /// Adds the elements base .. top - 1 (1-based) to set `set` (1-based, at most 65536), or with two numbers to the first empty set; answers the set, which a prop's deck index then draws. A set out of range is refused.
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
        /// (set: number = 1, base: number = none, top: number = none) -> nothing
        /// Removes the elements base .. top - 1 from the set, or with no range empties the set.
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
        /// () -> mesh: RUDOMesh or nothing
        /// The mesh whose elements the sets select.
        {"getMesh", "U",
         [](Self& self, RUDOLuaCall& call) {
             if (RUDOMesh* mesh = self.GetMesh()) call.Return(mesh);
         }},
        /// (target: number, source: number) -> nothing
        /// Moves every span of set `source` into set `target` (both 1-based, at most 65536; a value out of range is refused).
        {"mergeSelection", "UNN",
         [](Self& self, RUDOLuaCall& call) {
             int32_t target, source;
             if (!call.NextInt(target, 1, Self::kMaxSets, "target") ||
                 !call.NextInt(source, 1, Self::kMaxSets, "source"))
                 return;
             self.MergeSets(static_cast<uint32_t>(target) - 1u, static_cast<uint32_t>(source) - 1u);
         }},
        /// (set: number = all) -> nothing
        /// Prints the spans of one set (1-based) or of every set to the log, for debugging.
        {"printSelection", "U*",
         [](Self& self, RUDOLuaCall& call) {
             if (call.NextType() == LUA_TNUMBER) self.PrintSet(call.Next(1u) - 1u);
             else self.PrintAll();
         }},
        /// (count: number = 0 [at most 65536]) -> nothing
        /// Empties every set and makes `count` empty sets; a count out of range is refused.
        {"reserveSelections", "U*",
         [](Self& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, Self::kMaxSets, "count")) self.ReserveSets(count);
         }},
        /// (mesh: RUDOMesh or nil) -> nothing
        /// The same as setMesh: a selection mesh takes only meshes (another object is reported and counts as nil).
        {"setDeck", "U*", &SelectionSetMesh},
        /// (mesh: RUDOMesh or nil) -> nothing
        /// The mesh whose elements the sets select and draw; a prop with this deck draws the set its index names.
        {"setMesh", "U*", &SelectionSetMesh},
    });
}
