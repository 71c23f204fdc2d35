-- A race scene for the two-thread loop made of what a game does every
-- frame: a HUD label showing the last frame's render time every step,
-- particle systems in the default node group emitting and pushing sprites
-- while they are drawn (one in a partition, one straight in a render table,
-- its sprite pool reserved again now and then), the physics world's debug
-- lines switched on and off, a debug interface window open, tile grids and
-- labels made, changed and dropped (the collector takes props the frames
-- drew, and their draw states with them), a prop's draw states dropped by
-- the script. Ends by itself after GAME_STEPS
-- steps, saying how many it ran and how many frames were drawn.
local STEPS = tonumber(os.getenv("GAME_STEPS") or "240")
RUDORenderMgr.setAsync(true)
RUDOSim.openWindow("game frame", 160, 120)
local vp = RUDOViewport.new(); vp:setSize(160, 120); vp:setScale(160, 120)
local cam = RUDOCamera.new()
local scene = RUDOPartitionViewLayer.new(); scene:setViewport(vp); scene:setCamera(cam)
scene:setClearColor(0.1, 0.1, 0.2, 1)
local partition = scene:getLayerPartition()
local hud = RUDOPartitionViewLayer.new(); hud:setViewport(vp); hud:setClearMode(RUDOLayer.CLEAR_NEVER)

local image = RUDOImage.new(); image:init(8, 8); image:fillRect(0, 0, 8, 8, 1, 1, 1, 1)
local tex = RUDOTexture.new(); tex:load(image)
local deck = RUDOSpriteDeck2D.new(); deck:setTexture(tex); deck:setRect(-2, -2, 2, 2)

-- The frame time on the HUD, read every step as a game's display does.
local font = RUDOFont.new(); font:load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
local style = RUDOTextStyle.new(); style:setFont(font); style:setSize(10)
local frameTime = RUDOTextLabel.new(); frameTime:setStyle(style); frameTime:setRect(-80, 40, 80, 60)
frameTime:setPartition(hud:getLayerPartition())
local renderSeconds = 0

-- Particles in the default node group: sparks a state's program pushes,
-- and sprites the step listener pushes itself.
local S = RUDOParticleScript
local look = S.new(); look:sprite()
look:ease(S.SPRITE_X_SCL, S.packConst(1.5), S.packConst(0.5), RUDOEaseType.LINEAR)
local state = RUDOParticleState.new(); state:setTerm(0.4); state:setRenderScript(look)
local sparks = RUDOParticleSystem.new(); sparks:setDeck(deck)
sparks:reserveParticles(64, 0); sparks:reserveSprites(64); sparks:reserveStates(1); sparks:setState(1, state)
sparks:setPartition(partition); sparks:start()
local emitter = RUDOParticleTimedEmitter.new(); emitter:setSystem(sparks)
emitter:setAngle(0, 360); emitter:setMagnitude(20, 60); emitter:setFrequency(0.02); emitter:setEmission(3)
emitter:start()
local pushed = RUDOParticleSystem.new(); pushed:setDeck(deck); pushed:reserveSprites(32)
local overlay = RUDOTableViewLayer.new(); overlay:setViewport(vp); overlay:setCamera(cam)
overlay:setClearMode(RUDOLayer.CLEAR_NEVER)

-- The physics world and its debug lines, drawn through the scene's camera.
local world = RUDOBox2DWorld.new(); world:setGravity(0, -10); world:start()
local ground = world:addBody(RUDOBox2DBody.STATIC, 0, -55); ground:addRect(-80, -2, 80, 2)
local bodies = {}
overlay:setRenderTable({pushed, world})

-- A debug interface window, open every step.
local ui = RUDOImGui.new(); ui:init(); ui:setSize(160, 120)
local step = 0
ui:setCallback(function(u)
  u.Begin("frame") u.Text(("step %d, %.2f ms"):format(step, renderSeconds * 1000)) u.End()
end)
ui:start()
RUDORenderMgr.setRender({scene, overlay, hud, ui})

-- Tile grids and labels: made, changed for a few steps, dropped.
local tiles = RUDOSpriteDeck2D.new(); tiles:setTexture(tex); tiles:setRect(-0.5, -0.5, 0.5, 0.5)
local grids, labels, leaving = {}, {}, {}
local function churnGridsAndLabels()
  local grid = RUDOGrid.new(); grid:setSize(4 + step % 3, 4, 5, 5)
  local prop = RUDOGraphicsGridProp.new(); prop:setDeck(tiles); prop:setGrid(grid)
  prop:setLoc(math.random(-70, 40), math.random(-40, 30)); prop:setPartition(partition)
  grids[#grids + 1] = {prop = prop, grid = grid}
  local label = RUDOTextLabel.new(); label:setStyle(style); label:setRect(-20, -6, 20, 6)
  label:setLoc(math.random(-60, 60), math.random(-40, 40)); label:setPartition(partition)
  labels[#labels + 1] = label
  for _, g in ipairs(grids) do g.grid:setTile(math.random(1, 4), math.random(1, 4), math.random(0, 1)) end
  -- Draw states dropped by the script while the frame may be drawing them.
  if step % 3 == 0 then grids[1].prop:clearRenderState() end
  for i, l in ipairs(labels) do l:setText(("%d:%d"):format(step, i)) end
  -- The oldest go out of the partition, then, a few steps later (no frame
  -- holds them by then), to the collector: it takes them, and the draw
  -- states their frames made, on the update thread.
  if #grids > 4 then
    local g = table.remove(grids, 1); g.prop:setPartition(nil); leaving[#leaving + 1] = {g.prop, step + 4}
  end
  if #labels > 4 then
    local l = table.remove(labels, 1); l:setPartition(nil); leaving[#leaving + 1] = {l, step + 4}
  end
  while leaving[1] and leaving[1][2] <= step do table.remove(leaving, 1) end
end

local debugShown = false
local frames = 0
RUDOSim.setListener(RUDOSim.EVENT_STEP, function()
  if step > STEPS then return end  -- a step or two may follow the stop
  step = step + 1
  if step > STEPS then
    print(("game frame: %d steps, %d frames drawn"):format(STEPS, RUDORenderMgr.getRenderCount() - frames))
    print("game frame done"); RUDOSim.stop() return
  end
  if step == 1 then frames = RUDORenderMgr.getRenderCount() end
  renderSeconds = select(5, RUDOSim.getPerformance())
  frameTime:setText(("frame %.2f ms (%.2f)"):format(renderSeconds * 1000, KESPHelper.getRenderDuration() * 1000))
  emitter:setLoc(math.sin(step / 9) * 40, math.cos(step / 7) * 20)
  pushed:clearSprites()
  for i = 1, 8 do
    pushed:pushSprite(math.random(-70, 70), math.random(-50, 50), step * 7 % 360, 1, 1)
    pushed:setSpriteColor(math.random(), math.random(), 1, 1)
  end
  if step % 45 == 0 then pushed:reserveSprites(16 + step % 32) end
  if step % 30 == 0 then
    debugShown = not debugShown
    world:setDebugDrawEnabled(debugShown)
    RUDODebugLinesMgr.showDebugLines(debugShown)
  end
  local body = world:addBody(RUDOBox2DBody.DYNAMIC, math.random(-60, 60), 50)
  body:addRect(-2, -2, 2, 2); body:resetMassData()
  bodies[#bodies + 1] = body
  if #bodies > 20 then table.remove(bodies, 1):destroy() end
  churnGridsAndLabels()
  RUDOSim.forceGC()
end)
