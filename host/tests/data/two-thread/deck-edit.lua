-- Decks and material batches edited beside the frame: a sprite deck whose
-- rectangle, texture coordinates and material (its texture) each step sets,
-- and a second prop whose own material batch's texture each step sets, in a
-- partition view layer. A render function after the layer edits them into
-- something else (a larger rectangle, texture coordinates over both
-- colours, a blue texture in both batches): in the two-thread loop right
-- after the layer's capture at the hand-over, so that the frame of that
-- hand-over is drawn while the edit holds; the step then waits for that
-- frame and sets the step's state again. The step listener also gives the
-- deck's texture other pixels while the frame draws, and its own ones back
-- after. The frames show only the steps' states. Run in either loop (SCENE_ASYNC=1: the two-thread loop).
--   SCENE_SHOTS  steps to write, "5,17";  SCENE_DIR  where the files go
local W, H = 64, 32
RUDORenderMgr.setAsync(os.getenv("SCENE_ASYNC") == "1")
RUDOSim.clearLoopFlags()
RUDOSim.setLoopFlags(RUDOSim.LOOP_FLAGS_FIXED)
RUDOSim.openWindow("deck edit scene", W, H)
local dir = os.getenv("SCENE_DIR") or "."
local shots, pending = {}, 0
for n in (os.getenv("SCENE_SHOTS") or ""):gmatch("%d+") do shots[tonumber(n)] = true; pending = pending + 1 end

local function solid(w, r, g, b)
  local img = RUDOImage.new(); img:init(w, 1); img:fillRect(0, 0, w, 1, r, g, b, 1)
  return img
end
-- 64 x 1: red on the left half, green on the right; the quarters at the
-- ends are one colour even where the texture is filtered.
local halves = solid(64, 1, 0, 0); halves:fillRect(32, 0, 64, 1, 0, 1, 0, 1)
local twoTone = RUDOTexture.new(); twoTone:load(halves)
local blue = RUDOTexture.new(); blue:load(solid(4, 0, 0, 1))
local cyan = RUDOTexture.new(); cyan:load(solid(4, 0, 1, 1))
local yellow = RUDOTexture.new(); yellow:load(solid(4, 1, 1, 0))
local white = RUDOTexture.new(); white:load(solid(4, 1, 1, 1))

local vp = RUDOViewport.new(); vp:setSize(W, H); vp:setScale(W, H)
local layer = RUDOPartitionViewLayer.new(); layer:setViewport(vp); layer:setCamera(RUDOCamera.new())
layer:setClearColor(0, 0, 0, 1); layer:setClearMode(RUDOLayer.CLEAR_ALWAYS)
local target = RUDOFrameBufferTexture.new(); target:init(W, H); layer:setFrameBuffer(target)
local part = layer:getLayerPartition()

local deck = RUDOSpriteDeck2D.new(); deck:setTexture(twoTone)
local P = RUDOGraphicsProp.new(); P:setDeck(deck); P:setPartition(part)
local plain = RUDOSpriteDeck2D.new(); plain:setTexture(white); plain:setRect(14, -14, 30, -2)
local Q = RUDOGraphicsProp.new(); Q:setDeck(plain); Q:setPartition(part)

-- What step k shows (the test's oracle computes the same): P's deck a
-- 16 x 12 rectangle from x -28 + (k % 4) * 4, y 0, red on even steps and
-- green on odd ones; Q's batch cyan on even steps, yellow on odd ones.
local function pose(k)
  local x = -28 + (k % 4) * 4
  deck:setRect(x, 0, x + 16, 12)
  if k % 2 == 0 then deck:setUVRect(0, 0, 0.25, 1) else deck:setUVRect(0.75, 0, 1, 1) end
  deck:setTexture(twoTone)
  Q:setTexture(k % 2 == 0 and cyan or yellow)
end

local function disturb()
  deck:setRect(-30, -14, 30, 14)
  deck:setUVRect(0.25, 0, 0.75, 1)
  deck:setTexture(blue)
  Q:setTexture(blue)
end

-- Until the frame being drawn now is done (at most 25 ms: in the one-thread
-- loop none is drawn during a step).
local function holdForTheFrame()
  local drawn, start = RUDORenderMgr.getRenderCount(), RUDOSim.getDeviceTime()
  while RUDORenderMgr.getRenderCount() == drawn and RUDOSim.getDeviceTime() - start < 0.025 do end
end

local step, shotStep, frozen, frozenFrames = 0, nil, false, nil
local function takeShot()
  if not frozen then return end
  local drawn = RUDORenderMgr.getRenderCount()
  if not frozenFrames then frozenFrames = drawn return end
  if drawn <= frozenFrames then return end
  local image = RUDOImage.new()
  target:grabCurrentFrame(image, true)
  image:writePNG(string.format("%s/step-%03d.png", dir, shotStep))
  print(("wrote step %d"):format(shotStep))
  pending = pending - 1
  shotStep, frozen, frozenFrames = nil, false, nil
end
RUDORenderMgr.setRender({takeShot, layer, disturb})

pose(0)
local bluePixels = solid(64, 0, 0, 1)
RUDOSim.setListener(RUDOSim.EVENT_STEP, function()
  -- New pixels for the deck's texture beside the frame, and the old ones
  -- again once it is drawn: the frame draws the pixels of its hand-over.
  twoTone:load(bluePixels)
  holdForTheFrame()
  twoTone:load(halves)
  pose(step)
  if frozen then return end
  if shotStep then frozen = true return end
  step = step + 1
  pose(step)
  if shots[step] then shotStep = step end
  if pending == 0 then print("scene done"); RUDOSim.stop() end
end)
