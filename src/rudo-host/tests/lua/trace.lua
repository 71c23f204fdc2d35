-- The tracer as a script uses it: a report before it starts, the echo of
-- a small function, and the report of what ran.
RUDOTrace.reportTrace ()
print ("BEFORE START")
RUDOTrace.run ()
local function work (n) local s = 0 for i = 1, n do s = s + i end return s end
local function tiny () return 1 end
RUDOTrace.start ()
RUDOTrace.start ()
RUDOTrace.setVerbose ()
tiny ()
RUDOTrace.setVerbose (false)
print ("ECHO DONE")
for i = 1, 20 do work (1000) end
local co = coroutine.wrap (function () for i = 1, 3 do work (10) coroutine.yield () end end)
co () co () co ()
RUDOTrace.reportTrace ()
print ("TRACE SCRIPT DONE")
