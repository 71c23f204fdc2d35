-- A debug interface window with one button, drawn over a plain background.
--
-- The interface works in window pixels, (0, 0) at the TOP LEFT and y
-- running down: its layer's viewport maps them onto the window (a negative
-- y scale and an offset that puts the origin in the corner). It draws only
-- through a layer whose render table holds it, and only after `start`.
-- Everything it shows is made anew each frame by the callback.

local W, H = 320, 240
RUDOSim.openWindow("debug ui", W, H)

local ui = RUDOImGui.new()
ui:init()                                  -- before any other call
ui:setSize(W, H)                           -- the area it lays out in, pixels
-- Colours of the interface's parts (r, g, b, a), by the Col_ constants.
ui:setStyleColor(RUDOImGui.Col_WindowBg, 0.2, 0.25, 0.3, 1)
ui:setStyleColor(RUDOImGui.Col_Button, 0.8, 0.3, 0.2, 1)

local viewport = RUDOViewport.new()
viewport:setSize(W, H)
viewport:setScale(W, -H)                   -- y runs down
viewport:setOffset(-1, 1)                  -- (0, 0) at the top left
local layer = RUDOTableViewLayer.new()
layer:setViewport(viewport)
layer:setClearColor(0.05, 0.05, 0.1, 1)
layer:setRenderTable({ui})

local clicks = 0
ui:setCallback(function(u)
    -- A window at (40, 40), 240 x 160, with no title bar and no border.
    u.SetNextWindowPos(40, 40, RUDOImGui.Cond_Always)
    u.SetNextWindowSize(240, 160, RUDOImGui.Cond_Always)
    u.PushStyleVar(RUDOImGui.StyleVar_WindowBorderSize, 0)
    u.Begin("Menu", false, RUDOImGui.WindowFlags_NoTitleBar + RUDOImGui.WindowFlags_NoResize)
    -- A button 224 x 40 at the window's padding (8 pixels in); true on
    -- the frame it is clicked.
    if u.Button("Start", 224, 40) then
        clicks = clicks + 1
        print("debugui: clicked " .. clicks)
    end
    u.End()
    u.PopStyleVar()
end)
ui:start()                                 -- an action: one interface frame a step

-- The interface sees the pointer and buttons only as they are sent to it:
-- forward them from the input device (the pointer in window pixels).
local device = RUDOInputMgr.device
device.pointer:setCallback(function(x, y) ui:sendMouseMoveEvent(x, y) end)
device.mouseLeft:setCallback(function(down) ui:sendMouseButtonEvent(0, down) end)

RUDORenderMgr.setRender({layer})
