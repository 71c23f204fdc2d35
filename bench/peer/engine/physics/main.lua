-- BENCH_N Box2D bodies (default 1000: boxes and circles stacked 40 to a row
-- on a static ground, 1 metre a unit, gravity (0, -10)) in a world stepped
-- 1/60 s a frame with 10 velocity and 10 position iterations, the world
-- running as an action. Nothing is drawn but the cleared frame.
-- BENCH_WARM, BENCH_FRAMES as in bench.lua.
local common = os.getenv("BENCH_COMMON") or "../../common"
local B = dofile(common .. "/bench.lua")
local E = dofile(common .. "/engine.lua")
local N = B.number("BENCH_N", 1000)

E.open("physics")
local layer = E.layer()
RUDORenderMgr.setRender({layer})

local world = RUDOBox2DWorld.new()
world:setUnitsToMeters(1)
world:setGravity(0, -10)
world:setIterations(10, 10)
local ground = world:addBody(RUDOBox2DBody.STATIC)
ground:addRect(-30, -1, 30, 0)
for i = 0, N - 1 do
    local x = (i % 40) * 1.0 - 20.0 + 0.05 * (math.floor(i / 40) % 3)
    local y = 1.0 + math.floor(i / 40) * 1.0
    local body = world:addBody(RUDOBox2DBody.DYNAMIC, x, y)
    local fixture = i % 2 == 1 and body:addCircle(0, 0, 0.4) or body:addRect(-0.4, -0.4, 0.4, 0.4)
    fixture:setDensity(1)
    body:resetMassData()
end
world:start()

E.onFrame(B.frameTimer(E.quit))
