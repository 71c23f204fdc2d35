-- A test run as a game script writes it: nested tests, a failure with the
-- coroutine's stack, the results written to log.json.
local function step () coroutine.yield () end
local co = coroutine.create (function () step () end)
coroutine.resume (co)
RUDOTestMgr.suite ("game")
RUDOTestMgr.pushTest ("game")
RUDOTestMgr.pushTest ("menus")
RUDOTestMgr.comment ("opened the menu")
RUDOTestMgr.popTest ()
RUDOTestMgr.pushTest ("saves")
RUDOTestMgr.error ("save did not load", co)
RUDOTestMgr.popTest ()
print ("OPEN AFTER ROOT " .. tostring (RUDOTestMgr.popTest ()))
print ("SOURCE=" .. debug.getinfo (1, "S").short_src)
print ("TESTMGR SCRIPT DONE")
