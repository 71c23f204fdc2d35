-- A page of text (bench.lua's 300 words) laid out anew each frame, wrapped
-- to 600 pixels in DejaVu Sans at 14 pixels, and drawn: a text label whose
-- text is set each step (the two versions of the page in turn). BENCH_FONT
-- names the font file; BENCH_WARM, BENCH_FRAMES as in bench.lua.
local common = os.getenv("BENCH_COMMON") or "../../common"
local B = dofile(common .. "/bench.lua")
local E = dofile(common .. "/engine.lua")
local FONT = os.getenv("BENCH_FONT") or "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

E.open("text")
-- Text runs y down: a layer whose y grows downward, its origin at the
-- window's centre, as the peer's window counts pixels from the top left.
local viewport = RUDOViewport.new()
viewport:setSize(0, 0, E.WIDTH, E.HEIGHT)
viewport:setScale(E.WIDTH, -E.HEIGHT)
local layer = RUDOPartitionViewLayer.new()
layer:setViewport(viewport)
layer:setClearColor(0, 0, 0, 1)
local font = RUDOFont.new()
font:load(FONT)
local style = RUDOTextStyle.new()
style:setFont(font)
style:setSize(14)
local label = RUDOTextLabel.new()
label:setStyle(style)
label:setRect(20 - E.WIDTH / 2, -E.HEIGHT / 2, 620 - E.WIDTH / 2, E.HEIGHT / 2) -- x 20 to 620 from the left
label:setRectLimits(true, false)
label:setPartition(layer:getLayerPartition())
RUDORenderMgr.setRender({layer})

local pages, frame = B.pages(), 0
local tick = B.frameTimer(E.quit)
E.onFrame(function()
    tick()
    frame = frame + 1
    label:setText(pages[frame % 2 + 1])
end)
