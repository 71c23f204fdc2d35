-- The demo's test harness, loaded by main.lua only when the environment asks
-- for it (the end-to-end tests do). It runs the game for a fixed number of
-- steps, plays a recording of input or records one, and writes screenshots
-- at chosen steps. To record, run the game with RUDO_DEMO_STEPS=0 (no end)
-- and RUDO_DEMO_RECORD set, play, and close the window.
--
-- Environment:
--   RUDO_DEMO_STEPS      steps to run, then stop (0: no end)
--   RUDO_DEMO_PLAYBACK   a recording to play
--   RUDO_DEMO_RECORD     a file to record the player's input into
--   RUDO_DEMO_SHOTS      steps to take screenshots at, "30,90"
--   RUDO_DEMO_SHOT_DIR   where they go, as step-NNN.png
--   RUDO_DEMO_ASYNC      "1": the simulation on a thread of its own; "0": one
--                        thread; unset: the settings' default, as a fresh
--                        player starts (the two-thread loop)
--
-- A recording is a list of chunks, one per step that had input: u32 step,
-- u32 byte count (both little-endian), then the input manager's records of
-- that step as it recorded them. The manager plays back everything it is
-- given at once, so each chunk is handed to it at the step it came in.

local M = {}

local steps = tonumber(os.getenv("RUDO_DEMO_STEPS")) or 0
local playbackPath = os.getenv("RUDO_DEMO_PLAYBACK")
local recordPath = os.getenv("RUDO_DEMO_RECORD")
local shotDir = os.getenv("RUDO_DEMO_SHOT_DIR") or "."
local shots = {}
for n in (os.getenv("RUDO_DEMO_SHOTS") or ""):gmatch("%d+") do shots[tonumber(n)] = true end

local function say(fmt, ...) print("playtest: " .. string.format(fmt, ...)) end

local function u32(text, at)
    local a, b, c, d = text:byte(at, at + 3)
    return a + b * 256 + c * 65536 + d * 16777216
end

local function u32bytes(v)
    return string.char(v % 256, math.floor(v / 256) % 256, math.floor(v / 65536) % 256,
        math.floor(v / 16777216) % 256)
end

-- The chunks of a recording, by step. A chunk cut short is kept as far as
-- it goes (the input manager then reports the record it ends in); anything
-- after it is lost, and said so.
local function readRecording(path)
    local f = io.open(path, "rb")
    if not f then
        say("no recording %s", path)
        return {}
    end
    local text = f:read("*a")
    f:close()
    local chunks, at = {}, 1
    while at <= #text do
        if at + 7 > #text then
            say("the recording ends inside a chunk header at byte %d of %d", at - 1, #text)
            break
        end
        local step, size = u32(text, at), u32(text, at + 4)
        -- (the end clamped: string.sub takes 32-bit positions)
        local bytes = text:sub(at + 8, math.min(at + 7 + size, #text))
        if #bytes < size then
            say("the recording ends inside the chunk of step %d (%d of %d bytes)", step, #bytes, size)
        end
        chunks[step] = (chunks[step] or "") .. bytes
        at = at + 8 + size
    end
    return chunks
end

local stream, chunks, recordFile
local recorded = 0
local stopped = false
local pending = 0
for _ in pairs(shots) do pending = pending + 1 end

-- The harness counts the steps that moved the game on: while a screenshot
-- is taken the game stands still (its actions paused), for as many steps as
-- the renderer takes, and those steps do not count.
local gameStep = 0
local shotStep     -- the step whose frame is wanted, once that step is done
local frozen = false
local frozenFrames -- frames drawn when the first frame of the still game was taken over

-- Screenshots. The frame is drawn into a target of its own: in the
-- two-thread loop the render table's functions run at the hand-over, before
-- the frame is drawn, so a function can only read a frame drawn before, and
-- a target, unlike the window, keeps its pixels until it is drawn again.
-- Once a frame taken over while the game stood still has been drawn, the
-- function first in the render table reads it, whichever loop runs and
-- however many frames the renderer dropped.
local target
local function takeShot()
    if not frozen then return end
    local drawn = RUDORenderMgr.getRenderCount()
    if not frozenFrames then
        frozenFrames = drawn
        return
    end
    if drawn <= frozenFrames then return end
    local image = RUDOImage.new()
    target:grabCurrentFrame(image, true)
    local path = string.format("%s/step-%03d.png", shotDir, shotStep)
    if image:writePNG(path) then say("wrote %s", path) else say("could not write %s", path) end
    pending = pending - 1
    shotStep, frozen, frozenFrames = nil, false, nil
    RUDOSim.getActionMgr():pause(false)
end

-- The frame's layers draw into the target, after the screenshot function.
function M.capture(frame, width, height)
    if not target then
        target = RUDOFrameBufferTexture.new()
        target:init(width, height)
    end
    for _, layer in ipairs(frame) do layer:setFrameBuffer(target) end
    table.insert(frame, 1, takeShot)
end

function M.configure(settings)
    local async = os.getenv("RUDO_DEMO_ASYNC")
    if async == "1" or async == "0" then
        RUDORenderMgr.setAsync(async == "1")
    else
        RUDORenderMgr.setAsync(settings.twoThreads)
    end
    say("%s loop", RUDORenderMgr.isAsync() and "two-thread" or "one-thread")
    -- The shared generator (the coin bursts' sparks draw from it) starts
    -- from the clock; seeded, every run draws the same sparks.
    RUDOMath.seedSFMT(20261217)
    -- In the one-thread loop one step each frame, whatever the clock says.
    RUDOSim.clearLoopFlags()
    RUDOSim.setLoopFlags(RUDOSim.LOOP_FLAGS_FIXED)
    stream = RUDOMemStream.new()
    stream:open()
    if playbackPath then
        chunks = readRecording(playbackPath)
        RUDOInputMgr.setRecorder(stream)
        RUDOInputMgr.playback(true)
        RUDOInputMgr.setEventCallback(function(kind, offset, reason)
            if kind == RUDOInputMgr.PLAYBACK_STOPPED and not stopped then
                stopped = true
                say("playback ended at byte %d: %s", offset, tostring(reason))
            end
        end)
    elseif recordPath then
        recordFile = assert(io.open(recordPath, "wb"))
        RUDOInputMgr.setRecorder(stream)
    end
end

-- While a screenshot is taken the game stands still: its step does nothing.
function M.still() return frozen end

-- The frame rate the HUD shows: a fixed number, so frames do not depend on
-- how fast the machine runs the test.
function M.fps() return 60 end

-- Called at the end of every simulation step, before the next reads its input.
function M.step()
    if frozen then return end
    if shotStep then
        -- The screenshot's step is done: the game stands still from here.
        frozen = true
        RUDOSim.getActionMgr():pause(true)
        return
    end
    gameStep = gameStep + 1
    if chunks and not stopped and chunks[gameStep] then
        -- Appended behind what the manager has read; its cursor stays.
        local cursor = stream:getCursor()
        stream:seek(stream:getLength())
        stream:write(chunks[gameStep])
        stream:seek(cursor)
    end
    if recordFile then
        -- What the last step read, appended to the stream by the manager.
        local length = stream:getLength()
        if length > recorded then
            stream:seek(recorded)
            local bytes = stream:read(length - recorded)
            recordFile:write(u32bytes(gameStep - 1), u32bytes(#bytes), bytes)
            recordFile:flush()
            recorded = length
        end
    end
    if shots[gameStep] then shotStep = gameStep end
    if steps > 0 and gameStep > steps and pending == 0 then
        if recordFile then recordFile:close() recordFile = nil end
        say("stopping after %d steps", gameStep - 1)
        RUDOSim.stop()
    end
end

return M
