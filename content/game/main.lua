-- The bundled demo game script: shows what the engine offers so far.

local function say(fmt, ...)
    print(string.format(fmt, ...))
end

say("demo: running on %s (%s)", tostring(RUDOEnvironment.osBrand), tostring(RUDOEnvironment.osVersion))
say("demo: device id %s, documents in %s", tostring(RUDOEnvironment.udid), tostring(RUDOEnvironment.documentDirectory))
say("demo: a fresh identifier %s", RUDOEnvironment.generateGUID())

-- Watch the environment: every stored value reaches this listener.
RUDOEnvironment.setListener(RUDOEnvironment.EVENT_VALUE_CHANGED, function(key, value)
    say("demo: environment value %s changed to %s", tostring(key), tostring(value))
end)
RUDOEnvironment.setValue("demoStartedAt", os.date("!%Y-%m-%dT%H:%M:%SZ"))

-- Derive a script class from a native one, make an object of it and let the
-- collector end it.
local base = RUDOFoo or RUDOCanary
if base then
    base.extend("DemoThing", function(interface, class)
        function interface:describe()
            return "I am a " .. self:getClassName()
        end
    end)
    local thing = DemoThing.new()
    say("demo: created %s; it says '%s'", tostring(thing), thing:describe())
    thing:setFinalizer("demo: the DemoThing was collected")
    thing = nil
    collectgarbage()
    collectgarbage()
else
    -- Without a factory class, extend a singleton class instead.
    RUDOEnvironment.extend("DemoEnvironment")
    say("demo: extended RUDOEnvironment as %s", DemoEnvironment.getClassName())
end

-- The window: frames are presented in it until it is closed.
if RUDOGfxMgr and RUDOGfxMgr.setListener then
    RUDOGfxMgr.setListener(RUDOGfxMgr.EVENT_RESIZE, function(width, height)
        say("demo: the view is %d x %d", width, height)
    end)
end
if RUDOSim and RUDOSim.openWindow then
    RUDOSim.openWindow("rudo demo", 640, 480)
    say("demo: graphics through %s", tostring(RUDOEnvironment.GraphicsAPI))
end

-- What each frame draws: a dark background, three coloured panels (layers
-- clipped by scissor rectangles), and a view layer through a camera whose
-- viewport is a yellow window below them.
if RUDOLayer and RUDORenderMgr then
    local back = RUDOLayer.new()
    back:setClearColor(0.08, 0.09, 0.16, 1)
    local frame = {back}
    local colours = {{0.86, 0.24, 0.22}, {0.25, 0.72, 0.36}, {0.24, 0.45, 0.88}}
    for i, c in ipairs(colours) do
        local x = 60 + (i - 1) * 180
        local clip = RUDOScissorRect.new()
        clip:setRect(x, 60, x + 160, 180)
        local panel = RUDOLayer.new()
        panel:setClearColor(c[1], c[2], c[3], 1)
        panel:setClearMode(RUDOLayer.CLEAR_ALWAYS)
        panel:setScissorRect(clip)
        frame[#frame + 1] = panel
    end
    local viewport = RUDOViewport.new()
    viewport:setSize(160, 240, 480, 420)
    viewport:setScale(320, 180)
    local view = RUDOTableViewLayer.new()
    view:setViewport(viewport)
    view:setCamera(RUDOCamera.new())
    view:setClearColor(0.95, 0.85, 0.35, 1)
    view:setClearMode(RUDOLayer.CLEAR_ALWAYS)
    frame[#frame + 1] = view
    RUDORenderMgr.setRender(frame)
    say("demo: drawing %d layers", #frame)
end

if RUDOLogMgr and RUDOLogMgr.log then
    RUDOLogMgr.log("demo: done\n")
else
    say("demo: done")
end
