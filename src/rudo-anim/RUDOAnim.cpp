// Animations: links, and applying them at a time or between two.
#include "rudo-anim/RUDOAnim.h"

// Swaps the object a link refers to, keeping the script hold in step with the pointer. Setting the
// same object again returns early, so a link never takes a second hold on it. A null object just
// empties the slot.
template <class T>
void RUDOAnim::Hold(T*& slot, RUDOLuaObject*& hold, T* object) {
    if (slot == object) return;
    RUDOLuaObject* base = object;
    if (base) LuaRetain(base);
    RUDOLuaObject* old = hold;
    slot = object;
    hold = base;
    // Released last, when slot and hold already name the new object, so nothing set off by the
    // release can find the old one through this link.
    if (old) LuaRelease(old);
}

// Gives the holds back and nothing more: at runtime close the held objects
// may already be gone, and LuaRelease copes with that.
RUDOAnim::~RUDOAnim() {
    ClearLinks();
    mLength = 0.0f;
}

void RUDOAnim::OnUpdate(double step) {
    const float t0 = GetTime();
    // The old time has to be read before this call, which moves the timer; relative links need
    // both ends of the step.
    DoStep(static_cast<float>(step));
    const float t1 = GetTime();
    Apply(t0, t1);
}

void RUDOAnim::SetLink(uint32_t index, RUDOAnimCurveBase* curve, RUDONode* target, uint32_t attrID, bool relative) {
    // All checks come before the first write, so a refused call leaves the earlier link as it was.
    if (index >= mLinks.Size() || !target || !target->CheckAttr(attrID)) return;
    RUDOAnimLink& link = mLinks[index];
    Hold(link.mCurve, link.mCurveHold, curve);
    Hold(link.mTarget, link.mTargetHold, target);
    link.mRelative = relative;
    link.mAttrID = attrID;
    if (curve) {
        // The length is read only here and only grows: linking curves of 2 and then 1 seconds
        // leaves it at 2, and keys changed later do not count until the curve is linked again.
        const float length = curve->GetLength();
        if (length > mLength) mLength = length;
        mEndTime = mLength;
    }
}

void RUDOAnim::ClearLinks() {
    for (uint64_t i = 0; i < mLinks.Size(); ++i) {
        Hold(mLinks[i].mCurve, mLinks[i].mCurveHold, static_cast<RUDOAnimCurveBase*>(nullptr));
        Hold(mLinks[i].mTarget, mLinks[i].mTargetHold, static_cast<RUDONode*>(nullptr));
    }
    // Links are plain values that release nothing themselves, so the holds must be given back
    // before the array shrinks.
    mLinks.Resize(0);
}

bool RUDOAnim::ReserveLinks(uint32_t count) {
    // The old links are gone even when the resize then fails.
    ClearLinks();
    return mLinks.Resize(count) == JB_LEAN_OK;
}

void RUDOAnim::Apply(float time) {
    RUDOAttribute attr;
    for (uint64_t i = 0; i < mLinks.Size(); ++i) {
        RUDOAnimLink& link = mLinks[i];
        if (!link.mCurve || !link.mTarget) continue;
        // A single time has no change to add, so a relative link writes nothing here.
        if (!link.mRelative) {
            attr.Clear();
            link.mCurve->GetValue(attr, time);
            link.mTarget->ApplyAttrOp(link.mAttrID, attr, RUDOAttribute::SET);
        }
        link.mTarget->ScheduleUpdate();
    }
}

void RUDOAnim::Apply(float t0, float t1) {
    if (t0 == t1) {
        Apply(t0);
        return;
    }
    RUDOAttribute attr;
    for (uint64_t i = 0; i < mLinks.Size(); ++i) {
        RUDOAnimLink& link = mLinks[i];
        if (!link.mCurve || !link.mTarget) continue;
        // One attribute serves all links; clearing it keeps the previous link's value out of this
        // one.
        attr.Clear();
        if (link.mRelative) {
            // On a straight curve from 0 to 10 over one second, a step from 0.5 to 0.75 adds 2.5
            // here, while an absolute link would be set to 7.5.
            link.mCurve->GetDelta(attr, t0, t1);
            link.mTarget->ApplyAttrOp(link.mAttrID, attr, RUDOAttribute::ADD);
        } else {
            link.mCurve->GetValue(attr, t1);
            link.mTarget->ApplyAttrOp(link.mAttrID, attr, RUDOAttribute::SET);
        }
        link.mTarget->ScheduleUpdate();
    }
}
