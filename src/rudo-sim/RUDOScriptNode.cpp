// Script node attributes (anonymous floats or member-table fields) and its update.
#include "rudo-sim/RUDOScriptNode.h"

#include <cstring>

#include "rudo-lua/RUDOLuaRuntime.h"

namespace {
// Has no content; it only gives the field reference its own type id, so that SET can tell such a
// pointer operand from other pointers.
struct FieldRefTag {};
}  // namespace

uint32_t RUDOScriptNode::FieldRefTypeID() { return JBLuaTypeID<FieldRefTag>::Get(); }

// The three arrays are always sized together, so a slot checked against one of them is valid in
// the others.
void RUDOScriptNode::ReserveAttrs(uint32_t count) {
    mValues.assign(count, 0.0f);
    mNames.assign(count, std::string());
    mNamed.assign(count, 0);
}

// A null name makes the slot anonymous again, while an empty string still counts as a name because
// mNamed decides, not the text.
void RUDOScriptNode::SetAttrName(uint32_t slot, const char* name) {
    if (slot >= mNames.size()) return;
    if (!name) {
        ClearAttrName(slot);
        return;
    }
    mNames[slot] = name;
    mNamed[slot] = 1;
}

void RUDOScriptNode::ClearAttrName(uint32_t slot) {
    if (slot >= mNames.size()) return;
    mNames[slot].clear();
    mNamed[slot] = 0;
}

bool RUDOScriptNode::ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) {
    // Ids count from 1: index 1 is slot 0, and index 0 would wrap round to a huge slot, so it is
    // refused below.
    uint32_t slot = RUDOAttribute::GetIndex(attrID) - 1;
    if (RUDOAttribute::GetIndex(attrID) == 0 || slot >= mValues.size()) return false;
    if (!mNamed[slot]) {
        mValues[slot] = RUDOAttribute::ApplyFloat(attr, mValues[slot], op, RUDOAttribute::ATTR_READ_WRITE);
        return true;
    }
    // The result is dropped: a named slot counts as handled even when no runtime or member table
    // could be reached.
    ApplyNamed(slot, attr, op);
    return true;
}

bool RUDOScriptNode::ApplyNamed(uint32_t slot, RUDOAttribute& attr, uint32_t op) {
    // Answered before any Lua state is needed, so a check works without a runtime.
    if (op == RUDOAttribute::CHECK) {
        attr.mFlags = RUDOAttribute::ATTR_READ_WRITE;
        return true;
    }
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return false;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    lua_State* L = state;
    if (!PushMemberTable(state) || !lua_istable(L, -1)) return false;
    // An absolute index, which still finds the member table after more values are pushed above it.
    int members = lua_gettop(L);
    const char* name = mNames[slot].c_str();

    switch (op) {
        case RUDOAttribute::ADD: {
            bool isFloat = attr.mKind == RUDOAttribute::KIND_FLOAT && attr.FloatAt(0) != 0.0f;
            bool isInt = attr.mKind == RUDOAttribute::KIND_INT && attr.IntValue() != 0;
            // Adding zero leaves the field untouched, so a string or missing field is not turned
            // into a number.
            if (!isFloat && !isInt) break;
            lua_getfield(L, members, name);
            double current = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : 0.0;
            lua_pop(L, 1);
            if (isFloat) {
                lua_pushnumber(L, static_cast<float>(current) + attr.FloatAt(0));
            } else {
                // The integer sum drops the field's fraction first: 2.7 plus 1 stores 3, where a
                // float operand of 1 stores about 3.7.
                lua_pushnumber(L, static_cast<int32_t>(current) + attr.IntValue());
            }
            lua_setfield(L, members, name);
            break;
        }
        case RUDOAttribute::GET: {
            lua_getfield(L, members, name);
            if (lua_type(L, -1) == LUA_TNUMBER) {
                attr.SetFloat(static_cast<float>(lua_tonumber(L, -1)));
            } else {
                // The reference borrows the text in mNames, so it must be used before this slot is
                // renamed or the attributes are reserved again.
                FieldRef ref{this, name};
                attr.mKind = RUDOAttribute::KIND_POINTER;
                attr.mPointerType = FieldRefTypeID();
                std::memcpy(attr.mValue, &ref, sizeof ref);
            }
            attr.mFlags = RUDOAttribute::ATTR_WRITE;
            break;
        }
        case RUDOAttribute::SET: {
            if (attr.mKind == RUDOAttribute::KIND_FLOAT) {
                lua_pushnumber(L, attr.FloatAt(0));
            } else if (attr.mKind == RUDOAttribute::KIND_INT) {
                lua_pushnumber(L, attr.IntValue());
            } else if (attr.mKind == RUDOAttribute::KIND_POINTER && attr.mPointerType == FieldRefTypeID()) {
                FieldRef ref;
                std::memcpy(&ref, attr.mValue, sizeof ref);
                if (!ref.node || !ref.name) break;
                if (!ref.node->PushMemberTable(state) || !lua_istable(L, -1)) break;
                lua_getfield(L, -1, ref.name);
                // Takes out the source's member table from under the value, leaving the value on
                // top for lua_setfield.
                lua_remove(L, -2);
            } else {
                break;
            }
            lua_setfield(L, members, name);
            break;
        }
        default: break;
    }
    return true;
}

void RUDOScriptNode::Update() {
    if (mCallback.IsEmpty()) return;
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    // The function must be pushed before the node, its single argument; no results are kept.
    if (!mCallback.PushRef(state)) return;  // the callback is gone
    if (!PushLuaUserdata(state)) return;
    state.DebugCall(1, 0);
}
