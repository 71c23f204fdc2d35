-- The burst of sparks when a coin is taken: one particle system for every
-- burst, its particles flying out from the coin, yellow fading to orange
-- and shrinking over half a second. An emitter placed at the coin releases
-- a handful at once (a surge) instead of emitting over time.
local M = {}

local SPARKS = 16      -- particles in one burst
local LIFE = 0.5       -- seconds a spark lives

function M.new(deck, partition, group, root)
    local S = RUDOParticleScript
    -- Each spark: colour and size from its age (PARTICLE_TIME runs 0 to 1
    -- over its life).
    local look = S.new()
    look:sprite()
    look:set(S.SPRITE_RED, S.packConst(1))
    look:ease(S.SPRITE_GREEN, S.packConst(0.9), S.packConst(0.45), RUDOEaseType.LINEAR)
    look:set(S.SPRITE_BLUE, S.packConst(0.2))
    look:ease(S.SPRITE_X_SCL, S.packConst(1.5), S.packConst(0.5), RUDOEaseType.LINEAR)
    look:ease(S.SPRITE_Y_SCL, S.packConst(1.5), S.packConst(0.5), RUDOEaseType.LINEAR)
    local state = RUDOParticleState.new()
    state:setTerm(LIFE)
    state:setDamping(2)
    state:setRenderScript(look)

    local system = RUDOParticleSystem.new()
    system:setDeck(deck)
    system:reserveParticles(SPARKS * 8, 0)
    system:reserveSprites(SPARKS * 8)
    system:reserveStates(1)
    system:setState(1, state)
    system:setPartition(partition)
    system:setNodeGroup(group)
    system:setPriority(4)
    system:start(root)

    local emitter = RUDOParticleTimedEmitter.new()
    emitter:setSystem(system)
    emitter:setAngle(0, 360)
    emitter:setMagnitude(60, 120)
    emitter:setEmission(SPARKS)

    local self = {}
    function self.at(x, y)
        emitter:setLoc(x, y)
        emitter:forceUpdate()
        emitter:surge(SPARKS)
    end
    return self
end

return M
