-- Script calls on the peer's classes, timed in the game's first update: a
-- call pair on a love.physics body (setTransform + getPosition) and the
-- churn of a love.math Transform (newTransform, the objects then
-- collected). BENCH_N call pairs (default 2000000); a tenth as many objects.
local common = os.getenv("BENCH_COMMON") or (love.filesystem.getSource() .. "/../../common")
local B = dofile(common .. "/bench.lua")
local N = B.number("BENCH_N", 2000000)
local body, done

function love.load()
    local world = love.physics.newWorld(0, 0)
    body = love.physics.newBody(world, 0, 0, "dynamic")
end

function love.update()
    if done then return end
    done = true
    B.report("call_ns", B.perCall(N, function(n)
        for i = 1, n do
            body:setTransform(i, 2, 0)
            local x, y = body:getPosition()
        end
    end))
    local new = love.math.newTransform
    B.report("churn_ns", B.perCall(math.floor(N / 10), function(n)
        for _ = 1, n do local m = new() end
        collectgarbage()
    end))
    love.event.quit()
end
