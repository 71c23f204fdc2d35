-- A tile map: a grid of tile numbers drawn by a grid prop through a tile
-- deck (a texture cut into equal tiles).
--
-- Grid coordinates are 1-based: column 1 is the left, and ROW 1 IS THE
-- BOTTOM ROW (the grid's y runs up, as the world's does). Tile 0 is empty;
-- tile n is the deck's n-th tile, counted left to right, then top to bottom
-- of the texture.

local W, H = 320, 240
RUDOSim.openWindow("tile map", W, H)

local viewport = RUDOViewport.new()
viewport:setSize(W, H)
viewport:setScale(W, H)
local layer = RUDOPartitionViewLayer.new()
layer:setViewport(viewport)
layer:setClearColor(0, 0, 0, 1)

-- The tile sheet: two 8 x 8 tiles side by side, grass then sand.
local sheet = RUDOImage.new()
sheet:init(16, 8)
sheet:fillRect(0, 0, 8, 8, 0.2, 0.6, 0.2, 1)
sheet:fillRect(8, 0, 16, 8, 0.9, 0.8, 0.4, 1)
local texture = RUDOTexture.new()
texture:load(sheet)
texture:setFilter(RUDOTexture.GL_NEAREST)
local tiles = RUDOTileDeck2D.new()
tiles:setTexture(texture)
tiles:setSize(2, 1)                 -- 2 tiles across, 1 down

-- 10 x 6 cells of 32 x 32 units.
local COLS, ROWS, SIZE = 10, 6, 32
local grid = RUDOGrid.new()
grid:initRectGrid(COLS, ROWS, SIZE, SIZE)
for row = 1, ROWS do
    for col = 1, COLS do
        -- sand along the bottom row and up the diagonal, grass elsewhere,
        -- and a hole (tile 0) at the top right corner
        local tile = (row == 1 or col == row + 2) and 2 or 1
        if row == ROWS and col == COLS then tile = 0 end
        grid:setTile(col, row, tile)
    end
end

-- The grid prop draws cell (1, 1) from its own origin: placed at the
-- window's left, 96 units below the centre, the map is centred vertically.
local map = RUDOGraphicsGridProp.new()
map:setDeck(tiles)
map:setGrid(grid)
map:setLoc(-W / 2, -ROWS * SIZE / 2)
map:setPartition(layer:getLayerPartition())

RUDORenderMgr.setRender({layer})
