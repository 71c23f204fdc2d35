-- The HUD: one line of text along the top of the picture, in the pixel
-- font the build draws (a BMFont description and its page, both in the
-- assets): the score, the coins left, the knocks taken and the frame rate.
local M = {}

local FONT_SIZE = 7   -- the font's own size: one font pixel is one world unit

-- A label in the HUD's layer, without a frame (one line, never wrapped),
-- its text's top edge at y and its left or right end at x, in world units
-- from the picture's centre (y up).
local function label(style, layer, group, x, y, align)
    local l = RUDOTextLabel.new()
    l:setStyle(style)
    l:setYFlip(true)
    l:setAlignment(align, RUDOTextLabel.TOP_JUSTIFY)
    l:setLoc(x, y)
    l:setPriority(1)
    l:setPartition(layer:getLayerPartition())
    l:setNodeGroup(group)
    return l
end

-- options: layer, group, plain (a deck of one white unit square, -1..1),
-- width, height (the picture), coins (in the level), fps (a function giving the frame rate; the simulation's average if nil)
function M.new(options)
    local page = RUDOTexture.new()
    page:load("assets/font.png")
    page:setFilter(RUDOTexture.GL_NEAREST)
    local font = RUDOFont.new()
    font:loadFromBMFont("assets/font.fnt", {page})
    local style = RUDOTextStyle.new()
    style:setFont(font)
    style:setSize(FONT_SIZE)

    -- A dark band under the text, so it reads over any tile: the plain
    -- white deck stretched across the top and tinted.
    local band = RUDOGraphicsProp.new()
    band:setDeck(options.plain)
    band:setLoc(0, options.height / 2 - 6.5)
    band:setScl(options.width / 2, 6.5)
    band:setColor(0, 0, 0, 0.6)
    band:setPriority(0)
    band:setPartition(options.layer:getLayerPartition())
    band:setNodeGroup(options.group)

    local left, right = -options.width / 2 + 4, options.width / 2 - 4
    local top = options.height / 2 - 3
    local status = label(style, options.layer, options.group, left, top, RUDOTextLabel.LEFT_JUSTIFY)
    local rate = label(style, options.layer, options.group, right, top, RUDOTextLabel.RIGHT_JUSTIFY)
    local fps = options.fps or function() return (RUDOSim.getPerformance()) end

    local score, left_, knocks = 0, options.coins, 0
    local shownStatus, shownRate
    local self = {}
    function self.coinTaken()
        score = score + 10
        left_ = left_ - 1
    end
    function self.hit()
        knocks = knocks + 1
        score = math.max(0, score - 5)
    end
    -- The labels change only when their text does: a new text lays the
    -- label out again.
    function self.update()
        local text = string.format("SCORE %d  COINS LEFT %d  KNOCKS %d", score, left_, knocks)
        if text ~= shownStatus then
            status:setText(text)
            shownStatus = text
        end
        text = string.format("FPS %d", math.floor(fps() + 0.5))
        if text ~= shownRate then
            rate:setText(text)
            shownRate = text
        end
    end
    self.update()
    return self
end

return M
