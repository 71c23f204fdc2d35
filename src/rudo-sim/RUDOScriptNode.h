// RUDOScriptNode: a dependency-graph node whose attributes and update are
// the script's. Attribute N (1-based) is either an anonymous float kept here
// or, once named, the field of that name in the node's member table (any
// script value; numbers travel as floats). An optional script function runs
// at each node update, so scripts can drive other nodes' attributes through
// links, or be driven by them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-sim/RUDONode.h"

class RUDOScriptNode : public RUDONode {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOScriptNode)
    RUDOScriptNode() { JB_RTTI_INIT(RUDONode); }

    // The kind-7 operand a GET of a named non-number field yields: this
    // pair, under FieldRefTypeID, so a SET into another script node can copy
    // the field across.
    struct FieldRef {
        RUDOScriptNode* node;
        const char* name;
    };
    static uint32_t FieldRefTypeID();

    bool ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) override;
    // Calls the callback with the node; its errors are reported, not raised.
    void Update() override;

    // Every value 0, every name gone.
    // The most attributes a node holds (some 40 MiB with their names).
    static constexpr uint32_t kMaxAttrs = 1u << 20;
    void ReserveAttrs(uint32_t count);
    // 0-based slot; a slot outside the reserved ones is left alone.
    void SetAttrName(uint32_t slot, const char* name);
    void ClearAttrName(uint32_t slot);
    uint32_t GetAttrCount() const { return static_cast<uint32_t>(mValues.size()); }

    RUDOLuaOwnedRef mCallback;
    std::vector<float> mValues;
    std::vector<std::string> mNames;
    std::vector<uint8_t> mNamed;  // a name may be any string, the empty one too

private:
    bool ApplyNamed(uint32_t slot, RUDOAttribute& attr, uint32_t op);
};
