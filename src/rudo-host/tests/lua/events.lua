-- Event sources from a script: an erroring listener is reported with its
-- traceback and later events still arrive.
local e = RUDOTestEmitter.new()
local got = {}
e:setListener(1, function(self, value)
    assert(self == e)
    if value == "bad" then error("listener failed on purpose") end
    got[#got + 1] = value
end)
assert(e:emit(1, "first"))
assert(e:emit(1, "bad"))
assert(e:emit(1, "third"))
assert(not e:emit(2, "nobody listens"))
print("DELIVERED " .. table.concat(got, ","))

-- Global sources: the simulation's stop event and the graphics manager's resize.
RUDOSim.setListener(RUDOSim.EVENT_STOP, function() print("SIM STOP") end)
RUDOSim:setListener(RUDOSim.EVENT_FOCUS_GET, function() print("FOCUS GET") end)
RUDOGfxMgr.setListener(RUDOGfxMgr.EVENT_RESIZE, function(w, h) print("RESIZE " .. w .. "x" .. h) end)
print("EVENTS SCRIPT DONE")
