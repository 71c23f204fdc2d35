/*
 * Puts the floor test into the world's collision filtering and creates game bodies. The world's
 * constructor installs the shared filter, which is then asked about fixture pairs. The AddDQBody
 * that reports a refusal checks its arguments first, then calls the plain one.
 */
#include "kesp-game/DQBox2DWorld.h"

#include "kesp-game/DQBox2DBody.h"

bool DQBox2DContactFilter::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
    const DQBox2DBody* a = AsType<DQBox2DBody>(RUDOBox2DBody::FromB2(fixtureA->GetBody()));
    const DQBox2DBody* b = AsType<DQBox2DBody>(RUDOBox2DBody::FromB2(fixtureB->GetBody()));
    const bool box2d = b2ContactFilter::ShouldCollide(fixtureA, fixtureB);
    if (!a || !b) return box2d;
    return DQBox2DBody::FloorRangesOverlap(*a, *b) && box2d;
}

DQBox2DContactFilter& DQBox2DContactFilter::Shared() {
    static DQBox2DContactFilter filter;
    return filter;
}

DQBox2DWorld::DQBox2DWorld() {
    JB_RTTI_INIT(RUDOBox2DWorld);
    mWorld->SetContactFilter(&DQBox2DContactFilter::Shared());
}

DQBox2DWorld::~DQBox2DWorld() {
    // Runs before the base destructor, so mWorld can still be detached here.
    if (mWorld) mWorld->SetContactFilter(nullptr);
}

DQBox2DBody* DQBox2DWorld::AddDQBody(uint32_t type, float x, float y, RUDOBox2DRefusal& why) {
    why = CheckNewBody(type, x, y);
    return why == RUDOBox2DRefusal::NONE ? AddDQBody(type, x, y) : nullptr;
}

DQBox2DBody* DQBox2DWorld::AddDQBody(uint32_t type, float x, float y) {
    // Tested before the new, so a busy world leaves no unowned body behind.
    if (IsLocked()) return nullptr;
    return static_cast<DQBox2DBody*>(AddBody(type, x, y, new DQBox2DBody));
}
