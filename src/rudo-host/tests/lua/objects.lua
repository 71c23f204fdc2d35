-- Objects as a game script uses them: create, extend, drop, collect.
local base = RUDOTestLiveCount()
RUDOTestEmitter.extend("Gadget", function(interface, class)
    function interface:describe() return "gadget " .. self:getClassName() end
end)
local list = {}
for i = 1, 50 do list[i] = (i % 2 == 0) and Gadget.new() or RUDOTestEmitter.new() end
assert(list[2]:describe() == "gadget Gadget")
assert(list[1].describe == nil)
assert(RUDOTestLiveCount() == base + 50, "live " .. RUDOTestLiveCount())
local finalized = 0
for i = 1, 50 do list[i]:setFinalizer(function() finalized = finalized + 1 end) end
list[1]:pin(list[3])
list = nil
collectgarbage()
collectgarbage()
collectgarbage()
assert(finalized == 50, "finalized " .. finalized)
assert(RUDOTestLiveCount() == base, "left " .. RUDOTestLiveCount() - base)
print("OBJECTS SCRIPT DONE")
