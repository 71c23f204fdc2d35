-- The race test's present scene, for the two-thread loop on the default
-- backend: the render thread draws and presents every frame while the
-- update thread steps a scene that changes under it. Every step moves and
-- recolours props, draws with RUDODraw from the step listener (recorded for
-- the next frame), and draws a layer, a prop, a deck and a loading-screen
-- frame itself from there, beside the frame (refused and reported: only the
-- render thread draws); every
-- few steps the window is resized (the swap chain's buffers are made again
-- before the next frame) and a texture gets new pixels. Ends by itself
-- after PRESENT_STEPS steps, with the frames presented so far.
local STEPS = tonumber(os.getenv("PRESENT_STEPS") or "150")
RUDORenderMgr.setAsync(true)
RUDOSim.openWindow("present", 160, 120)
local vp = RUDOViewport.new(); vp:setSize(160, 120); vp:setScale(160, 120)
local layer = RUDOPartitionViewLayer.new(); layer:setViewport(vp); layer:setClearColor(0.1, 0.2, 0.3, 1)
local image = RUDOImage.new(); image:init(8, 8); image:fillRect(0, 0, 8, 8, 1, 0, 0, 1)
local texture = RUDOTexture.new(); texture:load(image)
local deck = RUDOSpriteDeck2D.new(); deck:setTexture(texture); deck:setRect(-4, -4, 4, 4)
local props = {}
for i = 1, 24 do
  local prop = RUDOGraphicsProp.new(); prop:setDeck(deck); prop:setPartition(layer:getLayerPartition())
  props[i] = prop
end
RUDORenderMgr.setRender({layer})
local steps = 0
RUDOSim.setListener(RUDOSim.EVENT_STEP, function()
  steps = steps + 1
  for i, prop in ipairs(props) do
    prop:setLoc((i * 7 + steps) % 140 - 70, math.sin(steps * 0.1 + i) * 40)
    prop:setColor((i + steps) % 3 / 2, 0.5, 1, 1)
  end
  RUDODraw.setPenColor(1, 1, 0, 1)
  RUDODraw.fillRect(-4, -4, 4, 4)
  layer:draw()
  props[1]:draw()
  deck:draw()
  KESPHelper.draw({layer})
  if steps % 10 == 0 then
    local size = steps % 20 == 0 and 160 or 200
    RUDOSim.openWindow("present", size, size * 3 / 4)
  end
  if steps % 15 == 0 then
    local pixels = RUDOImage.new(); pixels:init(8, 8); pixels:fillRect(0, 0, 8, 8, steps % 2, 1, 0, 1)
    texture:load(pixels)
  end
  if steps == STEPS then
    print("present done: " .. RUDORenderMgr.getRenderCount() .. " frames")
    RUDOSim.stop()
  end
end)
