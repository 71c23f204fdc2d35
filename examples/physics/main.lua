-- A box dropped onto the ground: a Box2D world stepped as an action, a
-- static body for the ground, a dynamic body for the box, and sprite props
-- that follow the bodies.
--
-- Physics works in the script's world units: the world's units-to-meters
-- scale only tells the physics engine how large things are (it is tuned for
-- objects of 0.1 to 10 meters). Positions, sizes, velocities and gravity
-- are all given in world units; angles in degrees.

local W, H = 320, 240
RUDOSim.openWindow("physics", W, H)
local viewport = RUDOViewport.new()
viewport:setSize(W, H)
viewport:setScale(W, H)
local layer = RUDOPartitionViewLayer.new()
layer:setViewport(viewport)
layer:setClearColor(0.05, 0.05, 0.1, 1)

local image = RUDOImage.new()
image:init(4, 4)
image:fillRect(0, 0, 4, 4, 1, 1, 1, 1)
local white = RUDOTexture.new()
white:load(image)
local function block(x0, y0, x1, y1, r, g, b)
    local deck = RUDOSpriteDeck2D.new()
    deck:setTexture(white)
    deck:setRect(x0, y0, x1, y1)
    local prop = RUDOGraphicsProp.new()
    prop:setDeck(deck)
    prop:setColor(r, g, b, 1)
    prop:setPartition(layer:getLayerPartition())
    return prop
end

local world = RUDOBox2DWorld.new()
world:setUnitsToMeters(1 / 32)      -- 32 world units are one meter
world:setGravity(0, -400)           -- world units per second per second, down
world:start()                       -- an action: one physics step per simulation step

-- The ground: a static body with a 320 x 20 box along the bottom.
local ground = world:addBody(RUDOBox2DBody.STATIC)
ground:addRect(-160, -120, 160, -100)
block(-160, -120, 160, -100, 0.4, 0.4, 0.45)

-- The box: 32 x 32 units, starting 60 units above the centre. Its prop is
-- parented to the body, so it moves and turns with it.
local box = world:addBody(RUDOBox2DBody.DYNAMIC, 0, 60)
local shape = box:addRect(-16, -16, 16, 16)
shape:setDensity(1)
shape:setFriction(0.5)
box:resetMassData()                 -- mass from the shapes' densities
block(-16, -16, 16, 16, 0.9, 0.5, 0.1):setParent(box)

RUDORenderMgr.setRender({layer})
