-- The engine side's set-up that every case's game shares: the window, one
-- simulation step a frame, a layer whose world units are the window's
-- pixels, the per-frame callback and the end of the game.
local E = {}

E.WIDTH, E.HEIGHT = 1280, 720

-- Opens the window and makes the loop run exactly one step each frame (the
-- loop flags add to what is set, so the defaults are cleared first).
function E.open(name)
    RUDOSim.clearLoopFlags()
    RUDOSim.setLoopFlags(RUDOSim.LOOP_FLAGS_FIXED)
    RUDOSim.openWindow(name, E.WIDTH, E.HEIGHT)
end

-- A partition view layer over the whole window, cleared to black as the
-- peer clears each frame: x from 0 at the left, y from 0 at the bottom.
function E.layer()
    local viewport = RUDOViewport.new()
    viewport:setSize(0, 0, E.WIDTH, E.HEIGHT)
    viewport:setScale(E.WIDTH, E.HEIGHT)
    local camera = RUDOCamera.new()
    camera:setLoc(E.WIDTH / 2, E.HEIGHT / 2)
    local layer = RUDOPartitionViewLayer.new()
    layer:setViewport(viewport)
    layer:setCamera(camera)
    layer:setClearColor(0, 0, 0, 1)
    layer:setSortMode(RUDOPartitionViewLayer.SORT_NONE)
    return layer, camera
end

-- A texture of w x h pixels, each coloured by colour(x, y) -> r, g, b, a.
function E.texture(w, h, colour)
    local image = RUDOImage.new()
    image:init(w, h)
    for y = 0, h - 1 do
        for x = 0, w - 1 do image:setRGBA(x, y, colour(x, y)) end
    end
    local texture = RUDOTexture.new()
    texture:load(image)
    return texture
end

-- fn runs once a step, so once a frame; vertical sync goes off at the first
-- step, when the window's context exists.
-- With BENCH_CHECK set, the third frame is read back and the number of its
-- pixels that are not black reported ("BENCH lit_pixels"): a case that
-- draws nothing shows 0. The check says it is armed ("BENCH lit_armed 1"),
-- so that the runner fails a case whose read-back never reported; and a
-- quit asked for while the read-back is still on its way waits for it, a
-- frame at a time, for at most LIT_WAIT_FRAMES frames.
local LIT_WAIT_FRAMES = 120
local lit = { armed = false, reported = false }
local quitting = nil -- frames waited since the quit was asked for

function E.onFrame(fn)
    local frame = 0
    RUDOSim.setListener(RUDOSim.EVENT_STEP, function()
        frame = frame + 1
        if quitting then
            quitting = quitting + 1
            if lit.reported or quitting >= LIT_WAIT_FRAMES then E.stop() end
            return
        end
        if frame == 1 then KESPSDLHelper.setSwapInterval(0) end
        if frame == 3 and os.getenv("BENCH_CHECK") then E.countLit() end
        fn()
    end)
end

-- The frame buffer is asked for as a game would, and not kept: the
-- read-back must report all the same.
function E.countLit()
    lit.armed = true
    io.stdout:write("BENCH lit_armed 1\n")
    local image = RUDOImage.new()
    RUDOGfxMgr.getFrameBuffer():grabNextFrame(image, true, function(grabbed)
        grabbed = grabbed or image
        local w, h = grabbed:getSize()
        local count = 0
        for y = 0, h - 1 do
            for x = 0, w - 1 do
                local r, g, b = grabbed:getRGBA(x, y)
                if r + g + b > 0.05 then count = count + 1 end
            end
        end
        lit.reported = true
        io.stdout:write(string.format("BENCH lit_pixels %d\n", count))
        io.stdout:flush()
    end)
end

function E.stop()
    if lit.armed and not lit.reported then
        io.stdout:write("the frame read back for the lit-pixel check never reported (its callback was lost)\n")
    end
    io.stdout:flush()
    RUDOSim.stop()
end

function E.quit()
    if lit.armed and not lit.reported then
        quitting = quitting or 0
        return
    end
    E.stop()
end

return E
