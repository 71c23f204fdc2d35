-- A fountain of BENCH_N particles (default 10000) in a ParticleSystem: N/2
-- emitted a second for a lifetime of 2 s, directions 60 to 120 degrees,
-- speeds 25 to 35, gravity (0, -30) with y up, colour from red to yellow,
-- a 2x2 plain white image. Stepped 1/60 s a frame. BENCH_WARM (150),
-- BENCH_FRAMES as in bench.lua.
local common = os.getenv("BENCH_COMMON") or (love.filesystem.getSource() .. "/../../common")
local B = dofile(common .. "/bench.lua")
local N = B.number("BENCH_N", 10000)
local system, tick

function love.load()
    local data = love.image.newImageData(2, 2)
    data:mapPixel(function() return 1, 1, 1, 1 end)
    system = love.graphics.newParticleSystem(love.graphics.newImage(data), N)
    system:setEmissionRate(N / 2)
    system:setParticleLifetime(2, 2)
    system:setDirection(-math.pi / 2) -- up on a y-down screen
    system:setSpread(math.pi / 3)
    system:setSpeed(25, 35)
    system:setLinearAcceleration(0, 30, 0, 30)
    system:setColors(1, 0, 0, 1, 1, 1, 0, 1)
    system:setPosition(640, 600)
    system:start()
    tick = B.frameTimer(love.event.quit)
end

function love.update()
    tick()
    system:update(1 / 60)
end

function love.draw() love.graphics.draw(system) end
