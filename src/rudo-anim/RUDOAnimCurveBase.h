// Keyed curves: nodes that map a time to a value.
//
// The base holds what every curve kind shares: time-ordered keys (time, ease
// mode, weight), the curve's own time (ATTR_TIME), a wrap mode that folds any
// time onto the keyed range, and the search that turns a time into a key
// span. A kind stores one value per key and says how a span reads; its
// current value is ATTR_VALUE. Every kind uses the base's attribute ids.
//
//     curve->ReserveKeys(2);
//     curve->SetKey(0, 0.0f, JBInterpolate::LINEAR, 1.0f);   // plus the kind's value
//     RUDOAnimKeySpan span = curve->GetSpan(0.5f);           // key 0, halfway
//
// A curve with no keys, or whose keys are out of time order, yields spans
// without a key; every kind evaluates those to its default value, so nothing
// outside the key arrays is ever read.
#pragma once

#include <cstdint>

#include "jb-core/JBLeanArray.h"
#include "rudo-sim/RUDONode.h"

struct RUDOAnimKey {
    float mTime;
    uint32_t mMode;  // ease mode of the span that starts here
    float mWeight;   // 1 the full ease curve, 0 linear
};

// Where a time falls on a curve.
struct RUDOAnimKeySpan {
    static constexpr uint32_t NO_KEY = 0xFFFFFFFFu;
    uint32_t mKeyID = NO_KEY;  // key at or before the wrapped time
    float mTime = 0.0f;        // 0..1 between that key and the next
    float mCycle = 0.0f;       // whole lengths taken off by APPEND
};

class RUDOAnimCurveBase : public virtual RUDONode {
public:
    JB_RTTI_TYPENAME(RUDOAnimCurveBase)
    RUDO_LUA_FACE_BASE(RUDOAnimCurveBase)
    // Every curve kind's attributes carry this class's id.
    static uint32_t GetTypeID() { return ::JBLuaTypeID<RUDOAnimCurveBase>::Get(); }

    enum : uint32_t { ATTR_TIME_INDEX = 0, ATTR_VALUE_INDEX = 1 };
    enum : uint32_t { CLAMP = 0, WRAP = 1, MIRROR = 2, APPEND = 3 };
    static constexpr uint32_t NO_KEY = RUDOAnimKeySpan::NO_KEY;

    static uint32_t AttrTime() { return RUDOAttribute::Pack(GetTypeID(), ATTR_TIME_INDEX); }
    static uint32_t AttrValue() { return RUDOAttribute::Pack(GetTypeID(), ATTR_VALUE_INDEX); }

    RUDOAnimCurveBase() { JB_RTTI_INIT(RUDONode); }

    // --- the kind's operations, in slot order ------------------------------------------
    virtual void ApplyValueAttrOp(RUDOAttribute& attr, uint32_t op) = 0;
    // The change of value from span0 to span1.
    virtual void GetDelta(RUDOAttribute& attr, const RUDOAnimKeySpan& span0, const RUDOAnimKeySpan& span1) = 0;
    virtual void GetValue(RUDOAttribute& attr, const RUDOAnimKeySpan& span) = 0;
    // The kind's zero change.
    virtual void GetZero(RUDOAttribute& attr) = 0;
    // Sizes the per-key value storage.
    virtual void ReserveSamples(uint32_t count) = 0;
    // Debug drawing of the curve over its length in `resolution` segments;
    // kinds that cannot be plotted as one value draw nothing.
    virtual void Draw(uint32_t resolution) {}

    // --- node -----------------------------------------------------------------------------
    bool ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) override;

    // --- keys and spans -------------------------------------------------------------------
    uint32_t GetKeyCount() const { return static_cast<uint32_t>(mKeys.Size()); }
    // Last key time minus first key time; 0 with no keys.
    float GetLength() const;
    // No bounds check: callers stay below the key count.
    const RUDOAnimKey& GetKey(uint32_t id) const { return mKeys[id]; }
    // Does nothing when id is not below the key count.
    void SetKey(uint32_t id, float time, uint32_t mode, float weight);
    // Keeps the first keys that still fit (new ones are SMOOTH keys at time
    // 0, weight 1), then sizes the kind's values. False when allocating fails.
    // The most keys a curve holds (with their samples some 32 MiB).
    static constexpr uint32_t kMaxKeys = 1u << 20;
    bool ReserveKeys(uint32_t count);
    // The key at or before `time` (no wrapping); NO_KEY outside the keys.
    uint32_t FindKeyID(float time) const;
    float WrapTime(float time, float& cycle) const;
    RUDOAnimKeySpan GetSpan(float time) const;

    // Value at a time, and the change between two times (the zero change
    // when they are equal or the curve has fewer than two keys).
    void GetValue(RUDOAttribute& attr, float time) { GetValue(attr, GetSpan(time)); }
    void GetDelta(RUDOAttribute& attr, float t0, float t1);

    void SetTime(float time) {
        mTime = time;
        ScheduleUpdate();
    }

    // --- fields ---------------------------------------------------------------------------
    JBLeanArray<RUDOAnimKey> mKeys;
    float mTime = 0.0f;
    uint32_t mWrapMode = CLAMP;
};
