/*
 * Keeps a node's own colour and derives the final colour from it. Direct changes write the own
 * colour and schedule an update, while eased ones hand per-channel deltas to a driver linked to
 * the four component attributes. Update then rebuilds the final colour from the own colour and two
 * optional links, so a change shows there, and through COLOR_TRAIT in linked nodes, only after an
 * update has run.
 */
#include "rudo-sim/RUDOColor.h"

#include "rudo-sim/RUDOEaseDriver.h"

RUDOColor::RUDOColor() {
    JB_RTTI_INIT(RUDONode);
    SetWhite();
    mColor.SetWhite();
}

void RUDOColor::SetParent(RUDONode* parent) { SetAttrLink(Attr(INHERIT_COLOR), parent, Attr(COLOR_TRAIT)); }

namespace {

// 0 below 0, else at most 1; a NaN stays NaN.
float Clamp01(float v) {
    if (v < 0.0f) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

// A linked colour: a colour as it is, an integer unpacked from RGBA,
// anything else `def`.
JBColorVec LinkedColor(const RUDOAttribute& attr, const JBColorVec& def) {
    if (attr.mKind == RUDOAttribute::KIND_COLOR) {
        JBColorVec c;
        c.Set(attr.FloatAt(0), attr.FloatAt(1), attr.FloatAt(2), attr.FloatAt(3));
        return c;
    }
    if (attr.mKind == RUDOAttribute::KIND_INT) return JBColorVec::FromRGBA(static_cast<uint32_t>(attr.IntValue()));
    return def;
}

}  // namespace

bool RUDOColor::ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) {
    if (!RUDOAttribute::IsOwnedBy(attrID, GetTypeID())) return RUDONode::ApplyAttrOp(attrID, attr, op);
    float* components[4] = {&mR, &mG, &mB, &mA};
    uint32_t index = RUDOAttribute::GetIndex(attrID);
    if (index <= ATTR_A_COL) {
        float& c = *components[index];
        // The clamp follows every operation: adding 0.5 to 0.8 stores 1, and even a GET of 1.5
        // hands out 1.5 but leaves 1 in the field.
        c = Clamp01(RUDOAttribute::ApplyFloat(attr, c, op, RUDOAttribute::ATTR_READ_WRITE));
        return true;
    }
    if (index == COLOR_TRAIT) {
        if (op == RUDOAttribute::GET) attr.SetColor(mColor);
        // Read-only: SET and ADD are answered with true but leave the final colour as it was.
        attr.mFlags = RUDOAttribute::ATTR_READ;
        return true;
    }
    return false;
}

void RUDOColor::MoveColorBy(const JBColorVec& d) {
    // A NaN part counts as no change here (it is added with any other).
    auto still = [](float v) { return !(v < 0.0f || v > 0.0f); };
    if (still(d.mR) && still(d.mG) && still(d.mB) && still(d.mA)) return;
    mR += d.mR;
    mG += d.mG;
    mB += d.mB;
    mA += d.mA;
    ScheduleUpdate();
}

void RUDOColor::SeekColorTo(const JBColorVec& color) {
    if (color.IsEqual(*this)) return;
    static_cast<JBColorVec&>(*this) = color;
    ScheduleUpdate();
}

RUDOEaseDriver* RUDOColor::MoveColor(const JBColorVec& d, float length, uint32_t mode) {
    // Written as a negation so that a NaN length also takes the immediate path.
    if (!(length > 0.0f)) {
        MoveColorBy(d);
        return nullptr;
    }
    const uint32_t ids[4] = {Attr(ATTR_R_COL), Attr(ATTR_G_COL), Attr(ATTR_B_COL), Attr(ATTR_A_COL)};
    const float deltas[4] = {d.mR, d.mG, d.mB, d.mA};
    RUDOEaseDriver* driver = RUDOEaseDriver::Create();
    driver->SetLinksFromDeltas(this, mode, ids, deltas, 4);
    driver->StartEase(length);
    return driver;
}

RUDOEaseDriver* RUDOColor::SeekColor(const JBColorVec& color, float length, uint32_t mode) {
    if (!(length > 0.0f)) {
        SeekColorTo(color);
        return nullptr;
    }
    const uint32_t ids[4] = {Attr(ATTR_R_COL), Attr(ATTR_G_COL), Attr(ATTR_B_COL), Attr(ATTR_A_COL)};
    // Deltas are measured from the own colour at the time of the call: going from 0.25 to 1 gives
    // 0.75.
    const float deltas[4] = {color.mR - mR, color.mG - mG, color.mB - mB, color.mA - mA};
    RUDOEaseDriver* driver = RUDOEaseDriver::Create();
    driver->SetLinksFromDeltas(this, mode, ids, deltas, 4);
    driver->StartEase(length);
    return driver;
}

void RUDOColor::Update() {
    // Starting afresh from the own colour keeps links from piling up over successive updates.
    mColor = *static_cast<JBColorVec*>(this);
    RUDOAttribute attr;
    attr.Clear();
    if (GetLinkedValue(Attr(INHERIT_COLOR), attr)) {
        JBColorVec white;
        white.SetWhite();
        // Multiplied before the addition, so the parent does not scale the added part: own 0.5,
        // inherited 0.5 and added 0.25 give 0.5, not 0.375.
        mColor.Modulate(LinkedColor(attr, white));
    }
    attr.Clear();
    if (GetLinkedValue(Attr(ADD_COLOR), attr)) {
        // A source that is no colour adds nothing.
        JBColorVec none;
        none.Set(0, 0, 0, 0);
        mColor.Add(LinkedColor(attr, none));
    }
}
