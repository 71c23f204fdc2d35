-- The particle fountain as a game: N particles alive in the steady state
-- (N/2 emitted per second, each living 2 s), rising from (0, -240) at 60
-- to 120 degrees and 25 to 35 units a second, gravity (0, -30), colour from
-- red to yellow over its life, 2x2 white sprites, in a 1280x720 window. The
-- system and its emitter run as actions, one step of 1/60 s per frame.
-- Prints the mean frame time over FOUNTAIN_FRAMES frames after 150 frames of
-- warm-up, as the peer's script beside it does.
--   FOUNTAIN_N (10000), FOUNTAIN_FRAMES (600); FOUNTAIN_SHOT: a PNG file the
--   last frame is written to (to see that the fountain draws)
local N = tonumber(os.getenv("FOUNTAIN_N") or "") or 10000
local FRAMES = tonumber(os.getenv("FOUNTAIN_FRAMES") or "") or 600
local WARM = 150
local W, H = 1280, 720
RUDOSim.clearLoopFlags()
RUDOSim.setLoopFlags(RUDOSim.LOOP_FLAGS_FIXED)
RUDOSim.openWindow("fountain", W, H)

local img = RUDOImage.new(); img:init(2, 2); img:fillRect(0, 0, 2, 2, 1, 1, 1, 1)
local tex = RUDOTexture.new(); tex:load(img)
local deck = RUDOSpriteDeck2D.new(); deck:setTexture(tex); deck:setRect(-1, -1, 1, 1)
local vp = RUDOViewport.new(); vp:setSize(W, H); vp:setScale(W, H)
local layer = RUDOPartitionViewLayer.new(); layer:setViewport(vp); layer:setClearColor(0, 0, 0, 1)

local S = RUDOParticleScript
local program = S.new(); program:sprite()
program:set(S.SPRITE_GREEN, S.PARTICLE_TIME); program:set(S.SPRITE_BLUE, S.packConst(0))
local gravity = RUDOParticleForce.new(); gravity:initLinear(0, -30)
local state = RUDOParticleState.new(); state:setTerm(2); state:pushForce(gravity); state:setRenderScript(program)
local sys = RUDOParticleSystem.new(); sys:setDeck(deck)
sys:reserveParticles(N, 0); sys:reserveSprites(N); sys:reserveStates(1); sys:setState(1, state)
sys:setPartition(layer:getLayerPartition()); sys:start()
local emitter = RUDOParticleTimedEmitter.new(); emitter:setSystem(sys); emitter:setLoc(0, -240)
emitter:setFrequency(1 / 60); emitter:setEmission(math.floor(N / 120 + 0.5))
emitter:setAngle(60, 120); emitter:setMagnitude(25, 35); emitter:start()

local frames, t0 = 0, nil
local function tick()
  frames = frames + 1
  if frames == WARM then t0 = RUDOSim.getDeviceTime() end
  if frames == WARM + FRAMES then
    local ms = 1000 * (RUDOSim.getDeviceTime() - t0) / FRAMES
    print(string.format("host particles N=%d ms/frame=%.3f", N, ms))
    local shot = os.getenv("FOUNTAIN_SHOT")
    if shot then
      local image = RUDOImage.new()
      RUDOGfxMgr.getFrameBuffer():grabCurrentFrame(image, true)
      image:writePNG(shot)
    end
    RUDOSim.stop()
  end
end
RUDORenderMgr.setRender({tick, layer})
