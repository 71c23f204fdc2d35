-- N moving 16x16 sprites drawn with love.graphics.draw each (BENCH_MODE
-- "draw") or through a SpriteBatch refilled each frame ("batch").
-- BENCH_N sprites (default 10000); BENCH_WARM, BENCH_FRAMES as in bench.lua.
local common = os.getenv("BENCH_COMMON") or (love.filesystem.getSource() .. "/../../common")
local B = dofile(common .. "/bench.lua")
local N = B.number("BENCH_N", 10000)
local batched = os.getenv("BENCH_MODE") == "batch"
local s, image, batch, tick

function love.load()
    local data = love.image.newImageData(16, 16)
    data:mapPixel(function(x, y) return x / 16, y / 16, 1, 1 end)
    image = love.graphics.newImage(data)
    s = B.sprites(N, 1280, 720)
    if batched then batch = love.graphics.newSpriteBatch(image, N, "stream") end
    tick = B.frameTimer(love.event.quit)
end

function love.update()
    tick()
    B.move(s)
end

function love.draw()
    local xs, ys = s.xs, s.ys
    if batched then
        batch:clear()
        for i = 1, N do batch:add(xs[i], ys[i]) end
        love.graphics.draw(batch)
    else
        local draw = love.graphics.draw
        for i = 1, N do draw(image, xs[i], ys[i]) end
    end
end
