-- The picture scaled to the window. The game draws a picture of a fixed
-- size in world units (its art's pixels); the viewport shows it at the
-- largest whole scale the window holds, centred, so every art pixel stays a
-- square of whole window pixels and nearest filtering keeps it crisp. A
-- window smaller than the picture shows it scaled down to fit.
local M = {}

local viewport, width, height
local listeners = {}

-- The viewport rectangle for a window of w x h pixels.
local function fit(w, h)
    local scale = math.min(w / width, h / height)
    if scale >= 1 then scale = math.floor(scale) end
    local vw, vh = math.floor(width * scale), math.floor(height * scale)
    local x0, y0 = math.floor((w - vw) / 2), math.floor((h - vh) / 2)
    viewport:setSize(x0, y0, x0 + vw, y0 + vh)
    viewport:setScale(width, height)
end

-- The viewport every layer shares, sized for the window the game opens
-- (scale times the picture), and refitted whenever the window changes size.
function M.new(w, h, scale)
    width, height = w, h
    viewport = RUDOViewport.new()
    fit(w * scale, h * scale)
    RUDOGfxMgr.setListener(RUDOGfxMgr.EVENT_RESIZE, function(windowW, windowH)
        fit(windowW, windowH)
        for _, f in ipairs(listeners) do f(windowW, windowH) end
    end)
    return viewport
end

-- f(w, h) is called after each refit with the window's new size.
function M.onResize(f) listeners[#listeners + 1] = f end

return M
