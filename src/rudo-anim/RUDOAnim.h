// Animations: timers that play curves onto node attributes.
//
// Each link binds one curve to one attribute of one target node. Every step
// the timer advances and each link writes the curve's value at the new time
// (SET), or, when relative, adds the curve's change since the old time (ADD).
//
//     anim->ReserveLinks(1);
//     anim->SetLink(0, curve, prop, RUDOThing::AttrX(), false);   // span end = curve length
//     anim->Start(nullptr, false);
#pragma once

#include "rudo-anim/RUDOAnimCurveBase.h"
#include "rudo-sim/RUDOTimer.h"

// The curve and target are held for scripts by the animation (LuaRetain),
// taken and given back only by RUDOAnim, so links stay plain values that
// the link array can copy.
struct RUDOAnimLink {
    RUDOAnimCurveBase* mCurve = nullptr;
    RUDONode* mTarget = nullptr;
    // The same objects as held: their Lua-object bases, found while they
    // were alive, so that giving them back never has to look into them.
    RUDOLuaObject* mCurveHold = nullptr;
    RUDOLuaObject* mTargetHold = nullptr;
    uint32_t mAttrID = 0;
    bool mRelative = false;
};

class RUDOAnim : public virtual RUDOTimer {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOAnim)
    RUDOAnim() { JB_RTTI_INIT(RUDOTimer); }
    ~RUDOAnim() override;

    // Advances the timer, then applies the links between the old and new time.
    void OnUpdate(double step) override;

    // Ignored when the index is not below the link count, without a target,
    // or when the target lacks the attribute. A curve stretches the length,
    // and the timer's span end follows it.
    void SetLink(uint32_t index, RUDOAnimCurveBase* curve, RUDONode* target, uint32_t attrID, bool relative);
    // Empties every link and sizes the array to count (length and span stay).
    bool ReserveLinks(uint32_t count);
    // Links an animation may drive: one per attribute of many nodes.
    static constexpr uint32_t kMaxLinks = 1u << 20;
    void ClearLinks();
    // The absolute links at one time; every linked target is scheduled.
    void Apply(float time);
    // Relative links add their change from t0 to t1, the others take the
    // value at t1 (equal times: Apply(t0)).
    void Apply(float t0, float t1);

    float mLength = 0.0f;
    JBLeanArray<RUDOAnimLink> mLinks;

private:
    // Retains the new object before releasing the old one.
    template <class T>
    void Hold(T*& slot, RUDOLuaObject*& hold, T* object);
};
