-- The race tests' churn scene, for the two-thread loop: every step makes,
-- moves, re-parents and drops props (half of them in the render group, half
-- in the default group), textures and bodies, runs the collector (props go
-- while the render thread draws the last hand-over's), moves the camera,
-- toggles the debug lines and their styles, emits particles, and makes a
-- layer's partition on first use. Ends by itself after CHURN_STEPS steps.
local STEPS = tonumber(os.getenv("CHURN_STEPS") or "240")
RUDORenderMgr.setAsync(true)
RUDOSim.openWindow("churn", 160, 120)
local vp = RUDOViewport.new(); vp:setSize(160, 120); vp:setScale(160, 120)
local cam = RUDOCamera.new()
local layer = RUDOPartitionViewLayer.new(); layer:setViewport(vp); layer:setCamera(cam)
local partition = RUDOPartition.new(); layer:setLayerPartition(partition)
local hud = RUDOPartitionViewLayer.new(); hud:setViewport(vp)  -- its partition is made on first use
RUDORenderMgr.setRender({layer, hud})
local world = RUDOBox2DWorld.new(); world:setGravity(0, -10); world:start()
local image = RUDOImage.new(); image:init(8, 8); image:fillRect(0, 0, 8, 8, 1, 0, 0, 1)
local shared = RUDOSpriteDeck2D.new(); shared:setRect(-4, -4, 4, 4)
local rg = RUDONodeMgr.getRenderGroup()
local sys = RUDOParticleSystem.new(); sys:setDeck(shared)
sys:reserveParticles(100, 2); sys:reserveSprites(100); sys:reserveStates(1)
local state = RUDOParticleState.new(); state:setTerm(0.3); sys:setState(1, state)
sys:setPartition(partition); sys:start()
local emitter = RUDOParticleTimedEmitter.new(); emitter:setSystem(sys)
emitter:setFrequency(0.02); emitter:setEmission(2); emitter:start()
local live, step = {}, 0
RUDOSim.setListener(RUDOSim.EVENT_STEP, function()
  step = step + 1
  if step > STEPS then print("churn done"); RUDOSim.stop() return end
  for i, o in ipairs(live) do
    if i % 2 == 0 then o.prop:setPartition(nil) end
    o.body:destroy()
  end
  live = {}
  for i = 1, 60 do
    local tex = RUDOTexture.new(); tex:load(image)
    local d = RUDOSpriteDeck2D.new(); d:setTexture(tex); d:setRect(-4, -4, 4, 4)
    local prop = RUDOGraphicsProp.new(); prop:setDeck(i % 3 == 0 and shared or d)
    prop:setLoc(math.random(-70, 70), math.random(-50, 50)); prop:setPartition(partition)
    prop:setColor(math.random(), math.random(), math.random(), 1)
    if i % 2 == 0 then prop:setNodeGroup(rg) end
    local body = world:addBody(RUDOBox2DBody.DYNAMIC, math.random(-50, 50), math.random(-50, 50))
    body:addRect(-2, -2, 2, 2); body:resetMassData()
    if i % 4 == 0 then prop:setParent(body) end
    live[#live + 1] = {prop = prop, body = body}
  end
  RUDOSim.forceGC()
  cam:setLoc(math.sin(step / 10) * 20, 0)
  emitter:setLoc(math.cos(step / 7) * 30, 0)
  RUDODebugLinesMgr.showDebugLines(step % 20 < 10)
  RUDODebugLinesMgr.setStyle(RUDOGraphicsProp.DEBUG_DRAW_WORLD_BOUNDS, step % 3, 1, 0, 1, 1)
  if step == 30 then
    local p = RUDOGraphicsProp.new(); p:setDeck(shared); p:setPartition(hud:getLayerPartition()); live.hud = p
  end
end)
