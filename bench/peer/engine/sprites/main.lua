-- N moving 16x16 sprites, each a graphics prop moved by setLoc each step.
-- BENCH_N sprites (default 10000); BENCH_WARM, BENCH_FRAMES as in bench.lua.
local common = os.getenv("BENCH_COMMON") or "../../common"
local B = dofile(common .. "/bench.lua")
local E = dofile(common .. "/engine.lua")
local N = B.number("BENCH_N", 10000)

E.open("sprites")
local layer = E.layer()
local deck = RUDOSpriteDeck2D.new()
deck:setTexture(E.texture(16, 16, function(x, y) return x / 16, y / 16, 1, 1 end))
deck:setRect(0, 0, 16, 16)

local s = B.sprites(N, E.WIDTH, E.HEIGHT)
local partition = layer:getLayerPartition()
local props = {}
for i = 1, N do
    local prop = RUDOGraphicsProp.new()
    prop:setDeck(deck)
    prop:setLoc(s.xs[i], s.ys[i])
    prop:setPartition(partition)
    props[i] = prop
end
RUDORenderMgr.setRender({layer})

local tick = B.frameTimer(E.quit)
E.onFrame(function()
    tick()
    B.move(s)
    local xs, ys = s.xs, s.ys
    for i = 1, N do props[i]:setLoc(xs[i], ys[i]) end
end)
