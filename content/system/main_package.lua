-- Start script of the system package, mounted at "_system". It announces
-- itself, then hands over to the game's own start script "main.lua" in the
-- working directory (content/game).

local function say(text)
    if RUDOLogMgr and RUDOLogMgr.log then
        RUDOLogMgr.log(text .. "\n")
    else
        print(text)
    end
end

say("system package: started from _system/main_package.lua")

local function readText(path)
    local f = io.open(path, "rb")
    if not f then return nil end
    local text = f:read("*a")
    f:close()
    return text
end

-- A game that cannot start is an error of this script: the host reports it
-- on standard error and exits with a failure code.
local source = readText("main.lua")
if not source then
    error("no main.lua in the game folder (the working directory)", 0)
end
local chunk, err = loadstring(source, "@main.lua")
if not chunk then
    error("main.lua does not compile: " .. tostring(err), 0)
end
chunk()
