-- One scene seen twice: the window split into two viewports, each with a
-- layer of its own drawing the same partition, the right one through a
-- camera moved to the right and zoomed in.
--
-- A viewport's rectangle is in window pixels with (0, 0) the window's top
-- left corner; inside it, world units run right and UP from its centre.
-- A camera moves and scales what a layer shows: the layer draws the world
-- as seen from the camera's location, its scale multiplying the units the
-- viewport shows.

local W, H = 320, 240
RUDOSim.openWindow("viewports", W, H)

-- The scene: three coloured squares in a partition of their own, which
-- both layers draw (`setLayerPartition`: a layer's `setPartition` would
-- place the layer itself, as a prop, into that partition).
local partition = RUDOPartition.new()
local image = RUDOImage.new()
image:init(4, 4)
image:fillRect(0, 0, 4, 4, 1, 1, 1, 1)
local texture = RUDOTexture.new()
texture:load(image)
local deck = RUDOSpriteDeck2D.new()
deck:setTexture(texture)
deck:setRect(-10, -10, 10, 10)         -- 20 x 20 units
for i, spot in ipairs({{-40, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {40, 0, 0, 0, 1}}) do
    local prop = RUDOGraphicsProp.new()
    prop:setDeck(deck)
    prop:setLoc(spot[1], spot[2])
    prop:setColor(spot[3], spot[4], spot[5], 1)
    prop:setPartition(partition)
end

-- The left half of the window: 160 x 240 pixels showing 160 x 240 units.
local left = RUDOViewport.new()
left:setSize(0, 0, W / 2, H)
left:setScale(W / 2, H)
local leftLayer = RUDOPartitionViewLayer.new()
leftLayer:setViewport(left)
leftLayer:setLayerPartition(partition)
-- A view layer without a target of its own clears its viewport at every
-- pass, to its clear colour (black unless set): each half gets its own.
leftLayer:setClearColor(0.15, 0.15, 0.15, 1)

-- The right half: the same scene through a camera at (40, 0) that shows
-- half as many units (twice as large): the blue square fills the middle.
local right = RUDOViewport.new()
right:setSize(W / 2, 0, W, H)
right:setScale(W / 2, H)
local camera = RUDOCamera.new()
camera:setLoc(40, 0)
camera:setScl(0.5, 0.5)
local rightLayer = RUDOPartitionViewLayer.new()
rightLayer:setViewport(right)
rightLayer:setCamera(camera)
rightLayer:setLayerPartition(partition)
rightLayer:setClearColor(0.3, 0.3, 0.3, 1)

RUDORenderMgr.setRender({leftLayer, rightLayer})
