-- The bundled demo: a small top-down game. Walk with the arrow keys or WASD
-- (or a joystick's first stick), push the crates, pick up the coins, click
-- to drop a new crate, Tab to show the physics debug lines, Escape to quit.
--
-- Its images and sounds are made by content/game-src/make_assets.py and
-- packed at build time into "game.g" beside this file.

local WIDTH, HEIGHT = 320, 240   -- the window, in pixels: one world unit each
local TILE = 16
local SPEED = 90                 -- the player's speed in units a second

-- The level: '#' wall, '.' floor, ',' speckled floor, 'x' crate, 'o' coin,
-- '@' the player's start. The first line is the top row.
local LEVEL = {
    "########################",
    "#......,.......#.......#",
    "#..o.......x...#...o...#",
    "#......###.....#.......#",
    "#..,...#o#..........,..#",
    "#......#.#.....x.......#",
    "#.....................o#",
    "#..x.......@......###..#",
    "#.........,.......#....#",
    "####.....####.....#..x.#",
    "#........#.....o..#....#",
    "#..o.....#.............#",
    "#.....x..#....,....x...#",
    "#........#.............#",
    "#..,..........##.....o.#",
    "#......o......##.......#",
    "#.......x..............#",
    "########################",
}
local COLS, ROWS = #LEVEL[1], #LEVEL

-- The test harness (content/game/playtest.lua) plays recorded input and takes
-- screenshots when the environment asks for it; a player never sees it.
local playtest = os.getenv("RUDO_DEMO_STEPS") and dofile("playtest.lua")
if playtest then playtest.configure() end

RUDOSim.openWindow("rudo demo", WIDTH, HEIGHT)

-- Assets: the archive the build packed, mounted as the folder "assets".
assert(RUDOFileSystem.mountVirtualDirectory("assets", "game.g"),
    "game.g is missing: run the game through scripts/run.sh, which builds it")

local function texture(name)
    local t = RUDOTexture.new()
    t:load("assets/" .. name)
    t:setFilter(RUDOTexture.GL_NEAREST)
    return t
end

local function spriteDeck(name, size)
    local deck = RUDOSpriteDeck2D.new()
    deck:setTexture(texture(name))
    deck:setRect(-size / 2, -size / 2, size / 2, size / 2)
    return deck
end

local playerDeck = spriteDeck("player.png", 16)
local crateDeck = spriteDeck("crate.png", 16)
local coinDeck = spriteDeck("coin.png", 8)

-- Sounds: a studio system with the bank the build compiled.
local studio = RUDOFMODStudioMgr.createSystem()
studio:loadBankFile("assets/demo.bank", true)
local function play(name)
    local event = studio:getEvent("event:/" .. name)
    if not event then return end
    local sound = event:createInstance()
    sound:start()
    sound:release()
end

-- What the frame draws: the scene through a camera, the physics debug
-- picture through the same camera (when shown), and the coins collected,
-- fixed to the window.
local viewport = RUDOViewport.new()
viewport:setSize(WIDTH, HEIGHT)
viewport:setScale(WIDTH, HEIGHT)
local camera = RUDOCamera.new()

local scene = RUDOPartitionViewLayer.new()
scene:setViewport(viewport)
scene:setCamera(camera)
scene:setClearColor(0.05, 0.05, 0.08, 1)
scene:setSortMode(RUDOPartitionViewLayer.SORT_PRIORITY_ASCENDING)
local partition = scene:getLayerPartition()

local hud = RUDOPartitionViewLayer.new()
hud:setViewport(viewport)

-- The tile map: a grid drawn by a grid prop through a tile deck.
local grid = RUDOGrid.new()
grid:initRectGrid(COLS, ROWS, TILE, TILE)
local tiles = RUDOTileDeck2D.new()
tiles:setTexture(texture("tiles.png"))
tiles:setSize(4, 1)
local map = RUDOGraphicsGridProp.new()
map:setDeck(tiles)
map:setGrid(grid)
map:setPartition(partition)
map:setPriority(0)

-- Physics: a world without gravity (seen from above), stepped as an action.
local world = RUDOBox2DWorld.new()
world:setUnitsToMeters(1 / TILE)
world:setGravity(0, 0)
world:start()
local walls = world:addBody(RUDOBox2DBody.STATIC)

-- Props join the render group: with the simulation on a thread of its own
-- they draw as they were at the last render-state hand-over, where the
-- group's nodes are captured; in the one-thread loop the group is updated
-- before each frame.
local renderGroup = RUDONodeMgr.getRenderGroup()

local function sprite(deck, x, y, priority)
    local prop = RUDOGraphicsProp.new()
    prop:setDeck(deck)
    prop:setLoc(x, y)
    prop:setPriority(priority)
    prop:setPartition(partition)
    prop:setNodeGroup(renderGroup)
    return prop
end

-- A crate: a box body that the player pushes, its sprite following it. It
-- grows into place, and knocks when it hits something.
local lastBump = -100
local function addCrate(x, y)
    local body = world:addBody(RUDOBox2DBody.DYNAMIC, x, y)
    local box = body:addRect(-7, -7, 7, 7)
    box:setDensity(2)
    box:setFriction(0.3)
    body:setLinearDamping(5)
    body:setAngularDamping(5)
    body:resetMassData()
    box:setCollisionHandler(function()
        local step = RUDOSim.getStepCount()
        if step - lastBump > 10 then
            lastBump = step
            play("bump")
        end
    end, RUDOBox2DArbiter.BEGIN)
    local prop = sprite(crateDeck, 0, 0, 2)
    prop:setParent(body)
    prop:setScl(0.2, 0.2)
    prop:seekScl(1, 1, 1, 0.25)
    return body
end

-- A coin: spins by an animation curve on its horizontal scale.
local spin = RUDOAnimCurve.new()
spin:reserveKeys(3)
spin:setKey(1, 0, 1)
spin:setKey(2, 0.5, -1)
spin:setKey(3, 1, 1)
local coins = {}
local function addCoin(x, y)
    local coin = sprite(coinDeck, x, y, 1)
    local anim = RUDOAnim.new()
    anim:reserveLinks(1)
    anim:setLink(1, spin, coin, RUDOTransform.ATTR_X_SCL)
    anim:setMode(RUDOTimer.LOOP)
    anim:start()
    coins[#coins + 1] = {prop = coin, anim = anim, x = x, y = y}
end

-- Build the level from its text: tiles, wall boxes, crates, coins.
local startX, startY = 0, 0
local TILE_OF = {["#"] = 3, [","] = 2}
for row = 1, ROWS do
    local line = LEVEL[row]
    local gridRow = ROWS - row + 1   -- grid rows count up from the bottom
    for col = 1, COLS do
        local c = line:sub(col, col)
        grid:setTile(col, gridRow, TILE_OF[c] or 1)
        local x, y = (col - 0.5) * TILE, (gridRow - 0.5) * TILE
        if c == "#" then
            walls:addRect(x - TILE / 2, y - TILE / 2, x + TILE / 2, y + TILE / 2)
        elseif c == "x" then
            addCrate(x, y)
        elseif c == "o" then
            addCoin(x, y)
        elseif c == "@" then
            startX, startY = x, y
        end
    end
end

-- The player: a round body without rotation, moved by setting its velocity.
local player = world:addBody(RUDOBox2DBody.DYNAMIC, startX, startY)
local feet = player:addCircle(0, 0, 6.5)
feet:setDensity(1)
player:setFixedRotation(true)
player:resetMassData()
sprite(playerDeck, 0, 0, 3):setParent(player)

-- The physics debug picture, drawn through the scene's camera.
local debugView = RUDOTableViewLayer.new()
debugView:setViewport(viewport)
debugView:setCamera(camera)
debugView:setRenderTable({world})
local debugShown = false
local function showFrame()
    local frame = {scene}
    if debugShown then frame[#frame + 1] = debugView end
    frame[#frame + 1] = hud
    if playtest then playtest.capture(frame, WIDTH, HEIGHT) end
    RUDORenderMgr.setRender(frame)
end
showFrame()

-- Input: the keyboard and mouse of device 0, and a joystick when one comes.
local device = RUDOInputMgr.device
local KEY = {left = {80, 4}, right = {79, 7}, down = {81, 22}, up = {82, 26}}
local TAB, ESCAPE = 43, 41
local stickX, stickY = 0, 0

device.keyboard:setKeyCallback(function(key, down)
    if not down then return end
    if key == TAB then
        debugShown = not debugShown
        world:setDebugDrawEnabled(debugShown)
        RUDODebugLinesMgr.showDebugLines(debugShown)
        showFrame()
    elseif key == ESCAPE then
        RUDOSim.stop()
    end
end)

device.mouseLeft:setCallback(function(down)
    if not down then return end
    local x, y = debugView:wndToWorld(device.pointer:getLoc())
    addCrate(x, y)
    play("spawn")
end)

RUDOJoystickManagerSDL.setJoystickDeviceCallback(function(what, pad)
    local pads = pad and pad.getInputDevice and pad:getInputDevice()
    if pads and pads.a0 and pads.a1 then
        pads.a0:setCallback(function(v) stickX = math.abs(v) > 0.2 and v or 0 end)
        pads.a1:setCallback(function(v) stickY = math.abs(v) > 0.2 and -v or 0 end)
    end
end)

local function held(keys)
    return (device.keyboard:keyIsDown(keys[1]) or device.keyboard:keyIsDown(keys[2])) and 1 or 0
end

-- The coins collected, in a row at the window's top left corner.
local collected = 0
local function collect(coin)
    coin.collected = true
    coin.anim:stop()
    coin.prop:seekScl(3, 3, 1, 0.2)
    coin.prop:seekColor(1, 1, 1, 0, 0.2)
    collected = collected + 1
    local icon = RUDOGraphicsProp.new()
    icon:setDeck(coinDeck)
    icon:setLoc(-WIDTH / 2 + 4 + collected * 10, HEIGHT / 2 - 10)
    icon:setPartition(hud:getLayerPartition())
    icon:setNodeGroup(renderGroup)
    play("pickup")
end

-- Each step: steer the player, pick up coins it touches, follow it with the
-- camera (kept inside the level).
local function clamp(v, lo, hi) return math.max(lo, math.min(hi, v)) end
RUDOSim.setListener(RUDOSim.EVENT_STEP, function()
    local dx = held(KEY.right) - held(KEY.left) + stickX
    local dy = held(KEY.up) - held(KEY.down) + stickY
    local length = math.sqrt(dx * dx + dy * dy)
    if length > 1 then dx, dy = dx / length, dy / length end
    player:setLinearVelocity(dx * SPEED, dy * SPEED)

    local px, py = player:getPosition()
    for _, coin in ipairs(coins) do
        if not coin.collected and math.abs(coin.x - px) < 10 and math.abs(coin.y - py) < 10 then
            collect(coin)
        end
    end
    camera:setLoc(clamp(px, WIDTH / 2, COLS * TILE - WIDTH / 2),
        clamp(py, HEIGHT / 2, ROWS * TILE - HEIGHT / 2))
    if playtest then playtest.step() end
end)
