-- Particles: a particle system with one state whose render script draws
-- each particle as a sprite of the system's deck, twelve particles placed
-- in a ring by hand (an emitter would release them over time, at random
-- angles and speeds: see the demo's burst.lua).
--
-- A particle is a point with a velocity that lives for its state's term
-- (seconds); each step the render script turns every live particle into a
-- sprite: `sprite()` places one at the particle, then `set`/`ease` change
-- its colour, scale and rotation. Values in a script are packed:
-- S.packConst(1) is the number 1, S.SPRITE_RED the sprite's red channel.

local W, H = 320, 240
RUDOSim.openWindow("particles", W, H)
local viewport = RUDOViewport.new()
viewport:setSize(W, H)
viewport:setScale(W, H)
local layer = RUDOPartitionViewLayer.new()
layer:setViewport(viewport)
layer:setClearColor(0.05, 0.05, 0.1, 1)

-- The deck each sprite draws: an 8 x 8 white square.
local image = RUDOImage.new()
image:init(4, 4)
image:fillRect(0, 0, 4, 4, 1, 1, 1, 1)
local white = RUDOTexture.new()
white:load(image)
local square = RUDOSpriteDeck2D.new()
square:setTexture(white)
square:setRect(-4, -4, 4, 4)

local S = RUDOParticleScript
local look = S.new()
look:sprite()                                   -- a sprite at the particle
look:set(S.SPRITE_RED, S.packConst(1))
look:set(S.SPRITE_GREEN, S.packConst(0.6))
look:set(S.SPRITE_BLUE, S.packConst(0.1))
look:set(S.SPRITE_X_SCL, S.packConst(2))        -- 16 x 16 units
look:set(S.SPRITE_Y_SCL, S.packConst(2))

local state = RUDOParticleState.new()
state:setTerm(1000)                             -- seconds a particle lives
state:setRenderScript(look)

local system = RUDOParticleSystem.new()
system:reserveParticles(64, 0)                  -- room for particles (and registers each)
system:reserveSprites(64)                       -- and for the sprites they draw
system:reserveStates(1)
system:setState(1, state)                       -- states are 1-based
system:setDeck(square)
system:setPartition(layer:getLayerPartition())
system:start()                                  -- an action: it moves and draws only once started

-- Twelve particles on a ring of radius 80, standing still.
for i = 0, 11 do
    local a = i * math.pi / 6
    local x, y = math.floor(80 * math.cos(a) + 0.5), math.floor(80 * math.sin(a) + 0.5)
    system:pushParticle(x, y, 0, 0, 1)          -- x, y, dx, dy (units a second), state
end

RUDORenderMgr.setRender({layer})
