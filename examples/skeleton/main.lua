-- A skeleton: an arm of two bones from arm.json (the skeleton format's
-- JSON), each bone carrying one rectangle cut from a plain white texture
-- and tinted by its slot's colour, posed by turning its bones.
--
-- Bone positions and attachment offsets are in world units along the
-- parent bone (x along it, y across), angles in degrees, anticlockwise,
-- each relative to the parent bone. Slots draw in the file's order: later
-- slots over earlier ones.

local W, H = 320, 240
RUDOSim.openWindow("skeleton", W, H)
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

-- The atlas names the images attachments use ("path" in the JSON): here a
-- region "white", the whole 4 x 4 texture.
local atlas = RUDOSpineAtlas.new()
atlas:addRegion("white", white, 4, 4, 4, 4)      -- name, texture, width, height, original width, height
local data = RUDOSpineSkeletonData.new()
assert(data:loadWithAtlas("arm.json", atlas), "arm.json did not load")

-- The whole skeleton as one prop. It draws with the shader and texture it
-- is given: without them it draws nothing.
local arm = RUDOSpineSkeletonSimple.new()
arm:load(data)
arm:setShader(RUDOShaderMgr.getShader(RUDOShaderMgr.DECK2D_SHADER))
arm:setTexture(white)
arm:setPartition(layer:getLayerPartition())

-- The pose: the upper arm turned up, the lower arm turned back level.
arm:setBoneRot("upper", 90)
arm:setBoneRot("lower", -90)

RUDORenderMgr.setRender({layer})
