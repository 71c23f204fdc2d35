-- Input and its recording: a square that each arrow key press moves one
-- 24-unit step. The game plays back the key presses kept in moves.rec
-- (recorded by this game, see below), so it ends where those presses lead.
--
-- Keys arrive as scan codes (79 right, 80 left, 81 down, 82 up; the
-- constants of RUDOKeyCode are another numbering) through the keyboard
-- sensor of input device 0, in the simulation step after the event came. Run with INPUT_RECORD=some/file to
-- record instead: the input manager copies every record it hands out into
-- the recorder stream, which the game saves after each step that added to
-- it (a recording is its records one after another, no header).

local W, H, STEP = 320, 240, 24
RUDOSim.openWindow("input", W, H)
local viewport = RUDOViewport.new()
viewport:setSize(W, H)
viewport:setScale(W, H)
local layer = RUDOPartitionViewLayer.new()
layer:setViewport(viewport)
layer:setClearColor(0.05, 0.05, 0.1, 1)

local image = RUDOImage.new()
image:init(4, 4)
image:fillRect(0, 0, 4, 4, 1, 1, 1, 1)
local white = RUDOTexture.new()
white:load(image)
local deck = RUDOSpriteDeck2D.new()
deck:setTexture(white)
deck:setRect(-8, -8, 8, 8)
local square = RUDOGraphicsProp.new()
square:setDeck(deck)
square:setColor(0.3, 0.8, 1, 1)
square:setPartition(layer:getLayerPartition())
RUDORenderMgr.setRender({layer})

local MOVES = {[79] = {1, 0}, [80] = {-1, 0}, [81] = {0, -1}, [82] = {0, 1}}
local x, y = 0, 0
RUDOInputMgr.device.keyboard:setKeyCallback(function(key, down)
    local move = MOVES[key]
    if not (down and move) then return end
    x, y = x + STEP * move[1], y + STEP * move[2]
    square:setLoc(x, y)
    print(string.format("input: key %d, square at %d, %d", key, x, y))
end)

local stream = RUDOMemStream.new()
stream:open()
local recordPath = os.getenv("INPUT_RECORD")
if recordPath then
    RUDOInputMgr.setRecorder(stream)
    local saved = 0
    RUDOSim.setListener(RUDOSim.EVENT_STEP, function()
        local length = stream:getLength()
        if length == saved then return end
        stream:seek(0)
        RUDOFileSystem.saveFile(recordPath, stream:read(length))
        saved = length
    end)
else
    -- Playback: the recording is the recorder stream, read from its cursor,
    -- and live input is left aside while it plays. The manager hands out
    -- what the stream holds at once, in the next step; once that step's
    -- input is done, the keyboard is the player's again.
    stream:write(RUDOFileSystem.loadFile("moves.rec"))
    stream:seek(0)
    RUDOInputMgr.setRecorder(stream)
    RUDOInputMgr.playback(true)
    RUDOInputMgr.setEventCallback(function(kind)
        if kind ~= RUDOInputMgr.FINISHED_UPDATE then return end
        RUDOInputMgr.playback(false)
        RUDOInputMgr.setRecorder(nil)
        RUDOInputMgr.setEventCallback(nil)
        print("input: playback done")
    end)
end
