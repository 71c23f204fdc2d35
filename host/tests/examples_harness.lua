-- The examples' test harness: runs the example (example.lua beside this
-- file) with one simulation step for every frame, then writes the window's
-- next frame after RUDO_EXAMPLE_STEPS steps to RUDO_EXAMPLE_SHOT and stops.
-- RUDO_EXAMPLE_ASYNC=1 turns the two-thread loop on first (an example that
-- sets the switch itself keeps its own choice).
RUDORenderMgr.setAsync(os.getenv("RUDO_EXAMPLE_ASYNC") == "1")
dofile("example.lua")
RUDOSim.clearLoopFlags()
RUDOSim.setLoopFlags(RUDOSim.LOOP_FLAGS_FIXED)

local steps = tonumber(os.getenv("RUDO_EXAMPLE_STEPS")) or 60
local shot = assert(os.getenv("RUDO_EXAMPLE_SHOT"), "RUDO_EXAMPLE_SHOT names the frame's file")
local counter = RUDOCoroutine.new()
counter:run(function()
    for _ = 1, steps do coroutine.yield() end
    local image = RUDOImage.new()
    RUDOGfxMgr.getFrameBuffer():grabNextFrame(image, true, function(grabbed)
        grabbed = grabbed or image
        print(grabbed:writePNG(shot) and "example: wrote the frame" or "example: could not write the frame")
        RUDOSim.stop()
    end)
end)
