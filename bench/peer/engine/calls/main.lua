-- Script calls on real engine classes, timed in the game's first step: a
-- call pair on a Box2D body (setTransform + getPosition) and the churn of
-- an engine object (RUDOMatrix.new, the objects then collected and deleted).
-- BENCH_N call pairs (default 2000000); a tenth as many objects.
local common = os.getenv("BENCH_COMMON") or "../../common"
local B = dofile(common .. "/bench.lua")
local E = dofile(common .. "/engine.lua")
local N = B.number("BENCH_N", 2000000)

E.open("calls")
local world = RUDOBox2DWorld.new()
local body = world:addBody(RUDOBox2DBody.DYNAMIC, 0, 0)
local new = RUDOMatrix.new
-- The engine's full collection (in a step the host replaces collectgarbage,
-- as collection belongs to the step): every collection until nothing more
-- goes, the objects' deletion included.
local collect = RUDOSim.forceGC
_G.benchWorld = world -- the body lives while its world does

local done = false
E.onFrame(function()
    if done then return end -- the loop may run a step more before it stops
    done = true
    B.report("call_ns", B.perCall(N, function(n)
        for i = 1, n do
            body:setTransform(i, 2, 0)
            local x, y = body:getPosition()
        end
    end))
    B.report("churn_ns", B.perCall(math.floor(N / 10), function(n)
        for _ = 1, n do local m = new() end
        collect()
    end))
    E.quit()
end)
