-- The bundled demo: a small top-down game. Walk with the arrow keys or WASD
-- (or a joystick's first stick), push the crates, pick up the coins, keep
-- away from the slimes, click to drop a new crate, Tab to show the physics
-- debug lines, Escape for the pause menu. The game runs in the two-thread
-- loop (the simulation and every script on a thread of their own, the
-- drawing on the main one); the pause menu's setting starts the next game
-- in one thread.
--
-- Its images, font and sounds are made by content/game-src/make_assets.py
-- and packed at build time into "game.g" beside this file. The game is
-- spread over a few files, one concern each:
--   main.lua      window, level, player, coins, the step (this file)
--   view.lua      the picture scaled to the window, kept crisp on resizes
--   hud.lua       the score line in the bundled pixel font
--   burst.lua     the particle burst of a coin taken
--   enemies.lua   slimes that find their way to the player and steer there
--   menu.lua      the pause menu in the debug interface, and the settings file

local VIEW_W, VIEW_H = 320, 240  -- the picture, in world units (art pixels)
local SCALE = 3                  -- the window starts at 960 x 720 pixels
local TILE = 16
local SPEED = 90                 -- the player's speed in units a second

-- The level: '#' wall, '.' floor, ',' speckled floor, 'x' crate, 'o' coin,
-- 'e' a slime, '@' the player's start. The first line is the top row.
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
    "#........#.....o.e#....#",
    "#..o.....#.............#",
    "#.....x..#....,....x...#",
    "#........#.............#",
    "#..,..........##.....o.#",
    "#......o......##.......#",
    "#.e.....x.............e#",
    "########################",
}
local COLS, ROWS = #LEVEL[1], #LEVEL

-- The test harness (content/game/playtest.lua) plays recorded input and takes
-- screenshots when the environment asks for it; a player never sees it.
local playtest = os.getenv("RUDO_DEMO_STEPS") and dofile("playtest.lua")
local menu = dofile("menu.lua")
local settings = menu.loadSettings(playtest ~= nil)
-- The two-thread loop unless the settings (the pause menu's choice for the
-- next start) ask for one thread.
if playtest then
    playtest.configure(settings)
else
    RUDORenderMgr.setAsync(settings.twoThreads)
end

RUDOSim.openWindow("rudo demo", VIEW_W * SCALE, VIEW_H * SCALE)

-- Assets: the archive the build packed, mounted as the folder "assets".
assert(RUDOFileSystem.mountVirtualDirectory("assets", "game.g"),
    "game.g is missing: run the game through scripts/run.sh, which builds it")

local function texture(name)
    local t = RUDOTexture.new()
    t:load("assets/" .. name)
    t:setFilter(RUDOTexture.GL_NEAREST)   -- pixel art stays crisp when scaled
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

-- Sounds: a studio system with the bank the build compiled; effects and
-- music on buses of their own, so the menu can set their volumes apart.
local studio = RUDOFMODStudioMgr.createSystem()
studio:loadBankFile("assets/demo.bank", true)
local buses = {sfx = studio:getBus("bus:/sfx"), music = studio:getBus("bus:/music")}
local function setVolumes()
    if buses.sfx then buses.sfx:setVolume(settings.effects) end
    if buses.music then buses.music:setVolume(settings.music) end
end
setVolumes()
local function play(name)
    local event = studio:getEvent("event:/" .. name)
    if not event then return end
    local sound = event:createInstance()
    sound:start()
    sound:release()
    return sound
end
play("music")

-- What the frame draws: the scene through a camera, the physics debug
-- picture through the same camera (when shown), the HUD fixed to the
-- window, and the pause menu over everything. Every layer shares one
-- viewport that view.lua fits to the window.
local view = dofile("view.lua")
local viewport = view.new(VIEW_W, VIEW_H, SCALE)
local camera = RUDOCamera.new()

local scene = RUDOPartitionViewLayer.new()
scene:setViewport(viewport)
scene:setCamera(camera)
scene:setClearColor(0.05, 0.05, 0.08, 1)
scene:setSortMode(RUDOPartitionViewLayer.SORT_PRIORITY_ASCENDING)
local partition = scene:getLayerPartition()

-- Layers over the scene draw over it: a view layer with no target of its
-- own clears its viewport at every pass unless told not to.
local hudLayer = RUDOPartitionViewLayer.new()
hudLayer:setViewport(viewport)
hudLayer:setClearMode(RUDOLayer.CLEAR_NEVER)
hudLayer:setSortMode(RUDOPartitionViewLayer.SORT_PRIORITY_ASCENDING)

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

-- The game's actions (physics, slimes, coin spins, the burst) run under one
-- action of their own: the pause menu pauses it, and the menu's own action
-- runs on.
local gameRoot = RUDOAction.new()
gameRoot:setAutoStop(false)
gameRoot:start()

-- Physics: a world without gravity (seen from above), stepped as an action.
local world = RUDOBox2DWorld.new()
world:setUnitsToMeters(1 / TILE)
world:setGravity(0, 0)
world:start(gameRoot)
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
    anim:start(gameRoot)
    coins[#coins + 1] = {prop = coin, anim = anim, x = x, y = y}
end

-- Build the level from its text: tiles, wall boxes, crates, coins. The
-- path grid beside the tile grid says where a slime may walk: 1 floor, 0
-- wall (crates move, so the slimes push them rather than plan round them).
local pathGrid = RUDOGrid.new()
pathGrid:initRectGrid(COLS, ROWS, TILE, TILE)
local startX, startY = 0, 0
local slimeStarts = {}
local TILE_OF = {["#"] = 3, [","] = 2}
for row = 1, ROWS do
    local line = LEVEL[row]
    local gridRow = ROWS - row + 1   -- grid rows count up from the bottom
    for col = 1, COLS do
        local c = line:sub(col, col)
        grid:setTile(col, gridRow, TILE_OF[c] or 1)
        pathGrid:setTile(col, gridRow, c == "#" and 0 or 1)
        local x, y = (col - 0.5) * TILE, (gridRow - 0.5) * TILE
        if c == "#" then
            walls:addRect(x - TILE / 2, y - TILE / 2, x + TILE / 2, y + TILE / 2)
        elseif c == "x" then
            addCrate(x, y)
        elseif c == "o" then
            addCoin(x, y)
        elseif c == "e" then
            slimeStarts[#slimeStarts + 1] = {x, y}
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
local playerSprite = sprite(playerDeck, 0, 0, 3)
playerSprite:setParent(player)

-- The slimes: they find their way to the player over the path grid.
local enemies = dofile("enemies.lua").new{
    world = world, grid = pathGrid, deck = spriteDeck("enemy.png", 16),
    sprite = sprite, starts = slimeStarts, root = gameRoot,
}

-- The coin burst and the HUD.
local plainDeck = spriteDeck("spark.png", 2)
local burst = dofile("burst.lua").new(plainDeck, partition, renderGroup, gameRoot)
local hud = dofile("hud.lua").new{
    layer = hudLayer, group = renderGroup, plain = plainDeck, width = VIEW_W, height = VIEW_H, coins = #coins,
    fps = playtest and playtest.fps or nil,
}

-- The physics debug picture, drawn through the scene's camera.
local debugView = RUDOTableViewLayer.new()
debugView:setViewport(viewport)
debugView:setCamera(camera)
debugView:setRenderTable({world})
debugView:setClearMode(RUDOLayer.CLEAR_NEVER)
local debugShown = false

local pause   -- set below: the pause menu
local function showFrame()
    local frame = {scene}
    if debugShown then frame[#frame + 1] = debugView end
    frame[#frame + 1] = hudLayer
    frame[#frame + 1] = pause.prop
    if playtest then playtest.capture(frame, VIEW_W * SCALE, VIEW_H * SCALE) end
    RUDORenderMgr.setRender(frame)
end

pause = menu.new{
    settings = settings, width = VIEW_W * SCALE, height = VIEW_H * SCALE,
    onChange = setVolumes,
    onPause = function(paused) gameRoot:pause(paused) end,
    onQuit = function() RUDOSim.stop() end,
}
view.onResize(function(w, h) pause.setSize(w, h) end)
showFrame()

-- Input: the keyboard and mouse of device 0, and a joystick when one comes.
local device = RUDOInputMgr.device
local KEY = {left = {80, 4}, right = {79, 7}, down = {81, 22}, up = {82, 26}}
local TAB, ESCAPE = 43, 41
local stickX, stickY = 0, 0

device.keyboard:setKeyCallback(function(key, down)
    pause.key(key, down)
    if not down then return end
    if key == ESCAPE then
        pause.toggle()
    elseif key == TAB and not pause.isOpen() then
        debugShown = not debugShown
        world:setDebugDrawEnabled(debugShown)
        RUDODebugLinesMgr.showDebugLines(debugShown)
        showFrame()
    end
end)

device.pointer:setCallback(function(x, y) pause.mouseMove(x, y) end)
device.mouseLeft:setCallback(function(down)
    pause.mouseButton(down)
    if not down or pause.isOpen() then return end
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

-- A coin taken: it grows and fades, sparks fly, the HUD counts it.
local function collect(coin)
    coin.collected = true
    coin.anim:stop()
    -- (colours are premultiplied by their alpha: a fade ends at all zeros,
    -- or the coin would go on adding its light)
    coin.prop:seekScl(3, 3, 1, 0.2)
    coin.prop:seekColor(0, 0, 0, 0, 0.2)
    burst.at(coin.x, coin.y)
    hud.coinTaken()
    play("pickup")
end

-- A slime that reaches the player: a knock, a red flash, and the slime goes
-- back to where it started.
local function hit(enemy)
    enemies.sendHome(enemy)
    hud.hit()
    playerSprite:setColor(1, 0.3, 0.3, 1)
    playerSprite:seekColor(1, 1, 1, 1, 0.5)
    play("hit")
end

-- Each step: steer the player, pick up coins it touches, move the slimes,
-- follow the player with the camera (kept inside the level). Nothing moves
-- while the menu is open, or while the test harness holds the game still.
local function clamp(v, lo, hi) return math.max(lo, math.min(hi, v)) end
local function step()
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
    -- (the bodies touch at 12.5 units, centre to centre)
    for _, enemy in ipairs(enemies.reaching(px, py, 15)) do hit(enemy) end
    enemies.step(px, py)
    camera:setLoc(clamp(px, VIEW_W / 2, COLS * TILE - VIEW_W / 2),
        clamp(py, VIEW_H / 2, ROWS * TILE - VIEW_H / 2))
    hud.update()
end
RUDOSim.setListener(RUDOSim.EVENT_STEP, function()
    if not pause.isOpen() and not (playtest and playtest.still()) then step() end
    if playtest then playtest.step() end
end)
