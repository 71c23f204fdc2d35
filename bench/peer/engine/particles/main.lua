-- A fountain of BENCH_N particles (default 10000): N/2 emitted a second for
-- a lifetime of 2 s (so N live in the steady state), directions 60 to 120
-- degrees, speeds 25 to 35, gravity (0, -30), colour from red to yellow
-- over the lifetime, 2x2 plain white sprites. The system and its emitter
-- run as actions, stepped 1/60 s a frame. BENCH_WARM (150: the fountain is
-- full by then), BENCH_FRAMES as in bench.lua.
local common = os.getenv("BENCH_COMMON") or "../../common"
local B = dofile(common .. "/bench.lua")
local E = dofile(common .. "/engine.lua")
local N = B.number("BENCH_N", 10000)

E.open("particles")
local layer = E.layer()
local deck = RUDOSpriteDeck2D.new()
deck:setTexture(E.texture(2, 2, function() return 1, 1, 1, 1 end))
deck:setRect(-1, -1, 1, 1)

local S = RUDOParticleScript
local render = S.new()
render:sprite()
render:set(S.SPRITE_RED, S.packConst(1))
render:set(S.SPRITE_GREEN, S.PARTICLE_TIME)
render:set(S.SPRITE_BLUE, S.packConst(0))
local gravity = RUDOParticleForce.new()
gravity:initLinear(0, -30)
local state = RUDOParticleState.new()
state:setTerm(2)
state:pushForce(gravity)
state:setRenderScript(render)

local fountain = RUDOParticleSystem.new()
fountain:setDeck(deck)
fountain:reserveParticles(N, 0)
fountain:reserveSprites(N)
fountain:reserveStates(1)
fountain:setState(1, state)
fountain:setPartition(layer:getLayerPartition())
fountain:start()

local emitter = RUDOParticleTimedEmitter.new()
emitter:setLoc(640, 120)
emitter:setSystem(fountain)
emitter:setFrequency(1 / 60)
emitter:setEmission(math.floor(N / 120 + 0.5))
emitter:setAngle(60, 120)
emitter:setMagnitude(25, 35)
emitter:start()
RUDORenderMgr.setRender({layer})

E.onFrame(B.frameTimer(E.quit))
