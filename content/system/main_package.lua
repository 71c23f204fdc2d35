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

local source = readText("main.lua")
if not source then
    say("system package: no main.lua in the working directory; nothing more to do")
    return
end
local chunk, err = loadstring(source, "main.lua")
if not chunk then
    say("system package: main.lua does not compile: " .. tostring(err))
    return
end
chunk()
