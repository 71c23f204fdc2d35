-- The environment table as a game script sees it.
local E = RUDOEnvironment
assert(E.osBrand == E.OS_BRAND_LINUX, "osBrand " .. tostring(E.osBrand))
assert(E.udid == E.getMACAddress(), "udid and getMACAddress differ")
assert(#E.udid == 12 and E.udid:match("^[0-9A-F]+$"), "udid " .. tostring(E.udid))
assert(E.generateGUID() ~= E.generateGUID())
assert(E.getClassName() == "RUDOEnvironment")
print("OSVERSION=" .. E.osVersion)
print("DOCS=" .. E.documentDirectory)

E.setListener(E.EVENT_VALUE_CHANGED, function(key, value)
    print("CHANGED " .. tostring(key) .. " " .. tostring(value))
end)
assert(type(E.getListener(E.EVENT_VALUE_CHANGED)) == "function")
assert(E:getListener(E.EVENT_VALUE_CHANGED) == E.getListener(E.EVENT_VALUE_CHANGED))
E.setValue("custom", 5)
assert(E.custom == 5)
E.setValue(7, "ignored")
assert(E[7] == nil)

-- A listener that fails is reported; the value is stored all the same.
local printer = E.getListener(E.EVENT_VALUE_CHANGED)
E.setListener(E.EVENT_VALUE_CHANGED, function(key)
    error("environment listener failed on purpose: " .. tostring(key))
end)
E.setValue("afterFailure", 9)
assert(E.afterFailure == 9, "a failing listener lost the value")
E.setListener(E.EVENT_VALUE_CHANGED, printer)

-- A subclass sees the environment's values.
RUDOEnvironment.extend("EnvChild")
assert(EnvChild.osBrand == E.osBrand and EnvChild.getClassName() == "EnvChild")
print("ENV SCRIPT DONE")
