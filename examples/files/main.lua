-- A save game: the player's progress written as JSON into a saves folder,
-- read back and checked; a level map kept deflated; the saved coins drawn as
-- a row of squares, so the window shows what the save holds.
--
-- Paths are relative to the game's folder (the host starts there). A real
-- game keeps saves in the player's documents folder instead:
-- RUDOEnvironment.documentDirectory (nil where the system names none).

local W, H = 320, 240
RUDOSim.openWindow("files", W, H)

local save = {
    name = "Ada",
    level = 3,
    coins = 5,
    position = {12.5, -4},       -- a list becomes a JSON array
    keys = {red = true, blue = false},
}

-- Write: encode to text, make the folder, save the file.
RUDOFileSystem.affirmPath("saves")          -- makes every missing folder
local text = RUDOJsonParser.encode(save, RUDOJsonParser.JSON_SORT_KEYS)
RUDOFileSystem.saveFile("saves/save.json", text)
print("files: saved " .. text)

-- Read back: the whole file as one string, decoded to a table.
local loaded = RUDOJsonParser.decode(RUDOFileSystem.loadFile("saves/save.json"))
print(string.format("files: loaded name=%s level=%d coins=%d x=%g y=%g red=%s blue=%s",
    loaded.name, loaded.level, loaded.coins, loaded.position[1], loaded.position[2],
    tostring(loaded.keys.red), tostring(loaded.keys.blue)))

-- A level map kept small: deflate gives a raw deflate stream (no zlib
-- header; binary bytes in a Lua string), inflate gives the map back.
local map = string.rep("#.....#\n", 20)
local packed = RUDODataBuffer.deflate(map)
RUDOFileSystem.saveFile("saves/level.z", packed)
local unpacked = RUDODataBuffer.inflate(RUDOFileSystem.loadFile("saves/level.z"))
print(string.format("files: map %d bytes, packed %d, back %s", #map, #packed, tostring(unpacked == map)))
print("files: packed hex " .. RUDODataBuffer.hexEncode(packed))

-- The coins the save holds, one 16 x 16 square each from the window's left.
local viewport = RUDOViewport.new()
viewport:setSize(W, H)
viewport:setScale(W, H)
local layer = RUDOPartitionViewLayer.new()
layer:setViewport(viewport)
layer:setClearColor(0.1, 0.1, 0.15, 1)
local image = RUDOImage.new()
image:init(4, 4)
image:fillRect(0, 0, 4, 4, 1, 1, 1, 1)
local white = RUDOTexture.new()
white:load(image)
local coin = RUDOSpriteDeck2D.new()
coin:setTexture(white)
coin:setRect(-8, -8, 8, 8)
for i = 1, loaded.coins do
    local prop = RUDOGraphicsProp.new()
    prop:setDeck(coin)
    prop:setColor(1, 0.8, 0.2, 1)
    prop:setLoc(-W / 2 + 24 * i, 0)       -- centres 24 units apart
    prop:setPartition(layer:getLayerPartition())
end
RUDORenderMgr.setRender({layer})
