/*
 * Keeps a body's floor and height and tells whether two bodies share a floor. The setters store a
 * value, then refilter the fixtures. Box2D's next filtering reads the stored values again through
 * FloorRangesOverlap.
 */
#include "kesp-game/DQBox2DBody.h"

#include <cmath>

#include "rudo-sim/RUDOTransform.h"

namespace {

struct FloorRange {
    float low, high;
};

FloorRange RangeOfBody(const DQBox2DBody& body) {
    const float f = static_cast<float>(body.mFloor);
    const float h = body.mHeight;
    // Floor 2 with height -1 gives 1 to 2: low stays at or below high, as the overlap test
    // requires.
    return h < 0 ? FloorRange{f + h, f} : FloorRange{f, f + h};
}

}  // namespace

bool DQBox2DBody::FloorRangesOverlap(const DQBox2DBody& a, const DQBox2DBody& b) {
    const FloorRange ra = RangeOfBody(a), rb = RangeOfBody(b);
    return !(rb.low > ra.high || ra.low > rb.high);
}

void DQBox2DBody::SetHeight(double height) {
    mHeight = static_cast<float>(std::trunc(height));
    Refilter();
}

void DQBox2DBody::Refilter() {
    if (!mBody) return;
    for (b2Fixture* f = mBody->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
}

float DQBox2DBody::GetForwardSpeed() const {
    const float u = GetUnitsToMeters();
    const b2Transform& t = mBody->GetTransform();
    // Needs mBody; the script face checks it first.
    return (t.p.x / u) * t.q.c + (t.p.y / u) * t.q.s;
}

bool DQBox2DBody::ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) {
    if (RUDOAttribute::IsOwnedBy(attrID, RUDOTransform::GetTypeID()) &&
        RUDOAttribute::GetIndex(attrID) == RUDOTransform::ATTR_Z_LOC)
        return true;
    return RUDOBox2DBody::ApplyAttrOp(attrID, attr, op);
}
