// DQBox2DBody: a physics body of the game, standing on a floor and reaching
// a height measured in floors. Two game bodies collide only when their floor
// ranges overlap (DQBox2DContactFilter, in DQBox2DWorld.h), besides Box2D's
// own filter. The floor and height live here, not in Box2D: a change takes
// effect once the body's fixtures are refiltered, which the setters do.
#pragma once

#include <cstdint>

#include "rudo-box2d/RUDOBox2DBody.h"

class DQBox2DBody : public RUDOBox2DBody {
public:
    RUDO_LUA_FACTORY_CLASS(DQBox2DBody)
    DQBox2DBody() { JB_RTTI_INIT(RUDOBox2DBody); }

    // [floor + height, floor] for a negative height, else [floor, floor +
    // height]; ranges that only touch overlap.
    static bool FloorRangesOverlap(const DQBox2DBody& a, const DQBox2DBody& b);

    void SetFloor(int32_t floor) {
        mFloor = floor;
        Refilter();
    }
    // Whole floors only: the height is cut toward zero.
    void SetHeight(double height);
    // Box2D filters every contact of the body's fixtures again at the next
    // step and looks for new pairs.
    void Refilter();
    // The body's position in units projected on its own x axis.
    float GetForwardSpeed() const;

    // Node attributes as the engine body's; the z location is claimed and
    // left alone (a body has none).
    bool ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) override;

    int32_t mFloor = 0;
    float mHeight = 0.5f;
};
