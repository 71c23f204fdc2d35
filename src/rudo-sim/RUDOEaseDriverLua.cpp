// Script face of ease drivers (reserveLinks, setLink), and the reading of
// seek and move targets from script arguments.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOEaseDriver.h"

uint32_t RUDOEaseDriver::ParseForSeek(RUDOLuaState& state, int first, RUDONode* node, uint32_t mode,
                                      std::initializer_list<SeekEntry> entries) {
    uint32_t ids[32];
    float deltas[32];
    uint32_t count = 0;
    for (const SeekEntry& e : entries) {
        if (count == 32) break;
        ids[count] = e.attrID;
        deltas[count] = state.GetValue<float>(first + static_cast<int>(count), e.defaultTarget) - e.current;
        ++count;
    }
    return SetLinksFromDeltas(node, mode, ids, deltas, count);
}

uint32_t RUDOEaseDriver::ModeArg(RUDOLuaState& state, int index) {
    lua_State* L = state.GetLuaState();
    if (lua_type(L, index) != LUA_TNUMBER) return DEFAULT_MODE;
    const double v = lua_tonumber(L, index);
    if (!(v > -9.0e18 && v < 9.0e18)) return DEFAULT_MODE;
    return static_cast<uint32_t>(static_cast<int64_t>(v));
}

uint32_t RUDOEaseDriver::ParseForMove(RUDOLuaState& state, int first, RUDONode* node, uint32_t mode,
                                      std::initializer_list<MoveEntry> entries) {
    uint32_t ids[32];
    float deltas[32];
    uint32_t count = 0;
    for (const MoveEntry& e : entries) {
        if (count == 32) break;
        ids[count] = e.attrID;
        deltas[count] = state.GetValue<float>(first + static_cast<int>(count), e.defaultDelta);
        ++count;
    }
    return SetLinksFromDeltas(node, mode, ids, deltas, count);
}

namespace {

// A script's unsigned number: any integer wraps; one no integer can hold reads as the default.
uint32_t UnsignedAt(RUDOLuaCall& call, int index, uint32_t def) {
    if (lua_type(call, index) != LUA_TNUMBER) return def;
    double v = lua_tonumber(call, index);
    if (!(v > -9.0e18 && v < 9.0e18)) return def;
    return static_cast<uint32_t>(static_cast<int64_t>(v));
}

}  // namespace

/// local prop = RUDOGraphicsProp.new()
/// local driver = RUDOEaseDriver.new()
/// driver:reserveLinks(1)
/// driver:setLink(1, prop, RUDOTransform.ATTR_X_LOC, 100, RUDOEaseType.LINEAR)   -- x grows by 100
/// driver:setSpan(2)                  -- over 2 seconds
/// driver:start()
RUDO_LUA_FACE(RUDOEaseDriver) {
    face.Methods({
        /// (count: number = 0) -> nothing
        /// Clears the links and makes `count` empty ones for setLink; a count out of range is refused.
        {"reserveLinks", "UN",
         [](RUDOEaseDriver& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, RUDOEaseDriver::kMaxLinks, "count")) self.ReserveLinks(count);
         }},
        /// (index: number = 1, node: RUDONode, attr: number = 0, delta: number = 0, ease: number = RUDOEaseType.SMOOTH) or (index: number = 1, node: RUDONode, attr: number = 0, source: RUDONode, sourceAttr: number, ease: number = RUDOEaseType.SMOOTH) -> nothing
        /// Link `index` (1-based) moves the node's attribute by `delta` over the driver's span, or towards the source node's attribute re-read every step; an index outside the reserved links does nothing.
        {"setLink", "UNUN***",
         [](RUDOEaseDriver& self, RUDOLuaCall& call) {
             if (lua_gettop(call) < 3 || lua_type(call, 3) != LUA_TUSERDATA) return;
             RUDONode* dest = call.GetLuaObject<RUDONode>(3, true);
             if (!dest) return;
             // Index 0 wraps to the largest index, which no reservation reaches.
             uint32_t index = UnsignedAt(call, 2, 1) - 1u;
             uint32_t destAttr = UnsignedAt(call, 4, 0);
             RUDONode* source = nullptr;
             if (lua_type(call, 5) == LUA_TUSERDATA) source = call.GetLuaObject<RUDONode>(5, true);
             if (source) {
                 uint32_t sourceAttr = UnsignedAt(call, 6, RUDOAttribute::NULL_ATTR);
                 self.SetLinkToNode(index, dest, destAttr, source, sourceAttr,
                                    UnsignedAt(call, 7, RUDOEaseDriver::DEFAULT_MODE));
             } else {
                 self.SetLink(index, dest, destAttr, call.GetValue<float>(5, 0.0f),
                              UnsignedAt(call, 6, RUDOEaseDriver::DEFAULT_MODE));
             }
         }},
    });
}
