-- The demo's test harness, loaded by main.lua only when the environment asks
-- for it (the end-to-end tests do). It runs the game for a fixed number of
-- steps, one step a frame, plays a recording of input or records one, and
-- writes screenshots at chosen steps.
--
-- Environment:
--   RUDO_DEMO_STEPS      steps to run, then stop
--   RUDO_DEMO_PLAYBACK   a recording to play
--   RUDO_DEMO_RECORD     a file to record the player's input into
--   RUDO_DEMO_SHOTS      steps to take screenshots at, "30,90"
--   RUDO_DEMO_SHOT_DIR   where they go, as step-NNN.png
--   RUDO_DEMO_ASYNC      "1": the simulation on a thread of its own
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
        local bytes = text:sub(at + 8, at + 7 + size)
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

-- Screenshots. The frame is drawn into a target of its own: in the
-- two-thread loop the render table's functions run at the hand-over, before
-- the frame is drawn, so a function can only read a frame already drawn,
-- and a target, unlike the window, keeps its pixels until it is drawn
-- again. A function first in the render table reads the frame of the step
-- before (in both loops, one step a frame).
local target
local shotStep, shotFrames
local function takeShot()
    if shotStep and shots[shotStep] then
        shots[shotStep] = nil
        local image = RUDOImage.new()
        target:grabCurrentFrame(image, true)
        local path = string.format("%s/step-%03d.png", shotDir, shotStep)
        if image:writePNG(path) then say("wrote %s", path) else say("could not write %s", path) end
        pending = pending - 1
    end
    shotStep = RUDOSim.getStepCount()
    shotFrames = RUDORenderMgr.getRenderCount()
end

-- In the two-thread loop the update thread waits only a moment for each
-- hand-over, and the renderer drops frames it is late for. Around a
-- screenshot the update thread waits (while the renderer goes on) until the
-- frame collected at the last hand-over has been drawn: at the screenshot's
-- step, so that the renderer is ready for that step's hand-over, and at the
-- step after, so that the frame of that hand-over is drawn before the next.
local function awaitFrame(step)
    if not RUDORenderMgr.isAsync() or not (shots[step] or shots[step - 1]) then return end
    if shots[step - 1] and shotStep ~= step - 1 then
        say("no hand-over after step %d: its screenshot is lost", step - 1)
        return
    end
    local deadline = RUDOSim.getDeviceTime() + 5
    while shotFrames and RUDORenderMgr.getRenderCount() <= shotFrames and RUDOSim.getDeviceTime() < deadline do end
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

function M.configure()
    RUDORenderMgr.setAsync(os.getenv("RUDO_DEMO_ASYNC") == "1")
    -- One step each frame, whatever the clock says: the frames then follow
    -- the steps exactly.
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
                say("playback ended at byte %d of the step's input: %s", offset, tostring(reason))
            end
        end)
    elseif recordPath then
        recordFile = assert(io.open(recordPath, "wb"))
        RUDOInputMgr.setRecorder(stream)
    end
end

-- Called at the start of every step, before the input of the step is read.
function M.step()
    local step = RUDOSim.getStepCount()
    awaitFrame(step)
    if chunks and not stopped and chunks[step] then
        -- Appended behind what the manager has read; its cursor stays.
        local cursor = stream:getCursor()
        stream:seek(0, RUDOStream.SEEK_END)
        stream:write(chunks[step])
        stream:seek(cursor)
    end
    if recordFile then
        -- What the last step read, appended to the stream by the manager.
        local length = stream:getLength()
        if length > recorded then
            stream:seek(recorded)
            local bytes = stream:read(length - recorded)
            recordFile:write(u32bytes(step - 1), u32bytes(#bytes), bytes)
            recordFile:flush()
            recorded = length
        end
    end
    if steps > 0 and step >= steps and (pending == 0 or step >= steps + 10) then
        if recordFile then recordFile:close() recordFile = nil end
        say("stopping after %d steps", step)
        RUDOSim.stop()
    end
end

return M
