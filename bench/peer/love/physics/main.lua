-- BENCH_N bodies (default 1000: boxes and circles stacked 40 to a row on a
-- static ground, 1 metre a unit, gravity (0, -10)) in a love.physics world
-- stepped 1/60 s a frame with 10 velocity and 10 position iterations.
-- Nothing is drawn but the cleared frame. BENCH_WARM, BENCH_FRAMES as in
-- bench.lua.
local common = os.getenv("BENCH_COMMON") or (love.filesystem.getSource() .. "/../../common")
local B = dofile(common .. "/bench.lua")
local N = B.number("BENCH_N", 1000)
local world, tick

function love.load()
    love.physics.setMeter(1)
    world = love.physics.newWorld(0, -10, true)
    local ground = love.physics.newBody(world, 0, 0, "static")
    love.physics.newFixture(ground, love.physics.newRectangleShape(0, -0.5, 60, 1))
    for i = 0, N - 1 do
        local x = (i % 40) * 1.0 - 20.0 + 0.05 * (math.floor(i / 40) % 3)
        local y = 1.0 + math.floor(i / 40) * 1.0
        local body = love.physics.newBody(world, x, y, "dynamic")
        local shape = i % 2 == 1 and love.physics.newCircleShape(0.4) or love.physics.newRectangleShape(0.8, 0.8)
        love.physics.newFixture(body, shape, 1)
    end
    tick = B.frameTimer(love.event.quit)
end

function love.update()
    tick()
    world:update(1 / 60, 10, 10)
end
