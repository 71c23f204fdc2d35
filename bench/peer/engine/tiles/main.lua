-- A map of BENCH_N x BENCH_N cells (default 1024) of 16x16 tiles from a
-- 4x4 sheet, scrolled across the window by (3, 2) pixels a frame: a grid
-- drawn by a graphics grid prop. BENCH_WARM, BENCH_FRAMES as in bench.lua.
local common = os.getenv("BENCH_COMMON") or "../../common"
local B = dofile(common .. "/bench.lua")
local E = dofile(common .. "/engine.lua")
local SIZE, TILE = B.number("BENCH_N", 1024), 16

E.open("tiles")
local layer, camera = E.layer()
local deck = RUDOTileDeck2D.new()
deck:setSize(4, 4)
deck:setTexture(E.texture(64, 64, function(x, y)
    local i = math.floor(y / 16) * 4 + math.floor(x / 16)
    return i * 16 / 255, (x % 16) * 16 / 255, (y % 16) * 16 / 255, 1
end))
local grid = RUDOGrid.new()
grid:setSize(SIZE, SIZE, TILE, TILE)
for y = 1, SIZE do
    for x = 1, SIZE do grid:setTile(x, y, ((x - 1) * 7 + (y - 1) * 13) % 16 + 1) end
end
local map = RUDOGraphicsGridProp.new()
map:setDeck(deck)
map:setGrid(grid)
map:setPartition(layer:getLayerPartition())
RUDORenderMgr.setRender({layer})

local tick = B.frameTimer(E.quit)
local frame = 0
E.onFrame(function()
    tick()
    local ox, oy = (frame * 3) % (SIZE * TILE - E.WIDTH), (frame * 2) % (SIZE * TILE - E.HEIGHT)
    camera:setLoc(E.WIDTH / 2 + ox, E.HEIGHT / 2 + oy)
    frame = frame + 1
end)
