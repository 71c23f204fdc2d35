#include "rudo-sim/RUDOEaseDriver.h"

#include "jb-math/JBInterpolate.h"
#include "rudo-sim/RUDOSim.h"

RUDOEaseDriver::RUDOEaseDriver() { JB_RTTI_INIT(RUDOTimer); }

// The links let their nodes go as they are destroyed.
RUDOEaseDriver::~RUDOEaseDriver() = default;

RUDOEaseDriver* RUDOEaseDriver::Create() {
    RUDOSim* sim = RUDOSim::Get();
    return sim ? sim->TakeEaseDriver() : new RUDOEaseDriver;
}

float RUDOEaseDriver::GetAttrFloat(RUDONode* node, uint32_t attrID, float def) {
    if (!node || attrID == RUDOAttribute::NULL_ATTR) return def;
    RUDOAttribute attr;
    attr.Clear();
    node->ApplyAttrOp(attrID, attr, RUDOAttribute::GET);
    return attr.GetFloat(def);
}

void RUDOEaseDriver::ReserveLinks(uint32_t count) {
    if (count == mLinks.size()) return;
    try {
        mLinks.resize(count);
    } catch (...) {
        // Without memory the links stay as they were.
    }
}

void RUDOEaseDriver::SetLink(uint32_t index, RUDONode* dest, uint32_t destAttrID, float delta, uint32_t mode) {
    if (index >= mLinks.size()) return;
    RUDOEaseDriverLink& link = mLinks[index];
    link.mSource.Set(this, nullptr);
    link.mSourceAttrID = RUDOAttribute::NULL_ATTR;
    link.mDest.Set(this, dest);
    link.mDestAttrID = destAttrID;
    link.mStart = 0.0f;
    link.mTarget = delta;
    link.mMode = mode;
    link.mClipped = 0.0f;
}

void RUDOEaseDriver::SetLinkToNode(uint32_t index, RUDONode* dest, uint32_t destAttrID, RUDONode* source,
                                   uint32_t sourceAttrID, uint32_t mode) {
    if (index >= mLinks.size()) return;
    RUDOEaseDriverLink& link = mLinks[index];
    link.mSource.Set(this, source);
    link.mSourceAttrID = sourceAttrID;
    link.mDest.Set(this, dest);
    link.mDestAttrID = destAttrID;
    link.mStart = GetAttrFloat(dest, destAttrID, 0.0f);
    link.mTarget = GetAttrFloat(source, sourceAttrID, 0.0f);
    link.mMode = mode;
    link.mClipped = 0.0f;
}

uint32_t RUDOEaseDriver::SetLinksFromDeltas(RUDONode* node, uint32_t mode, const uint32_t* attrIDs, const float* deltas,
                                            uint32_t count) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (deltas[i] != 0.0f) ++n;  // a NaN counts as a change
    if (n == 0) return 0;
    ReserveLinks(n);
    uint32_t k = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (deltas[i] != 0.0f) SetLink(k++, node, attrIDs[i], deltas[i], mode);
    return n;
}

void RUDOEaseDriver::GetProgress(float& cycle, float& progress) const {
    cycle = GetCycle();
    if (!(mEndTime - mStartTime > 0.0f)) {
        // A span of no length has no progress within it: it is complete
        // once the timer has taken its one step.
        progress = 0.0f;
        return;
    }
    float p = GetNormalizedTime() - cycle;
    progress = p > 0.0f ? (p < 1.0f ? p : 1.0f) : 0.0f;  // a NaN reads as 0
}

void RUDOEaseDriver::OnUpdate(double step) {
    float c0, p0;
    GetProgress(c0, p0);
    RUDOTimer::OnUpdate(step);
    if (step == 0.0) return;
    float c1, p1;
    GetProgress(c1, p1);
    if (!(mEndTime - mStartTime > 0.0f) && c1 < 1.0f) {
        // A span of no length ends with its first step, as a run that
        // reached its end.
        mCycle = 1.0f;
        c1 = 1.0f;
    }
    // The pass after which the timer is done: clipped changes come back.
    bool last = (mMode == NORMAL || mMode == REVERSE) && IsDone();

    for (RUDOEaseDriverLink& link : mLinks) {
        if (!link.mDest) continue;
        float q0 = p0, q1 = p1;
        float increment;
        if (link.mSource) {
            if (!(mDirection > 0.0f)) continue;
            if (c0 >= 1.0f) q0 = 1.0f;
            if (c1 >= 1.0f) q1 = 1.0f;
            float before = JBInterpolate::Interpolate(link.mMode, link.mStart, link.mTarget, q0);
            link.mTarget = GetAttrFloat(link.mSource.Get(), link.mSourceAttrID, link.mTarget);
            float after = JBInterpolate::Interpolate(link.mMode, link.mStart, link.mTarget, q1);
            increment = after - before;
            AddToAttribute(link, increment, false);
        } else {
            float d = link.mTarget - link.mStart;
            if (d == 0.0f) continue;
            float before = JBInterpolate::Interpolate(link.mMode, 0.0f, d, q0) + d * c0 + link.mStart;
            float after = JBInterpolate::Interpolate(link.mMode, 0.0f, d, q1) + d * c1 + link.mStart;
            increment = after - before;
            AddToAttribute(link, increment, last);
        }
    }
}

void RUDOEaseDriver::AddToAttribute(RUDOEaseDriverLink& link, float increment, bool last) {
    if (last) {
        increment += link.mClipped;
        link.mClipped = 0.0f;
    }
    if (increment == 0.0f) return;  // a NaN is applied
    RUDONode* dest = link.mDest.Get();
    bool plain = !link.mSource;
    float before = plain ? GetAttrFloat(dest, link.mDestAttrID, 0.0f) : 0.0f;

    RUDOAttribute attr;
    attr.Clear();
    attr.SetFloat(increment);
    dest->ApplyAttrOp(link.mDestAttrID, attr, RUDOAttribute::ADD);
    dest->ScheduleUpdate();

    if (plain && !last) {
        // An attribute that clamps keeps less than it was given; remember
        // the rest for the last step.
        float after = GetAttrFloat(dest, link.mDestAttrID, 0.0f);
        float expected = before + increment;
        if (after != expected && after == after && expected == expected) link.mClipped += expected - after;
    }
}
