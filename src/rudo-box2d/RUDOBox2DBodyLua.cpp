// Script face of the physics body: shapes, forces and impulses, velocities,
// mass data, flags, the transform and the body type. The body does the
// work and says why it refuses (RUDOBox2DBodyOps.cpp); the rows read, call
// and report.
#include <vector>

#include "rudo-box2d/RUDOBox2DBody.h"
#include "rudo-box2d/RUDOBox2DFixture.h"
#include "rudo-box2d/RUDOBox2DReportFace.h"
#include "rudo-box2d/RUDOBox2DWorld.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

// Reads numbers x1, y1, x2, y2 ... of the table at `index` (iteration order,
// a value that is not a number as 0) into at most `max` points.
void ReadPointsBox2D(RUDOLuaCall& call, int index, std::vector<b2Vec2>& out, int max) {
    lua_State* L = call;
    out.clear();
    if (!lua_istable(L, index)) return;
    float x = 0.0f;
    bool haveX = false;
    lua_pushnil(L);
    while (static_cast<int>(out.size()) < max && lua_next(L, index) != 0) {
        float v = lua_type(L, -1) == LUA_TNUMBER ? static_cast<float>(lua_tonumber(L, -1)) : 0.0f;
        lua_pop(L, 1);
        if (!haveX) {
            x = v;
            haveX = true;
        } else {
            out.push_back(b2Vec2(x, v));
            haveX = false;
        }
    }
    if (static_cast<int>(out.size()) >= max) lua_pop(L, 1);  // the key left by the early stop
}

// The table of points at the next position, of at most `max` points.
std::vector<b2Vec2> NextPointsBox2D(RUDOLuaCall& call, int max) {
    std::vector<b2Vec2> points;
    ReadPointsBox2D(call, call.Position(), points, max);
    call.Skip();
    return points;
}

bool NeedBodyBox2D(RUDOBox2DBody& self, RUDOLuaCall& call) {
    return RUDOBox2DReport(call, self.mBody ? RUDOBox2DRefusal::NONE : RUDOBox2DRefusal::MISSING_BODY, "");
}

void ReturnInUnitsBox2D(RUDOLuaCall& call, const b2Vec2& v) { call.Return(v.x, v.y); }

// The next argument in `slot` when it is a number (and `slot` then
// returned), else null: a value the script left out.
const float* NextGivenBox2D(RUDOLuaCall& call, float& slot) {
    const bool number = call.NextType() == LUA_TNUMBER;
    slot = call.Next(0.0f);
    return number ? &slot : nullptr;
}

// A list (1-based) of the fixtures.
void ReturnListBox2D(RUDOLuaCall& call, const std::vector<RUDOBox2DFixture*>& fixtures) {
    lua_State* L = call;
    lua_createtable(L, static_cast<int>(fixtures.size()), 0);
    for (size_t k = 0; k < fixtures.size(); ++k) {
        call.Push(static_cast<RUDOLuaObject*>(fixtures[k]));
        lua_rawseti(L, -2, static_cast<int>(k + 1));
    }
    call.Returned(1);
}

}  // namespace

/// local world = RUDOBox2DWorld.new()
/// local body = world:addBody(RUDOBox2DBody.DYNAMIC, 0, 10)
/// body:addCircle(0, 0, 1):setDensity(1)
/// body:resetMassData()
RUDO_LUA_FACE(RUDOBox2DBody) {
    using B = RUDOBox2DBody;
    face.Constants({
        /// Body type for addBody and setType: moved by forces, gravity and collisions.
        {"DYNAMIC", B::DYNAMIC},
        /// Body type for addBody and setType: moved only by the velocity a script sets, pushes dynamic bodies, ignores
        /// forces.
        {"KINEMATIC", B::KINEMATIC},
        /// Body type for addBody and setType (the default, 0): never moves; walls and ground.
        {"STATIC", B::STATIC},
    });
    face.Methods({
        // --- shapes: fixtures from numbers or a table of x, y pairs ------------------------
        /// (coords: table {x1, y1, x2, y2, ...} [world units], loop: boolean = false) -> fixture: RUDOBox2DFixture
        /// Adds a chain of edges through the points (an open chain continues straight on at its ends; loop closes it).
        /// Needs at least four numbers and an even count (a loop at least three points), else logs the vertex-count
        /// error and returns nothing; points closer together than Box2D's slop or not finite are refused as a bad
        /// value.
        {"addChain", "U**",
         [](B& self, RUDOLuaCall& call) {
             int n = static_cast<int>(call.GetLength(call.Position()));
             // A count the chain refuses reads nothing.
             std::vector<b2Vec2> points = NextPointsBox2D(call, n >= 4 && n % 2 == 0 ? n / 2 : 0);
             bool loop = call.Next(false);
             RUDOBox2DRefusal why;
             RUDOBox2DFixture* chain = self.AddChain(n, points, loop, why);
             RUDOBox2DReturn(call, chain, why, "addChain", n);
         }},
        /// (x: number [world units] = 0, y: number = 0, radius: number = 1) -> fixture: RUDOBox2DFixture
        /// Adds a circle centred at (x, y) in the body's own frame. A negative or non-finite radius is refused (error
        /// logged, nothing returned).
        {"addCircle", "UNNN",
         [](B& self, RUDOLuaCall& call) {
             float x = call.Next(0.0f), y = call.Next(0.0f), r = call.Next(1.0f);
             RUDOBox2DRefusal why;
             RUDOBox2DFixture* circle = self.AddCircle(x, y, r, why);
             RUDOBox2DReturn(call, circle, why, "addCircle");
         }},
        /// (coords: table {x1, y1, x2, y2, ...} [world units]) -> fixtures: table
        /// Adds one two-sided edge per two points (points 1-2, 3-4, ...), each its own fixture, and returns them in a
        /// list (1-based); a trailing odd point is left out. An empty table adds nothing and says nothing.
        {"addEdges", "U*",
         [](B& self, RUDOLuaCall& call) {
             int m = static_cast<int>(call.GetLength(call.Position())) / 2;
             std::vector<b2Vec2> points = NextPointsBox2D(call, m);
             std::vector<RUDOBox2DFixture*> edges;
             if (RUDOBox2DReport(call, self.AddEdges(points, edges), "addEdges")) ReturnListBox2D(call, edges);
         }},
        /// (coords: table {x1, y1, x2, y2, ...} [world units]) -> fixture: RUDOBox2DFixture
        /// Adds a convex polygon of 3 to 8 points in the body's frame (its convex hull is used). Another count logs the
        /// vertex-count error; points that make no area are refused as a bad value; either way nothing is returned.
        {"addPolygon", "U*",
         [](B& self, RUDOLuaCall& call) {
             std::vector<b2Vec2> points = NextPointsBox2D(call, b2_maxPolygonVertices);
             RUDOBox2DRefusal why;
             RUDOBox2DFixture* polygon = self.AddPolygon(points, why);
             RUDOBox2DReturn(call, polygon, why, "addPolygon", static_cast<int>(points.size()));
         }},
        /// (x0: number [world units], y0: number, x1: number, y1: number, degrees: number = 0) -> fixture: RUDOBox2DFixture
        /// Adds a box between two corners (in either order) in the body's frame, turned about its centre by the angle.
        /// The angle is in degrees here, like every other angle of the class.
        {"addRect", "UNNNN*",
         [](B& self, RUDOLuaCall& call) {
             float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             // Degrees, like every other angle of the class.
             float angle = call.Next(0.0f);
             RUDOBox2DRefusal why;
             RUDOBox2DFixture* box = self.AddRect(x0, y0, x1, y1, angle, why);
             RUDOBox2DReturn(call, box, why, "addRect");
         }},

        // --- forces and impulses (wake: default true) -------------------------------------
        /// (impulse: number, wake: boolean = true) -> nothing
        /// Gives the body a sudden spin (changes its angular velocity at once); the impulse is in world units squared
        /// and is multiplied by the units-to-meters factor twice.
        {"applyAngularImpulse", "UN*",
         [](B& self, RUDOLuaCall& call) {
             float impulse = call.Next(0.0f);
             bool wake = call.Next(true);
             RUDOBox2DReport(call, self.ApplyAngularImpulse(impulse, wake), "applyAngularImpulse");
         }},
        /// (fx: number, fy: number, px: number [world units] = 0, py: number = 0, wake: boolean = true) -> nothing
        /// Pushes the body for this step with the force applied at the world point (px, py); the point defaults to the
        /// world origin, not the body's centre, so a force without a point also turns the body. Apply it every step for
        /// a steady push.
        {"applyForce", "UNN***",
         [](B& self, RUDOLuaCall& call) {
             float fx = call.Next(0.0f), fy = call.Next(0.0f), px = call.Next(0.0f), py = call.Next(0.0f);
             bool wake = call.Next(true);
             RUDOBox2DReport(call, self.ApplyForce(fx, fy, px, py, wake), "applyForce");
         }},
        /// (ix: number, iy: number, px: number [world units] = 0, py: number = 0, wake: boolean = true) -> nothing
        /// Changes the body's velocity at once (a kick or a jump), applied at the world point (px, py), which defaults
        /// to the world origin rather than the body's centre.
        {"applyLinearImpulse", "UNN***",
         [](B& self, RUDOLuaCall& call) {
             float ix = call.Next(0.0f), iy = call.Next(0.0f), px = call.Next(0.0f), py = call.Next(0.0f);
             bool wake = call.Next(true);
             RUDOBox2DReport(call, self.ApplyLinearImpulse(ix, iy, px, py, wake), "applyLinearImpulse");
         }},
        /// (torque: number, wake: boolean = true) -> nothing
        /// Turns the body with a torque for this step (in world units squared, scaled twice by the units-to-meters
        /// factor); apply it every step for a steady turn.
        {"applyTorque", "U**",
         [](B& self, RUDOLuaCall& call) {
             float torque = call.Next(0.0f);
             bool wake = call.Next(true);
             RUDOBox2DReport(call, self.ApplyTorque(torque, wake), "applyTorque");
         }},

        // --- life and contacts --------------------------------------------------------------
        /// () -> nothing
        /// Removes the body with its fixtures and joints from the world; called from a collision handler it waits until
        /// the step ends. The object stays, detached: its other methods then log the missing-body error.
        {"destroy", "U",
         [](B& self, RUDOLuaCall& call) {
             if (NeedBodyBox2D(self, call) && self.mWorld) self.mWorld->ScheduleDestruction(&self);
         }},
        /// (touchingOnly: boolean = false) -> body, body, ...: RUDOBox2DBody
        /// The bodies this body has contacts with, as several results (not a table); one result per fixture pair, so a
        /// body may come more than once. Without touchingOnly, bounding-box overlaps that do not touch count too.
        /// Nothing when it has no contact.
        {"getContactList", "U*",
         [](B& self, RUDOLuaCall& call) {
             bool touchingOnly = call.Next(false);
             std::vector<RUDOBox2DBody*> others;
             if (!RUDOBox2DReport(call, self.GetContacts(touchingOnly, others), "getContactList")) return;
             for (RUDOBox2DBody* other : others) {
                 lua_checkstack(call, 2);
                 call.Return(static_cast<RUDOLuaObject*>(other));
             }
         }},

        // --- state in units and degrees -----------------------------------------------------
        /// () -> degrees: number
        /// The body's angle, counter-clockwise.
        {"getAngle", "U",
         [](B& self, RUDOLuaCall& call) {
             if (NeedBodyBox2D(self, call)) call.Return(self.mBody->GetAngle() * RUDO_BOX2D_R2D);
         }},
        /// () -> degreesPerSecond: number
        /// How fast the body turns.
        {"getAngularVelocity", "U",
         [](B& self, RUDOLuaCall& call) {
             if (NeedBodyBox2D(self, call)) call.Return(self.mBody->GetAngularVelocity() * RUDO_BOX2D_R2D);
         }},
        /// () -> scale: number
        /// How much of the world's gravity acts on the body (1 by default).
        {"getGravityScale", "U",
         [](B& self, RUDOLuaCall& call) {
             if (NeedBodyBox2D(self, call)) call.Return(self.mBody->GetGravityScale());
         }},
        /// () -> inertia: number
        /// The rotational inertia about the body's origin, in mass times world units squared (divided twice by the
        /// units-to-meters factor).
        {"getInertia", "U",
         [](B& self, RUDOLuaCall& call) {
             if (NeedBodyBox2D(self, call)) call.Return(self.GetInertia());
         }},
        /// () -> vx: number [world units per second], vy: number
        /// The velocity of the body's origin.
        {"getLinearVelocity", "U",
         [](B& self, RUDOLuaCall& call) {
             if (NeedBodyBox2D(self, call)) ReturnInUnitsBox2D(call, self.GetLinearVelocity());
         }},
        /// () -> x: number [world units], y: number
        /// The centre of mass in the body's own frame.
        {"getLocalCenter", "U",
         [](B& self, RUDOLuaCall& call) {
             if (NeedBodyBox2D(self, call)) ReturnInUnitsBox2D(call, self.GetLocalCenter());
         }},
        /// () -> mass: number
        /// The body's mass, from its fixtures' densities and areas in meters (0 for static and kinematic bodies).
        {"getMass", "U",
         [](B& self, RUDOLuaCall& call) {
             if (NeedBodyBox2D(self, call)) call.Return(self.mBody->GetMass());
         }},
        /// () -> x: number [world units], y: number
        /// Where the body's origin is in the world.
        {"getPosition", "U",
         [](B& self, RUDOLuaCall& call) {
             if (NeedBodyBox2D(self, call)) ReturnInUnitsBox2D(call, self.GetPosition());
         }},
        /// () -> x: number [world units], y: number
        /// Where the body's centre of mass is in the world.
        {"getWorldCenter", "U",
         [](B& self, RUDOLuaCall& call) {
             if (NeedBodyBox2D(self, call)) ReturnInUnitsBox2D(call, self.GetWorldCenter());
         }},
        /// () -> active: boolean
        /// Whether the body takes part in the simulation (see setActive).
        {"isActive", "U",
         [](B& self, RUDOLuaCall& call) {
             if (NeedBodyBox2D(self, call)) call.Return(self.mBody->IsEnabled());
         }},
        /// () -> awake: boolean
        /// Whether the body is being simulated now; a body that rests falls asleep until something touches or moves it.
        {"isAwake", "U",
         [](B& self, RUDOLuaCall& call) {
             if (NeedBodyBox2D(self, call)) call.Return(self.mBody->IsAwake());
         }},
        /// () -> bullet: boolean
        /// Whether the body is treated as a fast bullet (see setBullet).
        {"isBullet", "U",
         [](B& self, RUDOLuaCall& call) {
             if (NeedBodyBox2D(self, call)) call.Return(self.mBody->IsBullet());
         }},
        /// () -> fixed: boolean
        /// Whether the body is kept from turning.
        {"isFixedRotation", "U",
         [](B& self, RUDOLuaCall& call) {
             if (NeedBodyBox2D(self, call)) call.Return(self.mBody->IsFixedRotation());
         }},

        // --- mass, flags and motion -----------------------------------------------------------
        /// () -> nothing
        /// Recomputes mass, centre and inertia from the fixtures, undoing setMassData. Refused while the world is
        /// stepping (from a collision handler).
        {"resetMassData", "U",
         [](B& self, RUDOLuaCall& call) { RUDOBox2DReport(call, self.ResetMassData(), "resetMassData"); }},
        /// (active: boolean = false) -> nothing
        /// Takes the body out of the simulation or puts it back; an inactive body neither moves nor collides. Trap:
        /// called with no argument it deactivates. Refused while the world is stepping.
        {"setActive", "U*",
         [](B& self, RUDOLuaCall& call) {
             bool active = call.Next(false);
             RUDOBox2DReport(call, self.SetActive(active), "setActive");
         }},
        /// (damping: number = 0) -> nothing
        /// Slows the body's turning over time (0 none; values around 0.1 to 1 are usual).
        {"setAngularDamping", "UN",
         [](B& self, RUDOLuaCall& call) {
             float damping = call.Next(0.0f);
             RUDOBox2DReport(call, self.SetAngularDamping(damping), "setAngularDamping");
         }},
        /// (degreesPerSecond: number = 0) -> nothing
        /// Sets how fast the body turns, in degrees per second; a static body ignores it, a non-zero value wakes the
        /// body.
        {"setAngularVelocity", "U*",
         [](B& self, RUDOLuaCall& call) {
             float degrees = call.Next(0.0f);
             RUDOBox2DReport(call, self.SetAngularVelocity(degrees), "setAngularVelocity");
         }},
        /// (awake: boolean = true) -> nothing
        /// Wakes the body or puts it to sleep (which also stops it).
        {"setAwake", "U*",
         [](B& self, RUDOLuaCall& call) {
             bool awake = call.Next(true);
             if (NeedBodyBox2D(self, call)) self.mBody->SetAwake(awake);
         }},
        /// (bullet: boolean = true) -> nothing
        /// Marks a fast dynamic body for continuous collision against other dynamic bodies, so that it does not pass
        /// through thin ones.
        {"setBullet", "U*",
         [](B& self, RUDOLuaCall& call) {
             bool bullet = call.Next(true);
             if (NeedBodyBox2D(self, call)) self.mBody->SetBullet(bullet);
         }},
        /// (fixed: boolean = true) -> nothing
        /// Keeps the body from turning (a player character standing upright) or lets it turn again. Refused while the
        /// world is stepping.
        {"setFixedRotation", "U*",
         [](B& self, RUDOLuaCall& call) {
             bool fixed = call.Next(true);
             RUDOBox2DReport(call, self.SetFixedRotation(fixed), "setFixedRotation");
         }},
        /// (scale: number = 0) -> nothing
        /// How much of the world's gravity acts on the body: 1 all, 0 none, negative upwards. Trap: called with no
        /// argument it sets 0.
        {"setGravityScale", "UN",
         [](B& self, RUDOLuaCall& call) {
             float scale = call.Next(0.0f);
             RUDOBox2DReport(call, self.SetGravityScale(scale), "setGravityScale");
         }},
        /// (damping: number = 0) -> nothing
        /// Slows the body's movement over time, like air resistance (0 none).
        {"setLinearDamping", "UN",
         [](B& self, RUDOLuaCall& call) {
             float damping = call.Next(0.0f);
             RUDOBox2DReport(call, self.SetLinearDamping(damping), "setLinearDamping");
         }},
        /// (vx: number [world units per second] = 0, vy: number = 0) -> nothing
        /// Sets the body's velocity; a static body ignores it, a non-zero value wakes the body.
        {"setLinearVelocity", "U**",
         [](B& self, RUDOLuaCall& call) {
             float vx = call.Next(0.0f), vy = call.Next(0.0f);
             RUDOBox2DReport(call, self.SetLinearVelocity(vx, vy), "setLinearVelocity");
         }},
        /// (mass: number, inertia: number = current, cx: number [world units] = current, cy: number = current) -> nothing
        /// Overrides the body's mass, its rotational inertia about the origin (mass times world units squared) and its
        /// centre of mass in the body's frame; each value left out (or not a number) keeps the body's own. An inertia
        /// too small for the centre given is refused; refused too while the world is stepping.
        {"setMassData", "UN***",
         [](B& self, RUDOLuaCall& call) {
             // Mass, inertia, centre x and y: omitted values keep the body's own.
             float v[4];
             const float *mass = NextGivenBox2D(call, v[0]), *inertia = NextGivenBox2D(call, v[1]);
             const float *x = NextGivenBox2D(call, v[2]), *y = NextGivenBox2D(call, v[3]);
             RUDOBox2DReport(call, self.SetMassData(mass, inertia, x, y), "setMassData");
         }},
        /// (allowed: boolean = true) -> nothing
        /// Lets the body fall asleep when it rests, or keeps it always awake (false also wakes it).
        {"setSleepingAllowed", "U*",
         [](B& self, RUDOLuaCall& call) {
             bool allowed = call.Next(true);
             if (NeedBodyBox2D(self, call)) self.mBody->SetSleepingAllowed(allowed);
         }},
        /// (x: number [world units] = 0, y: number = 0, degrees: number = 0) -> nothing
        /// Puts the body at (x, y) with that angle at once (a teleport: nothing pushes in between). Refused while the
        /// world is stepping.
        {"setTransform", "U***",
         [](B& self, RUDOLuaCall& call) {
             float x = call.Next(0.0f), y = call.Next(0.0f), angle = call.Next(0.0f);
             RUDOBox2DReport(call, self.SetTransform(x, y, angle), "setTransform");
         }},
        /// (type: number = STATIC) -> nothing
        /// Makes the body STATIC, KINEMATIC or DYNAMIC. Another number is refused; refused too while the world is
        /// stepping.
        {"setType", "UN",
         [](B& self, RUDOLuaCall& call) {
             uint32_t type = call.Next(0u);
             RUDOBox2DReport(call, self.SetType(type), "setType");
         }},
    });
}
