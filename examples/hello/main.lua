-- The smallest moving game: a window, a layer that clears it, one square
-- sprite that slides to the right a little each step.
--
-- World units: the viewport below maps 320 x 240 world units onto the
-- 320 x 240 window, so one unit is one pixel; x runs right and y runs UP,
-- and (0, 0) is the centre of the window.

local W, H = 320, 240
RUDOSim.openWindow("hello", W, H)

-- A viewport says where on the window a layer draws (the rectangle, in
-- window pixels) and how many world units it shows across and up.
local viewport = RUDOViewport.new()
viewport:setSize(W, H)          -- the whole window
viewport:setScale(W, H)         -- 320 x 240 world units: one unit a pixel

-- A partition view layer draws the props placed in its partition, after
-- clearing its viewport to its clear colour.
local layer = RUDOPartitionViewLayer.new()
layer:setViewport(viewport)
layer:setClearColor(0.1, 0.2, 0.4, 1)

-- A texture made in the script: 16 x 16 white pixels. (A game loads PNG
-- files instead: texture:load("player.png").)
local image = RUDOImage.new()
image:init(16, 16)
image:fillRect(0, 0, 16, 16, 1, 1, 1, 1)
local texture = RUDOTexture.new()
texture:load(image)

-- A deck is what a prop draws; a sprite deck draws its texture over a
-- rectangle given in the prop's own units: here 32 x 32, centred.
local deck = RUDOSpriteDeck2D.new()
deck:setTexture(texture)
deck:setRect(-16, -16, 16, 16)

-- The prop: where, how big and in what colour the deck is drawn.
local square = RUDOGraphicsProp.new()
square:setDeck(deck)
square:setColor(1, 0.8, 0.2, 1)     -- white texture tinted orange
square:setLoc(-100, 40)
square:setPartition(layer:getLayerPartition())

-- What each frame draws: the render table, drawn in order.
RUDORenderMgr.setRender({layer})

-- The simulation steps 60 times a second; the listener runs every step.
RUDOSim.setListener(RUDOSim.EVENT_STEP, function()
    local x, y = square:getLoc()
    if x < 100 then square:setLoc(x + 2, y) end
end)
