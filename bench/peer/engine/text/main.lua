-- A page of text (bench.lua's 300 words) laid out anew each frame, wrapped
-- to 600 pixels in DejaVu Sans at 14 pixels, and drawn: a text label whose
-- text is set again each step. BENCH_FONT names the font file; BENCH_WARM,
-- BENCH_FRAMES as in bench.lua.
local common = os.getenv("BENCH_COMMON") or "../../common"
local B = dofile(common .. "/bench.lua")
local E = dofile(common .. "/engine.lua")
local FONT = os.getenv("BENCH_FONT") or "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

E.open("text")
local layer = E.layer()
local font = RUDOFont.new()
font:load(FONT)
local style = RUDOTextStyle.new()
style:setFont(font)
style:setSize(14)
local label = RUDOTextLabel.new()
label:setStyle(style)
label:setRect(20, 0, 620, E.HEIGHT)
label:setRectLimits(true, false)
label:setPartition(layer:getLayerPartition())
RUDORenderMgr.setRender({layer})

local text = B.pageText()
local tick = B.frameTimer(E.quit)
E.onFrame(function()
    tick()
    label:setText(text)
end)
