-- The sample classes: the canary's line when it is really deleted, once,
-- and the hello functions.
RUDOFoo.classHello ()
local foo = RUDOFoo.new ()
foo:instanceHello ()
print ("FOOMGR " .. type (RUDOFooMgr))
local quiet = RUDOCanary.new ()
local canary = RUDOCanary.new ()
canary:setMessage ("overwritten")
canary:setMessage (foo)
assert (collectgarbage ("count") > 0)
canary:setMessage ("first bird")
canary.setMessage (foo, "not a canary")
canary = nil
quiet = nil
collectgarbage ()
collectgarbage ()
print ("COLLECTED")
local late = RUDOCanary.new ()
late:setMessage ("second bird")
print ("SAMPLES SCRIPT DONE")
