// Every body, fixture, world and arbiter method called with degenerate
// numbers (NaN, infinities, huge values, zero), outside and inside a
// collision handler, then the world stepped on: Box2D's assertions are on,
// so a value that reaches one ends the process. The process must survive.
#include <gtest/gtest.h>

#include "Box2DTestSupport.h"

// Runs one Lua script in which a helper calls the listed methods by name, passing six bad values
// in turn: as plain arguments and, for bodies, also packed in a table of eight. Its calls go
// through pcall, so an argument refused with a Lua error does not stop the calls after it. The
// helper first runs from a collision handler on a body that is not the handler's own, while the
// world is in its step, then twice between steps. Both bodies then get ordinary transforms and
// velocities again, so that the last steps start from finite state, and one is destroyed before
// the final five.
TEST_F(Box2DLuaTest, DegenerateValuesNeverReachBox2DsAssertions) {
    // Refused values may be logged many times over, so the output is held back while the script
    // runs. A name added to the method lists must match a real method: pcall on a nil function
    // returns false just as quietly as pcall on a refused value.
    BeginCapture();
    Expect(R"(
        local bad = { 0/0, 1/0, -1/0, 1e30, -1e30, 0 }
        local bodyMethods = { "addChain", "addCircle", "addEdges", "addPolygon", "addRect", "applyAngularImpulse",
            "applyForce", "applyLinearImpulse", "applyTorque", "getContactList", "resetMassData", "setActive",
            "setAngularDamping", "setAngularVelocity", "setAwake", "setBullet", "setFixedRotation",
            "setGravityScale", "setLinearDamping", "setLinearVelocity", "setMassData", "setSleepingAllowed",
            "setTransform", "setType" }
        local fixtureMethods = { "setDensity", "setFilter", "setFriction", "setRestitution", "setSensor" }
        local worldMethods = { "addBody", "getRayCast", "getRayCastAll", "getRayCastAny", "getRayCastNearest",
            "setGravity", "setIterations", "setUnitsToMeters", "setLinearSleepTolerance" }
        local function hammer(world, body, fixture)
            for _, v in ipairs(bad) do
                local t = { v, v, v, v, v, v, v, v }
                for _, m in ipairs(bodyMethods) do
                    pcall(body[m], body, v, v, v, v, true)
                    pcall(body[m], body, t, true)
                end
                for _, m in ipairs(fixtureMethods) do pcall(fixture[m], fixture, v, v, v) end
                for _, m in ipairs(worldMethods) do pcall(world[m], world, v, v, v, v) end
                pcall(world.queryAABB, world, v, v, v, v, function() return true end)
                pcall(world.getRayCast, world, 0, 0, v, v, function() return true end)
            end
            -- sane values again, so that the scene goes on
            world:setUnitsToMeters(1)
            world:setGravity(0, -10)
            world:setIterations(10, 10)
        end
        local w = RUDOBox2DWorld.new()
        w:setGravity(0, -10)
        local ground = w:addBody(0)
        local g = ground:addRect(-10, -1, 10, 0)
        local b = w:addBody(2, 0, 1)
        local f = b:addRect(-0.5, -0.5, 0.5, 0.5)
        f:setDensity(1)
        b:resetMassData()
        local victim = w:addBody(2, 3, 1)
        local vf = victim:addCircle(0, 0, 0.5)
        vf:setDensity(1)
        victim:resetMassData()
        f:setCollisionHandler(function(phase, self, other, arbiter)
            hammer(w, victim, vf)
            for _, m in ipairs({ "getContactNormal", "getContactPoints", "getContactSeparations",
                "getNormalImpulse", "getTangentImpulse", "setContactEnabled" }) do pcall(arbiter[m], arbiter, 0/0) end
        end)
        stepWorld(w, 30)
        hammer(w, victim, vf)
        hammer(w, b, f)
        victim:setTransform(3, 1, 0)
        victim:setLinearVelocity(0, 0)
        victim:setAngularVelocity(0)
        b:setTransform(0, 1, 0)
        b:setLinearVelocity(0, 0)
        b:setAngularVelocity(0)
        b:setAngularDamping(0)
        b:setLinearDamping(0)
        stepWorld(w, 30)
        b:destroy()
        stepWorld(w, 5)
    )");
    // The captured text is dropped, as no particular message is expected; what counts is that the
    // process gets this far.
    EndCapture();
}
