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

}  // namespace

RUDO_LUA_FACE(RUDOBox2DBody) {
    using B = RUDOBox2DBody;
    face.Constants({{"DYNAMIC", B::DYNAMIC}, {"KINEMATIC", B::KINEMATIC}, {"STATIC", B::STATIC}});
    face.Methods({
        // --- shapes: fixtures from numbers or a table of x, y pairs ------------------------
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
        {"addCircle", "UNNN",
         [](B& self, RUDOLuaCall& call) {
             float x = call.Next(0.0f), y = call.Next(0.0f), r = call.Next(1.0f);
             RUDOBox2DRefusal why;
             RUDOBox2DFixture* circle = self.AddCircle(x, y, r, why);
             RUDOBox2DReturn(call, circle, why, "addCircle");
         }},
        {"addEdges", "U*",
         [](B& self, RUDOLuaCall& call) {
             int m = static_cast<int>(call.GetLength(call.Position())) / 2;
             std::vector<b2Vec2> points = NextPointsBox2D(call, m);
             std::vector<RUDOBox2DFixture*> edges;
             if (!RUDOBox2DReport(call, self.AddEdges(points, edges), "addEdges")) return;
             lua_State* L = call;
             lua_createtable(L, static_cast<int>(edges.size()), 0);
             for (size_t k = 0; k < edges.size(); ++k) {
                 call.Push(static_cast<RUDOLuaObject*>(edges[k]));
                 lua_rawseti(L, -2, static_cast<int>(k + 1));
             }
             call.Returned(1);
         }},
        {"addPolygon", "U*",
         [](B& self, RUDOLuaCall& call) {
             std::vector<b2Vec2> points = NextPointsBox2D(call, b2_maxPolygonVertices);
             RUDOBox2DRefusal why;
             RUDOBox2DFixture* polygon = self.AddPolygon(points, why);
             RUDOBox2DReturn(call, polygon, why, "addPolygon", static_cast<int>(points.size()));
         }},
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
        {"applyAngularImpulse", "UN*",
         [](B& self, RUDOLuaCall& call) {
             float impulse = call.Next(0.0f);
             bool wake = call.Next(true);
             RUDOBox2DReport(call, self.ApplyAngularImpulse(impulse, wake), "applyAngularImpulse");
         }},
        {"applyForce", "UNN***",
         [](B& self, RUDOLuaCall& call) {
             float fx = call.Next(0.0f), fy = call.Next(0.0f), px = call.Next(0.0f), py = call.Next(0.0f);
             bool wake = call.Next(true);
             RUDOBox2DReport(call, self.ApplyForce(fx, fy, px, py, wake), "applyForce");
         }},
        {"applyLinearImpulse", "UNN***",
         [](B& self, RUDOLuaCall& call) {
             float ix = call.Next(0.0f), iy = call.Next(0.0f), px = call.Next(0.0f), py = call.Next(0.0f);
             bool wake = call.Next(true);
             RUDOBox2DReport(call, self.ApplyLinearImpulse(ix, iy, px, py, wake), "applyLinearImpulse");
         }},
        {"applyTorque", "U**",
         [](B& self, RUDOLuaCall& call) {
             float torque = call.Next(0.0f);
             bool wake = call.Next(true);
             RUDOBox2DReport(call, self.ApplyTorque(torque, wake), "applyTorque");
         }},

        // --- life and contacts --------------------------------------------------------------
        {"destroy", "U",
         [](B& self, RUDOLuaCall& call) {
             if (NeedBodyBox2D(self, call) && self.mWorld) self.mWorld->ScheduleDestruction(&self);
         }},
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
        {"getAngle", "U",
         [](B& self, RUDOLuaCall& call) {
             if (NeedBodyBox2D(self, call)) call.Return(self.mBody->GetAngle() * RUDO_BOX2D_R2D);
         }},
        {"getAngularVelocity", "U",
         [](B& self, RUDOLuaCall& call) {
             if (NeedBodyBox2D(self, call)) call.Return(self.mBody->GetAngularVelocity() * RUDO_BOX2D_R2D);
         }},
        {"getGravityScale", "U",
         [](B& self, RUDOLuaCall& call) {
             if (NeedBodyBox2D(self, call)) call.Return(self.mBody->GetGravityScale());
         }},
        {"getInertia", "U",
         [](B& self, RUDOLuaCall& call) {
             if (NeedBodyBox2D(self, call)) call.Return(self.GetInertia());
         }},
        {"getLinearVelocity", "U",
         [](B& self, RUDOLuaCall& call) {
             if (NeedBodyBox2D(self, call)) ReturnInUnitsBox2D(call, self.GetLinearVelocity());
         }},
        {"getLocalCenter", "U",
         [](B& self, RUDOLuaCall& call) {
             if (NeedBodyBox2D(self, call)) ReturnInUnitsBox2D(call, self.GetLocalCenter());
         }},
        {"getMass", "U",
         [](B& self, RUDOLuaCall& call) {
             if (NeedBodyBox2D(self, call)) call.Return(self.mBody->GetMass());
         }},
        {"getPosition", "U",
         [](B& self, RUDOLuaCall& call) {
             if (NeedBodyBox2D(self, call)) ReturnInUnitsBox2D(call, self.GetPosition());
         }},
        {"getWorldCenter", "U",
         [](B& self, RUDOLuaCall& call) {
             if (NeedBodyBox2D(self, call)) ReturnInUnitsBox2D(call, self.GetWorldCenter());
         }},
        {"isActive", "U",
         [](B& self, RUDOLuaCall& call) {
             if (NeedBodyBox2D(self, call)) call.Return(self.mBody->IsEnabled());
         }},
        {"isAwake", "U",
         [](B& self, RUDOLuaCall& call) {
             if (NeedBodyBox2D(self, call)) call.Return(self.mBody->IsAwake());
         }},
        {"isBullet", "U",
         [](B& self, RUDOLuaCall& call) {
             if (NeedBodyBox2D(self, call)) call.Return(self.mBody->IsBullet());
         }},
        {"isFixedRotation", "U",
         [](B& self, RUDOLuaCall& call) {
             if (NeedBodyBox2D(self, call)) call.Return(self.mBody->IsFixedRotation());
         }},

        // --- mass, flags and motion -----------------------------------------------------------
        {"resetMassData", "U",
         [](B& self, RUDOLuaCall& call) { RUDOBox2DReport(call, self.ResetMassData(), "resetMassData"); }},
        {"setActive", "U*",
         [](B& self, RUDOLuaCall& call) {
             bool active = call.Next(false);
             RUDOBox2DReport(call, self.SetActive(active), "setActive");
         }},
        {"setAngularDamping", "UN",
         [](B& self, RUDOLuaCall& call) {
             float damping = call.Next(0.0f);
             RUDOBox2DReport(call, self.SetAngularDamping(damping), "setAngularDamping");
         }},
        {"setAngularVelocity", "U*",
         [](B& self, RUDOLuaCall& call) {
             float degrees = call.Next(0.0f);
             RUDOBox2DReport(call, self.SetAngularVelocity(degrees), "setAngularVelocity");
         }},
        {"setAwake", "U*",
         [](B& self, RUDOLuaCall& call) {
             bool awake = call.Next(true);
             if (NeedBodyBox2D(self, call)) self.mBody->SetAwake(awake);
         }},
        {"setBullet", "U*",
         [](B& self, RUDOLuaCall& call) {
             bool bullet = call.Next(true);
             if (NeedBodyBox2D(self, call)) self.mBody->SetBullet(bullet);
         }},
        {"setFixedRotation", "U*",
         [](B& self, RUDOLuaCall& call) {
             bool fixed = call.Next(true);
             RUDOBox2DReport(call, self.SetFixedRotation(fixed), "setFixedRotation");
         }},
        {"setGravityScale", "UN",
         [](B& self, RUDOLuaCall& call) {
             float scale = call.Next(0.0f);
             RUDOBox2DReport(call, self.SetGravityScale(scale), "setGravityScale");
         }},
        {"setLinearDamping", "UN",
         [](B& self, RUDOLuaCall& call) {
             float damping = call.Next(0.0f);
             RUDOBox2DReport(call, self.SetLinearDamping(damping), "setLinearDamping");
         }},
        {"setLinearVelocity", "U**",
         [](B& self, RUDOLuaCall& call) {
             float vx = call.Next(0.0f), vy = call.Next(0.0f);
             RUDOBox2DReport(call, self.SetLinearVelocity(vx, vy), "setLinearVelocity");
         }},
        {"setMassData", "UN***",
         [](B& self, RUDOLuaCall& call) {
             // Mass, inertia, centre x and y: omitted values keep the body's own.
             float values[4];
             const float* given[4];
             for (int i = 0; i < 4; ++i) {
                 bool number = call.NextType() == LUA_TNUMBER;
                 values[i] = call.Next(0.0f);
                 given[i] = number ? &values[i] : nullptr;
             }
             RUDOBox2DReport(call, self.SetMassData(given[0], given[1], given[2], given[3]), "setMassData");
         }},
        {"setSleepingAllowed", "U*",
         [](B& self, RUDOLuaCall& call) {
             bool allowed = call.Next(true);
             if (NeedBodyBox2D(self, call)) self.mBody->SetSleepingAllowed(allowed);
         }},
        {"setTransform", "U***",
         [](B& self, RUDOLuaCall& call) {
             float x = call.Next(0.0f), y = call.Next(0.0f), angle = call.Next(0.0f);
             RUDOBox2DReport(call, self.SetTransform(x, y, angle), "setTransform");
         }},
        {"setType", "UN",
         [](B& self, RUDOLuaCall& call) {
             uint32_t type = call.Next(0u);
             RUDOBox2DReport(call, self.SetType(type), "setType");
         }},
    });
}
