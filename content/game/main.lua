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

if RUDOLogMgr and RUDOLogMgr.log then
    RUDOLogMgr.log("demo: done\n")
else
    say("demo: done")
end
