-- The pause menu, drawn by the debug interface over the game: Escape opens
-- and closes it. It resumes the game, sets the music and effects volumes,
-- chooses the loop the game starts in next time (the simulation on a thread
-- of its own, the default, or one thread for everything), and quits. Its
-- choices are kept in a small settings file in the player's documents
-- folder ("twoThreads=false" there starts the next game in one thread).
local M = {}

local DEFAULTS = {music = 0.6, effects = 1.0, twoThreads = true}

-- The settings file's folder ("rudo-demo" in the player's documents) and
-- path; nil where the environment names no documents folder.
local function settingsFolder()
    local documents = RUDOEnvironment.documentDirectory
    return documents and documents ~= "" and documents .. "/rudo-demo" or nil
end

local function settingsPath()
    local folder = settingsFolder()
    return folder and folder .. "/settings.txt"
end

-- The saved settings, or the defaults (always the defaults when `fixed`:
-- the test harness runs the game as a fresh player would).
function M.loadSettings(fixed)
    local settings = {fixed = fixed}
    for k, v in pairs(DEFAULTS) do settings[k] = v end
    local path = not fixed and settingsPath()
    local f = path and io.open(path, "r")
    if not f then return settings end
    for line in f:lines() do
        local key, value = line:match("^(%w+)=(%S+)$")
        if key and type(DEFAULTS[key]) == "number" then
            local n = tonumber(value)
            if n and n >= 0 and n <= 1 then settings[key] = n end
        elseif key and type(DEFAULTS[key]) == "boolean" then
            settings[key] = value == "true"
        end
    end
    f:close()
    return settings
end

local function saveSettings(settings)
    if settings.fixed or not settingsFolder() then return end
    RUDOFileSystem.affirmPath(settingsFolder())
    local path = settingsPath()
    local f = io.open(path, "w")
    if not f then return end
    for key in pairs(DEFAULTS) do f:write(key, "=", tostring(settings[key]), "\n") end
    f:close()
end

-- options: settings, width, height (the window), onChange (volumes
-- changed), onPause(paused), onQuit
function M.new(options)
    local settings = options.settings
    local open = false
    local width, height = options.width, options.height

    local ui = RUDOImGui.new()
    ui:init()
    ui:setSize(width, height)

    -- The interface draws in window pixels, y down from the top left: a
    -- layer of its own maps them onto the window.
    local viewport = RUDOViewport.new()
    local layer = RUDOTableViewLayer.new()
    layer:setViewport(viewport)
    layer:setRenderTable({ui})
    layer:setClearMode(RUDOLayer.CLEAR_NEVER)   -- over the game, not instead of it
    -- The interface's text is drawn larger on large windows (its font is
    -- made for small screens).
    local zoom = 1
    local function fit(w, h)
        width, height = w, h
        zoom = math.max(1, math.floor(math.min(w / 480, h / 360)))
        ui:setSize(w, h)
        viewport:setSize(w, h)
        viewport:setScale(w, -h)
        viewport:setOffset(-1, 1)
    end
    fit(width, height)

    local self = {prop = layer}

    local function close()
        open = false
        saveSettings(settings)
        options.onPause(false)
    end

    ui:setCallback(function(u)
        if not open then return end
        local w, h = 240 * zoom, 118 * zoom
        u.SetNextWindowPos((width - w) / 2, (height - h) / 2, RUDOImGui.Cond_Always)
        u.SetNextWindowSize(w, h, RUDOImGui.Cond_Always)
        u.Begin("Paused", false, RUDOImGui.WindowFlags_NoCollapse + RUDOImGui.WindowFlags_NoResize
            + RUDOImGui.WindowFlags_NoMove)
        u.SetWindowFontScale(zoom)
        if u.Button("Resume", w - 16, 0) then close() end
        u.Separator()
        local changed, v = u.SliderFloat("Music", settings.music, 0, 1)
        if changed then settings.music = v options.onChange() end
        changed, v = u.SliderFloat("Effects", settings.effects, 0, 1)
        if changed then settings.effects = v options.onChange() end
        changed, v = u.Checkbox("Two threads (next start)", settings.twoThreads)
        if changed then settings.twoThreads = v end
        u.Separator()
        if u.Button("Quit", w - 16, 0) then
            saveSettings(settings)
            options.onQuit()
        end
        u.End()
    end)
    ui:start()

    function self.isOpen() return open end
    function self.toggle()
        if open then
            close()
        else
            open = true
            options.onPause(true)
        end
        print(open and "menu: open" or "menu: closed")
    end
    function self.setSize(w, h) fit(w, h) end
    function self.mouseMove(x, y) ui:sendMouseMoveEvent(x, y) end
    function self.mouseButton(down) ui:sendMouseButtonEvent(0, down) end
    function self.key(key, down) end
    return self
end

return M
