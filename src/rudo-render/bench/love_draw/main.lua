-- The peer of draw_bench.cpp: N one-pixel lines, then N circle outlines of
-- 32 segments, drawn per frame with love.graphics.line and
-- love.graphics.circle over a 640x480 window, frames presented.
-- Run: love love_draw [shapes per frame] [frames]; prints
-- "lines_per_s <n>" and "circles_per_s <n>" (best of 3 runs each).
local function shapes(n)
    local xs, ys = {}, {}
    for i = 1, n do
        xs[i] = (i * 37) % 600 + 20
        ys[i] = (i * 53) % 440 + 20
    end
    return xs, ys
end

local function frame(body)
    love.event.pump()
    love.graphics.origin()
    love.graphics.clear(0, 0, 0, 1)
    love.graphics.setColor(1, 1, 1, 1)
    love.graphics.setLineWidth(1)
    body()
    love.graphics.present()
end

function love.run()
    local args = love.arg.parseGameArguments(arg)
    local n = tonumber(args[1]) or 2000
    local frames = tonumber(args[2]) or 100
    local xs, ys = shapes(n)
    local kinds = {
        lines = function()
            for i = 1, n do love.graphics.line(xs[i], ys[i], xs[i] + 15, ys[i] + 7) end
        end,
        circles = function()
            for i = 1, n do love.graphics.circle("line", xs[i], ys[i], 10, 32) end
        end,
    }
    for _, kind in ipairs({"lines", "circles"}) do
        local best = math.huge
        for round = 1, 3 do
            frame(kinds[kind])
            local start = love.timer.getTime()
            for f = 1, frames do frame(kinds[kind]) end
            love.graphics.getStats()
            best = math.min(best, love.timer.getTime() - start)
        end
        print(string.format("%s_per_s %.0f", kind, n * frames / best))
    end
    return function() return 0 end
end
