-- A map of BENCH_N x BENCH_N cells (default 1024) of 16x16 tiles from a
-- 4x4 sheet, scrolled across the window by (3, 2) pixels a frame: each
-- frame the visible cells go into a SpriteBatch that is drawn. BENCH_WARM,
-- BENCH_FRAMES as in bench.lua.
local common = os.getenv("BENCH_COMMON") or (love.filesystem.getSource() .. "/../../common")
local B = dofile(common .. "/bench.lua")
local SIZE, TILE = B.number("BENCH_N", 1024), 16
local quads, batch, tick, frame = {}, nil, nil, 0
local cells = {}

function love.load()
    local data = love.image.newImageData(64, 64)
    data:mapPixel(function(x, y)
        local i = math.floor(y / 16) * 4 + math.floor(x / 16)
        return i * 16 / 255, (x % 16) * 16 / 255, (y % 16) * 16 / 255, 1
    end)
    local sheet = love.graphics.newImage(data)
    for i = 0, 15 do
        quads[i + 1] = love.graphics.newQuad((i % 4) * 16, math.floor(i / 4) * 16, 16, 16, 64, 64)
    end
    -- The map as data, as the engine's grid holds it.
    for y = 1, SIZE do
        local row = {}
        for x = 1, SIZE do row[x] = ((x - 1) * 7 + (y - 1) * 13) % 16 + 1 end
        cells[y] = row
    end
    batch = love.graphics.newSpriteBatch(sheet, 82 * 47, "stream")
    tick = B.frameTimer(love.event.quit)
end

function love.update() tick() end

function love.draw()
    local ox, oy = (frame * 3) % (SIZE * TILE - 1280), (frame * 2) % (SIZE * TILE - 720)
    frame = frame + 1
    batch:clear()
    local x0, y0 = math.floor(ox / TILE), math.floor(oy / TILE)
    local x1, y1 = math.min(SIZE - 1, math.floor((ox + 1280) / TILE)), math.min(SIZE - 1, math.floor((oy + 720) / TILE))
    for y = y0, y1 do
        local row = cells[y + 1]
        for x = x0, x1 do batch:add(quads[row[x + 1]], x * TILE - ox, y * TILE - oy) end
    end
    love.graphics.draw(batch)
end
