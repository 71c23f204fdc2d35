-- The examples' test harness: runs the example (example.lua beside this
-- file) with one simulation step for every frame, then writes the window's
-- next frame after RUDO_EXAMPLE_STEPS steps to RUDO_EXAMPLE_SHOT and stops.
-- RUDO_EXAMPLE_ASYNC=1 turns the two-thread loop on first (an example that
-- sets the switch itself keeps its own choice). RUDO_EXAMPLE_WAIT names a
-- file an outside client writes when it is done with the example: the frame
-- waits for it, however long a busy machine makes that, so the game serves
-- the client to the end (the client writes it whatever it found, and the
-- test's guard on the whole run ends a game whose client hung).
RUDORenderMgr.setAsync(os.getenv("RUDO_EXAMPLE_ASYNC") == "1")
dofile("example.lua")
RUDOSim.clearLoopFlags()
RUDOSim.setLoopFlags(RUDOSim.LOOP_FLAGS_FIXED)

local steps = tonumber(os.getenv("RUDO_EXAMPLE_STEPS")) or 60
local shot = assert(os.getenv("RUDO_EXAMPLE_SHOT"), "RUDO_EXAMPLE_SHOT names the frame's file")
local counter = RUDOCoroutine.new()
counter:run(function()
    for _ = 1, steps do coroutine.yield() end
    local wait = os.getenv("RUDO_EXAMPLE_WAIT")
    while wait do
        local f = io.open(wait, "r")
        if f then
            f:close()
            break
        end
        coroutine.yield()
    end
    local image = RUDOImage.new()
    -- The window's frame buffer kept referenced until the grab is done: its
    -- script object holds the callback, and a collected one takes the
    -- armed callback with it (the grab then never reports).
    exampleFrameBuffer = RUDOGfxMgr.getFrameBuffer()
    exampleFrameBuffer:grabNextFrame(image, true, function(grabbed)
        grabbed = grabbed or image
        print(grabbed:writePNG(shot) and "example: wrote the frame" or "example: could not write the frame")
        RUDOSim.stop()
    end)
end)
