/*
 * Ties a script object to a Box2D fixture in both directions: the object holds the b2Fixture
 * pointer, and the fixture's user data holds the object's address. SetFixture makes the link;
 * Destroy removes the fixture from its body and ends it. The setters do nothing to Box2D while no
 * fixture is attached.
 */
#include "rudo-box2d/RUDOBox2DFixture.h"

#include <cmath>

#include "rudo-box2d/RUDOBox2DWorld.h"

RUDOBox2DFixture::RUDOBox2DFixture() { JB_RTTI_INIT(RUDOLuaObject); }

RUDOBox2DFixture::~RUDOBox2DFixture() {
    // The Box2D fixture stays on its body, so it must not keep the address of an object that is
    // gone.
    if (mFixture) mFixture->GetUserData().pointer = 0;
}

RUDOBox2DRefusal RUDOBox2DFixture::SetDensity(float density) {
    if (!mFixture) return RUDOBox2DRefusal::QUIET;
    const float u = GetUnitsToMeters();
    // Density is mass per area: at a factor of 0.1, 2 per square unit becomes 200 per square
    // metre.
    const float d = density / (u * u);
    if (!(d >= 0.0f) || !std::isfinite(d)) return RUDOBox2DRefusal::BAD_VALUE;
    // Box2D does not update the body's mass here; that takes a call to the body's ResetMassData.
    mFixture->SetDensity(d);
    return RUDOBox2DRefusal::NONE;
}

RUDOBox2DRefusal RUDOBox2DFixture::SetSensor(bool sensor) {
    if (!mFixture) return RUDOBox2DRefusal::QUIET;
    if (mWorld && mWorld->IsLocked()) return RUDOBox2DRefusal::LOCKED;
    mFixture->SetSensor(sensor);
    return RUDOBox2DRefusal::NONE;
}

void RUDOBox2DFixture::SetFilter(uint32_t category, uint32_t mask, int32_t group) {
    if (!mFixture) return;
    b2Filter filter = mFixture->GetFilterData();
    // Box2D's filter fields have 16 bits, so higher bits are cut off: 0x10001 becomes 1.
    filter.categoryBits = static_cast<uint16>(category);
    filter.maskBits = static_cast<uint16>(mask);
    filter.groupIndex = static_cast<int16>(group);
    mFixture->SetFilterData(filter);
}

void RUDOBox2DFixture::SetFixture(b2Fixture* fixture) {
    mFixture = fixture;
    if (fixture) fixture->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
}

void RUDOBox2DFixture::Destroy() {
    if (mFixture) {
        b2Fixture* fixture = mFixture;
        // Box2D reports the end of the fixture's touching contacts first;
        // handlers then still see the fixture attached.
        fixture->GetBody()->DestroyFixture(fixture);
    }
    // Cleared only after Box2D is done, so that the destructor and a second Destroy find nothing
    // left to release.
    mFixture = nullptr;
    mWorld = nullptr;
}
