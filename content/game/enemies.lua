-- The slimes: each one a round physics body steered towards the player.
-- Every few steps a slime asks the path finder for the way from its cell to
-- the player's over the path grid (walls are tile 0, which no path enters);
-- between searches it seeks the centre of the next cell on that path, and
-- the player once it shares the player's cell. Steering (a seek behaviour
-- through a Box2D controller, its speed and acceleration limited) turns the
-- wish into the body's velocity, so slimes push crates and slide along
-- walls like the player does.
local M = {}

local SPEED = 40        -- units a second, under half the player's
local REPLAN = 20       -- steps between path searches
local NEAR = 5          -- a waypoint this close counts as reached

-- options: world, grid (the path grid), deck, sprite (makes a sprite prop),
-- starts ({x, y} each), root (the action the controllers run under)
function M.new(options)
    local grid = options.grid
    local finder = RUDOPathFinder.new()
    finder:setGraph(grid)   -- a grid: the finder walks its cells
    local slimes = {}
    for i, start in ipairs(options.starts) do
        local x, y = start[1], start[2]
        local body = options.world:addBody(RUDOBox2DBody.DYNAMIC, x, y)
        body:addCircle(0, 0, 6):setDensity(1)
        body:setFixedRotation(true)
        body:resetMassData()
        options.sprite(options.deck, 0, 0, 3):setParent(body)

        local waypoint = RUDOTransform.new()
        waypoint:setLoc(x, y)
        waypoint:forceUpdate()
        local controller = RUDOSteerBox2DController.new()
        controller:setBody(body)
        controller:setRadius(6)
        local limits = controller:getLimiter()
        limits:setMaxLinearSpeed(SPEED)
        limits:setMaxLinearAcceleration(SPEED * 6)
        local seek = RUDOSteerBehaviourSeek.new()
        seek:setup(waypoint)
        controller:pushBehaviour(seek)
        controller:start(options.root)
        -- Slimes search on different steps, so no step pays for all.
        slimes[i] = {body = body, waypoint = waypoint, controller = controller, home = {x, y},
                     path = {}, next = 1, phase = (i * 7) % REPLAN}
    end

    local steps = 0
    local self = {}

    -- The cells from the slime's to the player's, as world points; the
    -- slime's own cell is left out.
    local function plan(slime, px, py)
        local x, y = slime.body:getPosition()
        finder:init(grid:locToCellAddr(x, y), grid:locToCellAddr(px, py))
        slime.path, slime.next = {}, 1
        if not finder:findPath() then return end
        for i = 2, finder:getPathSize() do
            local cx, cy = grid:cellAddrToCoord(finder:getPathEntry(i))
            slime.path[#slime.path + 1] = {grid:getTileLoc(cx, cy)}
        end
    end

    -- One game step: new paths where due, each waypoint moved on.
    function self.step(px, py)
        steps = steps + 1
        for _, slime in ipairs(slimes) do
            if steps % REPLAN == slime.phase then plan(slime, px, py) end
            local x, y = slime.body:getPosition()
            local goal = slime.path[slime.next]
            while goal and (goal[1] - x) ^ 2 + (goal[2] - y) ^ 2 < NEAR * NEAR do
                slime.next = slime.next + 1
                goal = slime.path[slime.next]
            end
            local gx, gy = px, py
            if goal then gx, gy = goal[1], goal[2] end
            slime.waypoint:setLoc(gx, gy)
            slime.waypoint:forceUpdate()
        end
    end

    -- The slimes within `reach` of (px, py).
    function self.reaching(px, py, reach)
        local found = {}
        for _, slime in ipairs(slimes) do
            local x, y = slime.body:getPosition()
            if (x - px) ^ 2 + (y - py) ^ 2 < reach * reach then found[#found + 1] = slime end
        end
        return found
    end

    -- A slime back at its start, still, with no path until its next search.
    function self.sendHome(slime)
        slime.body:setTransform(slime.home[1], slime.home[2], 0)
        slime.body:setLinearVelocity(0, 0)
        slime.path, slime.next = {}, 1
        slime.waypoint:setLoc(slime.home[1], slime.home[2])
        slime.waypoint:forceUpdate()
    end

    return self
end

return M
