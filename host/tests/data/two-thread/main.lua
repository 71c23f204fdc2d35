-- A scene as a script writes it, nothing put into the render group: two
-- props, a tile grid, a text label and a particle fountain in a partition
-- view layer whose camera moves. Each step sets the scene from the step
-- count; at chosen steps the game stands still (actions paused) until a
-- frame of that state has been drawn, which is then written as
-- step-NNN.png. Every step first turns the scene into something else (the
-- tiles, the label's visibility, the layer's clear colour, the props and
-- the camera), holds it until the frame of the last hand-over is drawn (in
-- the two-thread loop the render thread draws it meanwhile), then sets the
-- step's state again: the frames show only the steps' states. A render
-- function after the layer draws a mark of the step into the layer's target
-- with immediate drawing. Run in
-- either loop (SCENE_ASYNC=1: the two-thread loop), the frames must be the
-- same.
--   SCENE_SHOTS  steps to write, "5,17";  SCENE_DIR  where the files go
local W, H = 160, 120
RUDORenderMgr.setAsync(os.getenv("SCENE_ASYNC") == "1")
RUDOSim.clearLoopFlags()
RUDOSim.setLoopFlags(RUDOSim.LOOP_FLAGS_FIXED)
RUDOSim.openWindow("two-thread scene", W, H)
local dir = os.getenv("SCENE_DIR") or "."
local shots, pending = {}, 0
for n in (os.getenv("SCENE_SHOTS") or ""):gmatch("%d+") do shots[tonumber(n)] = true; pending = pending + 1 end

local img = RUDOImage.new(); img:init(10, 10); img:fillRect(0, 0, 10, 10, 1, 1, 1, 1)
local tex = RUDOTexture.new(); tex:load(img)
local vp = RUDOViewport.new(); vp:setSize(W, H); vp:setScale(W, H)
local cam = RUDOCamera.new()
local layer = RUDOPartitionViewLayer.new(); layer:setViewport(vp); layer:setCamera(cam); layer:setClearColor(0, 0, 0, 1)
local target = RUDOFrameBufferTexture.new(); target:init(W, H); layer:setFrameBuffer(target)
layer:setClearMode(RUDOLayer.CLEAR_ALWAYS)
local part = layer:getLayerPartition()
local A = RUDOGraphicsProp.new(); A:setDeck(tex); A:setPartition(part)
local B = RUDOGraphicsProp.new(); B:setDeck(tex); B:setPartition(part)

-- Four 8 x 8 tiles in a row, their left edge at x -76, from y 36 to 44.
local tile = RUDOSpriteDeck2D.new(); tile:setTexture(tex); tile:setRect(-0.5, -0.5, 0.5, 0.5)
local grid = RUDOGrid.new(); grid:setSize(4, 1, 8, 8)
local tiles = RUDOGraphicsGridProp.new(); tiles:setDeck(tile); tiles:setGrid(grid)
tiles:setLoc(-76, 36); tiles:setColor(0, 1, 1, 1); tiles:setPartition(part)

-- "Go" in 16 pixels, its first glyph's box from x -72, the baseline at y -50.
local font = RUDOFont.new(); font:load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
local style = RUDOTextStyle.new(); style:setFont(font); style:setSize(16)
local label = RUDOTextLabel.new(); label:setStyle(style); label:setText("Go"); label:setYFlip(true)
label:setAlignment(RUDOTextLabel.LEFT_JUSTIFY, RUDOTextLabel.BASELINE_JUSTIFY)
label:setLoc(-72, -50); label:setPartition(part)

-- The fountain: orange sprites rising from (0, -40) of the world.
local sdeck = RUDOSpriteDeck2D.new(); sdeck:setTexture(tex); sdeck:setRect(-2, -2, 2, 2)
local sys = RUDOParticleSystem.new(); sys:setDeck(sdeck)
sys:reserveParticles(200, 2); sys:reserveSprites(200); sys:reserveStates(1)
local S = RUDOParticleScript
local render = S.new(); render:sprite()
render:set(S.SPRITE_RED, S.packConst(1)); render:set(S.SPRITE_GREEN, S.packConst(0.6)); render:set(S.SPRITE_BLUE, S.packConst(0.2))
local state = RUDOParticleState.new(); state:setTerm(0.5); state:setRenderScript(render)
sys:setState(1, state); sys:setPartition(part); sys:start()
local emitter = RUDOParticleTimedEmitter.new(); emitter:setSystem(sys); emitter:setLoc(0, -40)
emitter:setFrequency(0.05); emitter:setEmission(2); emitter:setAngle(80, 100); emitter:setMagnitude(20, 30)
emitter:start()

-- What step k shows (the test's oracle computes the same): tile i + 1
-- filled when bit i of k % 16 is set, the label shown on odd steps.
local function pose(k)
  A:setLoc(-60 + (k * 7) % 120, 20)
  local c = k % 3
  A:setColor(c == 0 and 1 or 0, c == 1 and 1 or 0, c == 2 and 1 or 0, 1)
  B:setLoc(30, -10 + (k % 5) * 4); B:setColor(1, 1, 0, 1)
  B:setVisible(k % 2 == 0)
  cam:setLoc(k % 4, 0)
  for i = 0, 3 do grid:setTile(i + 1, 1, math.floor(k % 16 / 2 ^ i) % 2) end
  label:setVisible(k % 2 == 1)
  layer:setClearColor(0, 0, 0, 1)
end

-- Anything but step k's state, in force at once (the nodes updated now).
local function disturb(k)
  A:setLoc(0, -30); A:setColor(1, 0, 1, 1)
  B:setVisible(k % 2 == 1)
  cam:setLoc(13, 7)
  for i = 0, 3 do grid:setTile(i + 1, 1, 1 - math.floor(k % 16 / 2 ^ i) % 2) end
  label:setVisible(k % 2 == 0)
  layer:setClearColor(0.5, 0, 0, 1)
  for _, node in ipairs({A, B, cam, tiles, label}) do node:forceUpdate() end
end

-- Until the frame being drawn now is done (at most 25 ms: in the one-thread
-- loop none is drawn during a step).
local function holdForTheFrame()
  local drawn, start = RUDORenderMgr.getRenderCount(), RUDOSim.getDeviceTime()
  while RUDORenderMgr.getRenderCount() == drawn and RUDOSim.getDeviceTime() - start < 0.025 do end
end

local step, shotStep, frozen, frozenFrames = 0, nil, false, nil

-- The mark: a magenta 12 x 6 rectangle at window pixels (4 + (k % 5) * 6, 4)
-- from the bottom left, drawn on top of the layer's picture; a green 2 x 2
-- dot drawn and covered again by the rectangle's pen colour change must not
-- show (the commands run in their order).
local function drawMark()
  local x = 4 + (step % 5) * 6
  RUDODraw.pushGfxState()
  RUDODraw.bindFrameBuffer(target)
  RUDODraw.setViewRect()
  RUDODraw.setMatrix(RUDODraw.WORLD_MATRIX, 1, 0, 0, 0, 1, 0)
  RUDODraw.setMatrix(RUDODraw.VIEW_MATRIX, 1, 0, 0, 0, 1, 0)
  RUDODraw.setMatrix(RUDODraw.PROJ_MATRIX, 2 / W, 0, -1, 0, 2 / H, -1)
  RUDODraw.setPenColor(0, 1, 0, 1)
  RUDODraw.fillRect(x + 4, 6, x + 6, 8)
  RUDODraw.setPenColor(1, 0, 1, 1)
  RUDODraw.fillRect(x, 4, x + 12, 10)
  RUDODraw.bindFrameBuffer()
  RUDODraw.popGfxState()
end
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
  RUDOSim.getActionMgr():pause(false)
end
RUDORenderMgr.setRender({takeShot, layer, drawMark})

RUDOSim.setListener(RUDOSim.EVENT_STEP, function()
  disturb(step)
  holdForTheFrame()
  pose(step)
  if frozen then return end
  if shotStep then frozen = true; RUDOSim.getActionMgr():pause(true) return end
  step = step + 1
  pose(step)
  if shots[step] then shotStep = step end
  if pending == 0 then print("scene done"); RUDOSim.stop() end
end)
