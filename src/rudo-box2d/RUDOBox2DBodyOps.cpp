// What scripts ask of a body, in the world's units and degrees: shapes,
// forces and impulses, velocities, mass data, flags, the transform and the
// type. Box2D asserts on input it cannot use, which would end the process:
// every operation refuses such input first and says why.
//
// Sections: shape checks; shapes; forces and motion; mass, flags and type.
#include <algorithm>
#include <cmath>
#include <vector>

#include "rudo-box2d/RUDOBox2DBody.h"
#include "rudo-box2d/RUDOBox2DFixture.h"
#include "rudo-box2d/RUDOBox2DWorld.h"

namespace {

// ---------------------------------------------------------------------------
// Shape checks

bool AllFiniteBox2D(const std::vector<b2Vec2>& points) {
    // Box2D takes finite coordinates only; one NaN or infinity fails the whole list, while an
    // empty list passes.
    for (const b2Vec2& p : points)
        if (!RUDOBox2DFinite(p.x, p.y)) return false;
    return true;
}

// Twice the signed area of the triangle o, a, b: positive when the turn from a to b is to the
// left, zero when the three are in line. For (0,0), (1,0), (0,1) it gives 1.
float Cross3Box2D(const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Whether Box2D can make a polygon of the points: after welding points
// closer than half the linear slop, a hull of at least three vertices and
// an area Box2D accepts.
bool PolygonUsableBox2D(const std::vector<b2Vec2>& points) {
    if (!AllFiniteBox2D(points)) return false;
    // The same distance at which b2PolygonShape::Set welds points, so the count below matches what
    // Box2D would be left with.
    const float weld = 0.5f * b2_linearSlop;
    std::vector<b2Vec2> unique;
    for (const b2Vec2& p : points) {
        bool near = false;
        // Each point is compared with the points already kept, so of a close group the first one
        // given stays.
        for (const b2Vec2& q : unique)
            if (b2DistanceSquared(p, q) < weld * weld) near = true;
        if (!near) unique.push_back(p);
    }
    if (unique.size() < 3) return false;
    // The hull passes need the points from left to right, ties from the bottom up.
    std::sort(unique.begin(), unique.end(),
              [](const b2Vec2& a, const b2Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // The two passes together never store more than twice the number of points.
    std::vector<b2Vec2> hull(2 * unique.size());
    size_t k = 0;
    // Lower hull, left to right. A stored point is dropped when the next one does not turn left
    // there, so points in line with their neighbours go too.
    for (size_t i = 0; i < unique.size(); ++i) {
        while (k >= 2 && Cross3Box2D(hull[k - 2], hull[k - 1], unique[i]) <= 0.0f) --k;
        hull[k++] = unique[i];
    }
    // Upper hull, right to left. The bound t keeps this pass from dropping the lower hull's
    // points.
    for (size_t i = unique.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && Cross3Box2D(hull[k - 2], hull[k - 1], unique[i - 1]) <= 0.0f) --k;
        hull[k++] = unique[i - 1];
    }
    // The second pass ends on the starting point, which is then stored twice. A unit square leaves
    // k = 5 and a count of 4; three points in line leave k = 3 and a count of 2, which is refused.
    size_t count = k - 1;
    if (count < 3) return false;
    float area = 0.0f;
    // Sums a fan of triangles around the first hull point; the hull runs counterclockwise, so the
    // terms add up without cancelling.
    for (size_t i = 1; i + 1 < count; ++i) area += 0.5f * Cross3Box2D(hull[0], hull[i], hull[i + 1]);
    // A stricter limit than the plain b2_epsilon that MassComputableBox2D applies to polygons
    // already attached.
    return area > 4.0f * b2_epsilon;
}

// Consecutive chain vertices must lie farther apart than the linear slop.
bool ChainUsableBox2D(const std::vector<b2Vec2>& points, bool loop) {
    // The points must already be in metres, since the linear slop is a length in metres. With
    // `loop` the list must not be empty; AddChain makes sure of that.
    if (!AllFiniteBox2D(points)) return false;
    for (size_t i = 1; i < points.size(); ++i)
        if (b2DistanceSquared(points[i - 1], points[i]) <= b2_linearSlop * b2_linearSlop) return false;
    // A loop also has an edge from the last vertex back to the first, which the pass above does
    // not cover.
    if (loop && b2DistanceSquared(points.back(), points.front()) <= b2_linearSlop * b2_linearSlop) return false;
    return true;
}

// Box2D computes the mass of every fixture with density; a polygon without
// area makes it assert.
bool MassComputableBox2D(b2Body* body) {
    // Callers run this before ResetMassData, SetFixedRotation and SetType, each of which makes
    // Box2D recompute the mass from the fixtures.
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        // Box2D skips fixtures of zero density when it sums the mass, so a flat polygon does no
        // harm there.
        if (f->GetDensity() == 0.0f || f->GetType() != b2Shape::e_polygon) continue;
        const b2PolygonShape* poly = static_cast<const b2PolygonShape*>(f->GetShape());
        float area = 0.0f;
        for (int32 i = 1; i + 1 < poly->m_count; ++i)
            area += 0.5f *
                    b2Cross(poly->m_vertices[i] - poly->m_vertices[0], poly->m_vertices[i + 1] - poly->m_vertices[0]);
        // Written as a negated comparison so that a NaN area is refused as well.
        if (!(area > b2_epsilon)) return false;
    }
    return true;
}

// The points × u.
std::vector<b2Vec2> ScaledBox2D(const std::vector<b2Vec2>& points, float u) {
    std::vector<b2Vec2> out;
    out.reserve(points.size());
    for (const b2Vec2& p : points) out.push_back(b2Vec2(p.x * u, p.y * u));
    return out;
}

// Runs `change` as a busy section of the body's world: Box2D reports the
// end of every contact it destroys from inside the change, while it walks
// the body's contact list, so what a handler destroys there must wait
// until the walk is over. The change may leave the body destroyed.
template <class F>
void WhileBusyBox2D(RUDOBox2DWorld* world, F&& change) {
    // Without a world the change still runs, only with no busy section around it.
    if (world) world->BeginBusy();
    change();
    if (world) world->EndBusy();
}

// Turns the result of a check into a refusal. It also serves the chain and polygon checks, so
// BAD_VALUE can mean unusable geometry as well as a number that is not finite.
RUDOBox2DRefusal Finite(bool finite) { return finite ? RUDOBox2DRefusal::NONE : RUDOBox2DRefusal::BAD_VALUE; }

}  // namespace

using Refusal = RUDOBox2DRefusal;

// ---------------------------------------------------------------------------
// Shapes

RUDOBox2DFixture* RUDOBox2DBody::AddChain(int numbers, const std::vector<b2Vec2>& given, bool loop, Refusal& why) {
    // `numbers` must be even and at least 4, enough for two x, y pairs; 5 gives VERTEX_COUNT. The
    // first reason found is kept, because the later checks run only while `why` is NONE.
    why = !mBody ? Refusal::MISSING_BODY : numbers < 4 || numbers % 2 != 0 ? Refusal::VERTEX_COUNT : Refusal::NONE;
    // Tested before the loop's minimum, or an empty list for a loop would report VERTEX_COUNT
    // instead of QUIET.
    if (why == Refusal::NONE && given.empty()) why = Refusal::QUIET;
    if (why == Refusal::NONE && loop && given.size() < 3) why = Refusal::VERTEX_COUNT;
    if (why != Refusal::NONE) return nullptr;
    // Scaled before the check, so the spacing is judged in metres: at a factor of 0.1, vertices
    // 0.01 units apart are 0.001 m apart, below the slop of 0.005 m, and are refused.
    std::vector<b2Vec2> points = ScaledBox2D(given, GetUnitsToMeters());
    if ((why = Finite(ChainUsableBox2D(points, loop))) != Refusal::NONE) return nullptr;
    b2ChainShape chain;
    int32 count = static_cast<int32>(points.size());
    if (loop) {
        // Box2D adds the closing edge itself, so the first vertex must not be repeated at the end;
        // ChainUsableBox2D refuses such a list.
        chain.CreateLoop(points.data(), count);
    } else {
        // The ghost vertices continue the end edges straight on.
        b2Vec2 prev = points[0] + (points[0] - points[1]);
        // For a chain that ends (1,0), (2,0) the ghost vertex is (3,0). Box2D uses ghost vertices
        // to smooth contacts at the ends; they add no edge of their own.
        b2Vec2 next = points[count - 1] + (points[count - 1] - points[count - 2]);
        chain.CreateChain(points.data(), count, prev, next);
    }
    return AddFixture(chain);
}

RUDOBox2DFixture* RUDOBox2DBody::AddCircle(float x, float y, float radius, Refusal& why) {
    if (!mBody) return (why = Refusal::MISSING_BODY), nullptr;
    float u = GetUnitsToMeters();
    b2CircleShape circle;
    circle.m_p.Set(x * u, y * u);
    circle.m_radius = radius * u;
    // Checked after scaling, so a product that overflows is caught too. A radius of zero passes, a
    // negative one does not.
    why = Finite(RUDOBox2DFinite(circle.m_p.x, circle.m_p.y, circle.m_radius) && circle.m_radius >= 0.0f);
    return why == Refusal::NONE ? AddFixture(circle) : nullptr;
}

Refusal RUDOBox2DBody::AddEdges(const std::vector<b2Vec2>& given, std::vector<RUDOBox2DFixture*>& out) {
    // Cleared before the checks, so a refused call leaves an empty list and not the results of an
    // earlier one.
    out.clear();
    if (!mBody) return Refusal::MISSING_BODY;
    if (given.empty()) return Refusal::QUIET;
    std::vector<b2Vec2> points = ScaledBox2D(given, GetUnitsToMeters());
    if (!AllFiniteBox2D(points)) return Refusal::BAD_VALUE;
    // Points are taken in separate pairs, not as a strip: k = 1 uses points 0 and 1, k = 2 uses
    // points 2 and 3. With five points two edges are made and the last point is left out.
    for (size_t k = 1; 2 * k <= points.size(); ++k) {
        b2EdgeShape edge;
        edge.SetTwoSided(points[2 * k - 2], points[2 * k - 1]);
        out.push_back(AddFixture(edge));
    }
    return Refusal::NONE;
}

RUDOBox2DFixture* RUDOBox2DBody::AddPolygon(const std::vector<b2Vec2>& given, Refusal& why) {
    if (!mBody) return (why = Refusal::MISSING_BODY), nullptr;
    int count = static_cast<int>(given.size());
    // The count is limited before welding and the hull, as b2PolygonShape::Set asserts on the
    // number it is handed.
    if (count < 3 || count > b2_maxPolygonVertices) return (why = Refusal::VERTEX_COUNT), nullptr;
    std::vector<b2Vec2> points = ScaledBox2D(given, GetUnitsToMeters());
    // Four points of which two coincide still pass as a triangle; what counts is the hull that
    // remains.
    if ((why = Finite(PolygonUsableBox2D(points))) != Refusal::NONE) return nullptr;
    b2PolygonShape poly;
    // Set builds the convex hull itself, so the order and winding of the given points do not
    // matter, and a point inside the hull is dropped.
    poly.Set(points.data(), count);
    return AddFixture(poly);
}

RUDOBox2DFixture* RUDOBox2DBody::AddRect(float x0, float y0, float x1, float y1, float degrees, Refusal& why) {
    if (!mBody) return (why = Refusal::MISSING_BODY), nullptr;
    float u = GetUnitsToMeters();
    float angle = degrees * RUDO_BOX2D_D2R;
    // The corners may come in either order; sorting makes x0, y0 the lower one, from which the
    // centre is computed.
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    float hx = std::fabs(x1 - x0) * 0.5f * u, hy = std::fabs(y1 - y0) * 0.5f * u;
    // The lower corner plus the half extents. For x0 = 10, x1 = 30 and a factor of 0.1, hx is 1 m
    // and the centre lies at 2 m.
    b2Vec2 centre(x0 * u + hx, y0 * u + hy);
    if ((why = Finite(RUDOBox2DFinite(hx, hy, centre.x, centre.y, angle))) != Refusal::NONE) return nullptr;
    b2PolygonShape box;
    // The box is turned about its own centre, not about the body's origin.
    box.SetAsBox(hx, hy, centre, angle);
    return AddFixture(box);
}

// ---------------------------------------------------------------------------
// Forces and motion

Refusal RUDOBox2DBody::ApplyAngularImpulse(float impulse, bool wake) {
    if (!mBody) return Refusal::MISSING_BODY;
    // An angular impulse carries length squared, like a torque.
    float u = GetUnitsToMeters();
    // At a factor of 0.1, an impulse of 100 becomes 1. The finite check comes after this, so an
    // overflow here is refused too.
    impulse = impulse * u * u;
    if (!RUDOBox2DFinite(impulse)) return Refusal::BAD_VALUE;
    mBody->ApplyAngularImpulse(impulse, wake);
    return Refusal::NONE;
}

Refusal RUDOBox2DBody::ApplyForce(float fx, float fy, float px, float py, bool wake) {
    if (!mBody) return Refusal::MISSING_BODY;
    float u = GetUnitsToMeters();
    // Force holds length once, so it takes the factor once. The point is in world coordinates, not
    // relative to the body; a force off the centre of mass also turns the body.
    b2Vec2 f(fx * u, fy * u), p(px * u, py * u);
    if (!RUDOBox2DFinite(f.x, f.y, p.x, p.y)) return Refusal::BAD_VALUE;
    // With `wake` false Box2D ignores the force on a sleeping body; the other force and impulse
    // calls behave alike.
    mBody->ApplyForce(f, p, wake);
    return Refusal::NONE;
}

Refusal RUDOBox2DBody::ApplyLinearImpulse(float ix, float iy, float px, float py, bool wake) {
    if (!mBody) return Refusal::MISSING_BODY;
    float u = GetUnitsToMeters();
    b2Vec2 i(ix * u, iy * u), p(px * u, py * u);
    if (!RUDOBox2DFinite(i.x, i.y, p.x, p.y)) return Refusal::BAD_VALUE;
    // An impulse changes the velocity at once, while ApplyForce gathers until the next step.
    mBody->ApplyLinearImpulse(i, p, wake);
    return Refusal::NONE;
}

Refusal RUDOBox2DBody::ApplyTorque(float torque, bool wake) {
    if (!mBody) return Refusal::MISSING_BODY;
    float u = GetUnitsToMeters();
    // A torque is a force times a lever arm, so the length factor enters twice.
    torque = torque * u * u;
    if (!RUDOBox2DFinite(torque)) return Refusal::BAD_VALUE;
    mBody->ApplyTorque(torque, wake);
    return Refusal::NONE;
}

Refusal RUDOBox2DBody::GetContacts(bool touchingOnly, std::vector<RUDOBox2DBody*>& out) const {
    out.clear();
    if (!mBody) return Refusal::MISSING_BODY;
    // Box2D keeps one contact for each pair of shapes, so a body that meets this one with several
    // fixtures can appear more than once.
    for (b2ContactEdge* edge = mBody->GetContactList(); edge; edge = edge->next) {
        // The list also holds pairs whose bounding boxes overlap while the shapes do not touch.
        if (touchingOnly && !edge->contact->IsTouching()) continue;
        // A neighbour for which FromB2 gives no object is left out.
        if (RUDOBox2DBody* other = FromB2(edge->other)) out.push_back(other);
    }
    return Refusal::NONE;
}

// The getters from here to GetWorldCenter have no refusal to return and use mBody directly, so the
// caller must know that the body exists.
float RUDOBox2DBody::GetInertia() const {
    // About the body origin; inertia carries length squared.
    float u = GetUnitsToMeters();
    // At a factor of 0.1, 2 kg m² reads as 200.
    return mBody->GetInertia() / (u * u);
}

namespace {
// The reverse of the scaling on input: metres divided by the factor give world units.
b2Vec2 InUnitsBox2D(const b2Vec2& v, float u) { return b2Vec2(v.x / u, v.y / u); }
}  // namespace

b2Vec2 RUDOBox2DBody::GetLinearVelocity() const { return InUnitsBox2D(mBody->GetLinearVelocity(), GetUnitsToMeters()); }
// Relative to the body's origin and axes, unlike GetWorldCenter.
b2Vec2 RUDOBox2DBody::GetLocalCenter() const { return InUnitsBox2D(mBody->GetLocalCenter(), GetUnitsToMeters()); }
b2Vec2 RUDOBox2DBody::GetPosition() const { return InUnitsBox2D(mBody->GetPosition(), GetUnitsToMeters()); }
b2Vec2 RUDOBox2DBody::GetWorldCenter() const { return InUnitsBox2D(mBody->GetWorldCenter(), GetUnitsToMeters()); }

Refusal RUDOBox2DBody::SetAngularDamping(float damping) {
    if (!mBody) return Refusal::MISSING_BODY;
    if (!RUDOBox2DFinite(damping)) return Refusal::BAD_VALUE;
    // Damping is a rate per second with no length in it, so it is passed on unscaled.
    mBody->SetAngularDamping(damping);
    return Refusal::NONE;
}

Refusal RUDOBox2DBody::SetAngularVelocity(float degreesPerSecond) {
    if (!mBody) return Refusal::MISSING_BODY;
    float omega = degreesPerSecond * RUDO_BOX2D_D2R;
    if (!RUDOBox2DFinite(omega)) return Refusal::BAD_VALUE;
    // Box2D ignores a velocity set on a static body, and a velocity other than zero wakes a
    // sleeping one; this holds for the linear velocity too.
    mBody->SetAngularVelocity(omega);
    return Refusal::NONE;
}

Refusal RUDOBox2DBody::SetGravityScale(float scale) {
    if (!mBody) return Refusal::MISSING_BODY;
    if (!RUDOBox2DFinite(scale)) return Refusal::BAD_VALUE;
    // A plain ratio, not scaled. Box2D does not wake the body here, so a sleeping one feels the
    // change once something else wakes it.
    mBody->SetGravityScale(scale);
    return Refusal::NONE;
}

Refusal RUDOBox2DBody::SetLinearDamping(float damping) {
    if (!mBody) return Refusal::MISSING_BODY;
    if (!RUDOBox2DFinite(damping)) return Refusal::BAD_VALUE;
    mBody->SetLinearDamping(damping);
    return Refusal::NONE;
}

Refusal RUDOBox2DBody::SetLinearVelocity(float vx, float vy) {
    if (!mBody) return Refusal::MISSING_BODY;
    float u = GetUnitsToMeters();
    b2Vec2 v(vx * u, vy * u);
    if (!RUDOBox2DFinite(v.x, v.y)) return Refusal::BAD_VALUE;
    mBody->SetLinearVelocity(v);
    return Refusal::NONE;
}

Refusal RUDOBox2DBody::SetTransform(float x, float y, float degrees) {
    if (!mBody) return Refusal::MISSING_BODY;
    // Box2D does not allow a body to be moved while the world is inside a step.
    if (mWorld && mWorld->IsLocked()) return Refusal::LOCKED;
    float u = GetUnitsToMeters();
    b2Vec2 p(x * u, y * u);
    float radians = degrees * RUDO_BOX2D_D2R;
    if (!RUDOBox2DFinite(p.x, p.y, radians)) return Refusal::BAD_VALUE;
    mBody->SetTransform(p, radians);
    // Comes after the move, since Box2D's transform is the new one only then.
    RefreshTransform();
    return Refusal::NONE;
}

// ---------------------------------------------------------------------------
// Mass, flags and type

Refusal RUDOBox2DBody::ResetMassData() {
    if (!mBody) return Refusal::MISSING_BODY;
    if (mWorld && mWorld->IsLocked()) return Refusal::LOCKED;
    if (!MassComputableBox2D(mBody)) return Refusal::BAD_VALUE;
    // Recomputes the mass from the fixtures' densities, so values given through SetMassData are
    // lost.
    mBody->ResetMassData();
    return Refusal::NONE;
}

Refusal RUDOBox2DBody::SetActive(bool active) {
    if (!mBody) return Refusal::MISSING_BODY;
    // Box2D makes or destroys the body's proxies and contacts here.
    if (mWorld && mWorld->IsLocked()) return Refusal::LOCKED;
    // Copied before the busy section, so the change works on this body whatever a handler does to
    // mBody meanwhile.
    b2Body* body = mBody;
    WhileBusyBox2D(mWorld, [&] { body->SetEnabled(active); });
    return Refusal::NONE;
}

Refusal RUDOBox2DBody::SetFixedRotation(bool fixed) {
    if (!mBody) return Refusal::MISSING_BODY;
    // Box2D recomputes the mass data here.
    if (mWorld && mWorld->IsLocked()) return Refusal::LOCKED;
    if (!MassComputableBox2D(mBody)) return Refusal::BAD_VALUE;
    // When the flag changes, Box2D also sets the angular velocity to zero and drops mass data set
    // by hand.
    mBody->SetFixedRotation(fixed);
    return Refusal::NONE;
}

Refusal RUDOBox2DBody::SetMassData(const float* mass, const float* inertia, const float* centerX,
                                   const float* centerY) {
    if (!mBody) return Refusal::MISSING_BODY;
    if (mWorld && mWorld->IsLocked()) return Refusal::LOCKED;
    float u = GetUnitsToMeters();
    b2MassData data;
    // Null arguments keep the current values, so the present data is read first. It is already in
    // metres; only the values passed in are scaled.
    mBody->GetMassData(&data);
    if (mass) data.mass = *mass;
    if (inertia) data.I = *inertia * u * u;
    if (centerX) data.center.x = *centerX * u;
    if (centerY) data.center.y = *centerY * u;
    bool ok = RUDOBox2DFinite(data.mass, data.I, data.center.x, data.center.y);
    // Box2D asserts a positive inertia about the centre of mass.
    float m = data.mass > 0.0f ? data.mass : 1.0f;
    if (ok && data.I > 0.0f && !mBody->IsFixedRotation() && mBody->GetType() == b2_dynamicBody)
        ok = data.I - m * b2Dot(data.center, data.center) > 0.0f;
    if (!ok) return Refusal::BAD_VALUE;
    mBody->SetMassData(&data);
    return Refusal::NONE;
}

Refusal RUDOBox2DBody::SetType(uint32_t type) {
    if (!mBody) return Refusal::MISSING_BODY;
    if (mWorld && mWorld->IsLocked()) return Refusal::LOCKED;
    // b2_dynamicBody is the highest of the three types, and the argument is unsigned, so one
    // comparison covers the range. The mass check is needed because Box2D resets the mass data
    // when the type changes.
    if (!(type <= b2_dynamicBody && MassComputableBox2D(mBody))) return Refusal::BAD_VALUE;
    // Box2D destroys the body's contacts here.
    b2Body* body = mBody;
    WhileBusyBox2D(mWorld, [&] { body->SetType(static_cast<b2BodyType>(type)); });
    RefreshTransform();
    return Refusal::NONE;
}
