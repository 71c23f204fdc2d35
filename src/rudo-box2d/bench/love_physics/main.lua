-- The peer of physics_step_bench.cpp: the same scene in love.physics
-- (1 metre per unit), stepped with 10 velocity and 10 position iterations.
-- Run: love love_physics [bodies] [steps]; prints "ms <total>" (best of 3).
function love.load(args)
    local n = tonumber(args[1]) or 1000
    local steps = tonumber(args[2]) or 600
    love.physics.setMeter(1)
    local best = math.huge
    for round = 1, 3 do
        local world = love.physics.newWorld(0, -10, true)
        local ground = love.physics.newBody(world, 0, 0, "static")
        love.physics.newFixture(ground, love.physics.newRectangleShape(0, -0.5, 60, 1))
        for i = 0, n - 1 do
            local x = (i % 40) * 1.0 - 20.0 + 0.05 * (math.floor(i / 40) % 3)
            local y = 1.0 + math.floor(i / 40) * 1.0
            local b = love.physics.newBody(world, x, y, "dynamic")
            local shape = i % 2 == 1 and love.physics.newCircleShape(0.4) or love.physics.newRectangleShape(0.8, 0.8)
            love.physics.newFixture(b, shape, 1)
        end
        local start = love.timer.getTime()
        for s = 1, steps do world:update(1 / 60, 10, 10) end
        best = math.min(best, love.timer.getTime() - start)
        world:destroy()
    end
    print(string.format("ms %.3f", best * 1000))
    love.event.quit()
end
