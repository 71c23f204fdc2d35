// Keyed curves: the key search, time wrapping and spans.
#include "rudo-anim/RUDOAnimCurveBase.h"

#include <cmath>

#include "jb-math/JBInterpolate.h"

bool RUDOAnimCurveBase::ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) {
    if (!RUDOAttribute::IsOwnedBy(attrID, GetTypeID())) return RUDONode::ApplyAttrOp(attrID, attr, op);
    switch (RUDOAttribute::GetIndex(attrID)) {
        case ATTR_TIME_INDEX:
            mTime = RUDOAttribute::ApplyFloat(attr, mTime, op, RUDOAttribute::ATTR_READ_WRITE);
            return true;
        // The base owns the id, but only the curve kind knows its value type, so the operation is
        // passed on. The answer is true whatever the kind does with it.
        case ATTR_VALUE_INDEX: ApplyValueAttrOp(attr, op); return true;
        default: return false;
    }
}

float RUDOAnimCurveBase::GetLength() const {
    if (mKeys.Size() == 0) return 0.0f;
    return mKeys[mKeys.Size() - 1].mTime - mKeys[0].mTime;
}

// Stores the key where it is told and does not sort. Callers must give times that rise with the
// index, because GetLength and FindKeyID rely on that order.
void RUDOAnimCurveBase::SetKey(uint32_t id, float time, uint32_t mode, float weight) {
    if (id >= mKeys.Size()) return;
    mKeys[id] = RUDOAnimKey{time, mode, weight};
}

bool RUDOAnimCurveBase::ReserveKeys(uint32_t count) {
    if (mKeys.ResizeAndFill(count, RUDOAnimKey{0.0f, JBInterpolate::SMOOTH, 1.0f}) != JB_LEAN_OK) return false;
    ReserveSamples(count);
    return true;
}

// Binary search that keeps the time between keys lo and hi until they are neighbours. With keys at
// 0, 1, 2, 3 and time 1.5, lo becomes 1, then hi becomes 2, and key 1 is returned.
uint32_t RUDOAnimCurveBase::FindKeyID(float time) const {
    // Must come first: with no keys, the count minus one below would wrap around.
    if (mKeys.Size() == 0) return NO_KEY;
    uint32_t lo = 0, hi = GetKeyCount() - 1;
    if (time < mKeys[0].mTime || time > mKeys[hi].mTime) return NO_KEY;
    while (hi - lo > 1) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (time > mKeys[mid].mTime) lo = mid;
        else if (time < mKeys[mid].mTime) hi = mid;
        else return mid;
    }
    // Written as "not greater" so that a time that is not a number ends at hi.
    return !(mKeys[hi].mTime > time) ? hi : lo;
}

float RUDOAnimCurveBase::WrapTime(float t, float& cycle) const {
    cycle = 0.0f;
    if (mKeys.Size() == 0) return t;
    const float first = mKeys[0].mTime;
    const float length = GetLength();
    // One key (or keys all at one time): every time is that key's.
    if (length == 0.0f) return first;

    // Position in whole lengths from the first key. With keys from 1 to 3, time 4.5 gives 1.75:
    // CLAMP ends at 3, WRAP at 2.5, MIRROR at 1.5, and APPEND at 2.5 with cycle 1.
    float d = (t - first) / length;
    switch (mWrapMode) {
        case CLAMP:
            if (d < 0.0f) d = 0.0f;
            else if (d > 1.0f) d = 1.0f;
            break;
        // The exact time of the last key gives 1 and so folds to the first key.
        case WRAP: d = d - std::floor(d); break;
        case MIRROR: {
            // The parity is taken in floating point: no integer conversion
            // can overflow for far-away times.
            float n = std::floor(d);
            // For negative odd n the remainder is -1, so the test is against 0 and not 1.
            d = std::fmod(n, 2.0f) != 0.0f ? 1.0f - (d - n) : d - n;
            break;
        }
        case APPEND: {
            float n = std::floor(d);
            // Negative before the first key, so APPEND also carries the curve on backwards.
            cycle = n;
            d = d - n;
            break;
        }
        // An unknown mode holds the curve at its first key.
        default: d = 0.0f; break;
    }
    const float w = d * length + first;
    // An in-range time keeps its exact value.
    if (d != 0.0f && d != 1.0f && w - 0.00001f < t && t < w + 0.00001f) return t;
    return w;
}

RUDOAnimKeySpan RUDOAnimCurveBase::GetSpan(float time) const {
    RUDOAnimKeySpan span;
    if (mKeys.Size() == 0) return span;
    const float t = WrapTime(time, span.mCycle);
    span.mKeyID = FindKeyID(t);
    const uint32_t last = GetKeyCount() - 1;
    // The last key has no successor to ease towards, so its span keeps fraction 0.
    if (span.mKeyID == NO_KEY || span.mKeyID >= last) return span;
    const RUDOAnimKey& key = mKeys[span.mKeyID];
    if (key.mMode == JBInterpolate::FLAT || t == key.mTime) return span;
    const RUDOAnimKey& next = mKeys[span.mKeyID + 1];
    // Keys at 1 and 3 with time 2.5 give 0.75. The test avoids dividing by zero when two keys
    // share a time.
    if (next.mTime > key.mTime) span.mTime = (t - key.mTime) / (next.mTime - key.mTime);
    return span;
}

void RUDOAnimCurveBase::GetDelta(RUDOAttribute& attr, float t0, float t1) {
    if (t0 != t1 && mKeys.Size() >= 2) GetDelta(attr, GetSpan(t0), GetSpan(t1));
    else GetZero(attr);
}
