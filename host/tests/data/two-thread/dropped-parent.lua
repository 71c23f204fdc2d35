-- A parent the script drops while the last frame still draws it: two props
-- of the render group in a partition view layer, the child following the
-- parent (transform and colour). Once a frame has drawn both, one step
-- takes the parent out of the partition, drops it and runs the collector,
-- and moves the child. The collector's taking the parent ends the link, so
-- the child's next update follows it no more: in the two-thread loop the
-- last frame's count keeps the parent until the hand-over, which gives
-- the count back before it updates the render group, as the one-thread
-- loop's frame updates the group after the collector. The frame written
-- shows the child alone, at its own place in its own colour. Run in either
-- loop (SCENE_ASYNC=1: the two-thread loop).
--   SCENE_DIR  where moved.png goes
local W, H = 64, 48
RUDORenderMgr.setAsync(os.getenv("SCENE_ASYNC") == "1")
RUDOSim.clearLoopFlags()
RUDOSim.setLoopFlags(RUDOSim.LOOP_FLAGS_FIXED)
RUDOSim.openWindow("dropped parent scene", W, H)
local dir = os.getenv("SCENE_DIR") or "."

local vp = RUDOViewport.new(); vp:setSize(W, H); vp:setScale(W, H)
local layer = RUDOPartitionViewLayer.new(); layer:setViewport(vp); layer:setCamera(RUDOCamera.new())
layer:setClearColor(0, 0, 0, 1); layer:setClearMode(RUDOLayer.CLEAR_ALWAYS)
local target = RUDOFrameBufferTexture.new(); target:init(W, H); layer:setFrameBuffer(target)
local part = layer:getLayerPartition()
local rg = RUDONodeMgr.getRenderGroup()

local white = RUDOImage.new(); white:init(4, 4); white:fillRect(0, 0, 4, 4, 1, 1, 1, 1)
local whiteTex = RUDOTexture.new(); whiteTex:load(white)
-- An 8 x 8 square of that colour, in the render group.
local function square(x, y, r, g, b)
  local deck = RUDOSpriteDeck2D.new(); deck:setTexture(whiteTex); deck:setRect(-4, -4, 4, 4)
  local prop = RUDOGraphicsProp.new(); prop:setDeck(deck); prop:setNodeGroup(rg)
  prop:setLoc(x, y); prop:setColor(r, g, b, 1); prop:setPartition(part)
  return prop
end
local parent = square(16, 0, 0.5, 0.5, 0.5)
-- At (16, 0) in half its colour while it follows the parent; on its own
-- after the move, at (-16, 8) in (1, 0.5, 0.25).
local child = square(0, 0, 1, 0.5, 0.25)
child:setParent(parent)

local dropped, frozenFrames = false, nil
local function takeShot()
  if not dropped then return end
  local drawn = RUDORenderMgr.getRenderCount()
  if not frozenFrames then frozenFrames = drawn return end
  if drawn <= frozenFrames + 1 then return end
  local image = RUDOImage.new()
  target:grabCurrentFrame(image, true)
  image:writePNG(dir .. "/moved.png")
  print("scene done")
  RUDOSim.stop()
end
RUDORenderMgr.setRender({takeShot, layer})

RUDOSim.setListener(RUDOSim.EVENT_STEP, function()
  -- Two frames drawn: the last hand-over found the parent in the partition.
  if dropped or RUDORenderMgr.getRenderCount() < 2 then return end
  parent:setPartition(nil)
  parent = nil
  RUDOSim.forceGC()
  child:addLoc(-16, 8)
  dropped = true
end)
