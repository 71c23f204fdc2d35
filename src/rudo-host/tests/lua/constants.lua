-- Constants as a game script reads them: on the class table and on its
-- objects alike, inherited ones too, and in classes a script derives.
local tess = RUDOVectorTesselator.new()
local timer = RUDOTimer.new()
RUDOTimer.extend("Stopwatch", function(interface, class) end)
local watch = Stopwatch.new()
-- object, class, name: the object reads what the class table holds.
local cases = {
    {tess, RUDOVectorTesselator, "FILL_SOLID"},
    {tess, RUDOVectorTesselator, "STROKE_EXTERIOR"},
    {timer, RUDOTimer, "EVENT_TIMER_LOOP"},           -- its own event
    {timer, RUDOTimer, "EVENT_STOP"},                 -- an action's, inherited
    {timer, RUDOTimer, "STATE_UPDATING"},             -- a node's, inherited
    {watch, Stopwatch, "EVENT_TIMER_LOOP"},           -- through a script's class
}
for _, c in ipairs(cases) do
    local object, class, name = c[1], c[2], c[3]
    assert(type(class[name]) == "number", name .. " on the class")
    assert(object[name] == class[name], name .. " on the object: " .. tostring(object[name]))
end
assert(RUDOVectorTesselator.FILL_SOLID == 1 and tess.FILL_NONE == 0)
-- A constant is read, never shared state: an object's own field of that name
-- stays its own.
tess.FILL_SOLID = "mine"
assert(tess.FILL_SOLID == "mine" and RUDOVectorTesselator.FILL_SOLID == 1)
assert(RUDOVectorTesselator.new().FILL_SOLID == 1)
-- Methods stay methods and still work beside the constants.
assert(type(timer.setSpan) == "function")
tess:setFillStyle(RUDOVectorTesselator.FILL_SOLID)
assert(tess.NO_SUCH_CONSTANT == nil)
print("CONSTANTS SCRIPT DONE")
