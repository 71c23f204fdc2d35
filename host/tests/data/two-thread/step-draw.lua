-- Immediate drawing from a step listener, not a render function: steps 1 to
-- 12 each paint one column into a canvas (a frame buffer texture no layer
-- clears) with RUDODraw, step 1 clearing it to black first; steps 13 and
-- up paint a column and cover it again, so the canvas keeps only what the
-- commands in their order leave. Column k (steps 1..12): x 4 (k - 1) ..
-- 4 k - 1, y 0 .. k - 1 from the bottom left, its colour (k % 2, k // 2 % 2,
-- 1). Two frames after the last step drew, a render function grabs the
-- canvas as SCENE_DIR/canvas.png. The window shows the canvas through a
-- sprite, as a game would. Run in either loop (SCENE_ASYNC=1: the
-- two-thread loop), the canvas must be the same.
local W, H = 64, 16
RUDORenderMgr.setAsync(os.getenv("SCENE_ASYNC") == "1")
RUDOSim.clearLoopFlags()
RUDOSim.setLoopFlags(RUDOSim.LOOP_FLAGS_FIXED)
RUDOSim.openWindow("step drawing", W, H)
local dir = os.getenv("SCENE_DIR") or "."

local canvas = RUDOFrameBufferTexture.new(); canvas:init(W, H)
local vp = RUDOViewport.new(); vp:setSize(W, H); vp:setScale(W, H)
local layer = RUDOPartitionViewLayer.new(); layer:setViewport(vp); layer:setClearColor(0.2, 0.2, 0.2, 1)
local sprite = RUDOSpriteDeck2D.new(); sprite:setTexture(canvas); sprite:setRect(-W / 2, -H / 2, W / 2, H / 2)
local shown = RUDOGraphicsProp.new(); shown:setDeck(sprite); shown:setPartition(layer:getLayerPartition())

local PAINTED, step, lastCount, done = 12, 0, nil, false

local function column(k, r, g, b)
  RUDODraw.setPenColor(r, g, b, 1)
  RUDODraw.fillRect(4 * (k - 1), 0, 4 * k, k)
end

local function paint(k)
  RUDODraw.pushGfxState()
  RUDODraw.bindFrameBuffer(canvas)
  RUDODraw.setViewRect()
  if k == 1 then
    RUDODraw.setClearColor(0, 0, 0, 1)
    RUDODraw.clear()
  end
  RUDODraw.setMatrix(RUDODraw.WORLD_MATRIX, 1, 0, 0, 0, 1, 0)
  RUDODraw.setMatrix(RUDODraw.VIEW_MATRIX, 1, 0, 0, 0, 1, 0)
  RUDODraw.setMatrix(RUDODraw.PROJ_MATRIX, 2 / W, 0, -1, 0, 2 / H, -1)
  if k <= PAINTED then
    column(k, k % 2, math.floor(k / 2) % 2, 1)
  else
    -- Drawn and covered again by the column's own colour.
    local c = (k - 1) % PAINTED + 1
    column(c, 1, 1, 1)
    column(c, c % 2, math.floor(c / 2) % 2, 1)
  end
  RUDODraw.bindFrameBuffer()
  RUDODraw.popGfxState()
end

local function grab()
  if done or not lastCount or RUDORenderMgr.getRenderCount() < lastCount + 2 then return end
  local image = RUDOImage.new()
  canvas:grabCurrentFrame(image, true)
  image:writePNG(dir .. "/canvas.png")
  print("wrote canvas")
  done = true
end
RUDORenderMgr.setRender({layer, grab})

RUDOSim.setListener(RUDOSim.EVENT_STEP, function()
  if done then print("scene done"); RUDOSim.stop() return end
  -- Before the first frame there is no device to draw with (in the
  -- one-thread loop a draw would be refused): painting starts after it.
  if RUDORenderMgr.getRenderCount() < 1 then return end
  step = step + 1
  if step <= PAINTED + 6 then
    paint(step)
    lastCount = RUDORenderMgr.getRenderCount()
  end
end)
