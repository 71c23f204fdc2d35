-- The way through a maze: a path finder searching a tile grid from S to G,
-- the cells of the path it finds painted on the map and printed.
--
-- The grid is the graph: each cell is a node whose id is the cell's address
-- (grid:getCellAddr(column, row), 1-based), and a cell of tile 0 is a wall
-- no path enters. Columns count from the left, ROW 1 IS THE BOTTOM ROW.

local W, H = 320, 240
RUDOSim.openWindow("path finding", W, H)
local viewport = RUDOViewport.new()
viewport:setSize(W, H)
viewport:setScale(W, H)
local layer = RUDOPartitionViewLayer.new()
layer:setViewport(viewport)
layer:setClearColor(0.15, 0.1, 0.1, 1)     -- walls are empty cells: this colour

local MAZE = {                              -- written top line first
    "#########",
    "#S..#...#",
    "##.##.#.#",
    "#..#..#.#",
    "#.##.##.#",
    "#....#.G#",
    "#########",
}
local COLS, ROWS, SIZE = #MAZE[1], #MAZE, 24
local FLOOR, PATH = 1, 2                    -- tile numbers; 0 is a wall

local grid = RUDOGrid.new()
grid:initRectGrid(COLS, ROWS, SIZE, SIZE)
local start, goal
for line, text in ipairs(MAZE) do
    local row = ROWS - line + 1             -- the top line is the top row
    for col = 1, COLS do
        local c = text:sub(col, col)
        grid:setTile(col, row, c == "#" and 0 or FLOOR)
        if c == "S" then start = grid:getCellAddr(col, row) end
        if c == "G" then goal = grid:getCellAddr(col, row) end
    end
end

local finder = RUDOPathFinder.new()
finder:setGraph(grid)
finder:setFlags(RUDOGridPathGraph.NO_DIAGONALS)   -- else it steps diagonally, past wall corners too
finder:init(start, goal)
-- findPath() answers "is there more to search?": false once it is done,
-- whether it found a path or not. The path size tells which.
while finder:findPath() do end
local cells = {}
for i = 1, finder:getPathSize() do
    local col, row = grid:cellAddrToCoord(finder:getPathEntry(i))
    grid:setTile(col, row, PATH)
    cells[#cells + 1] = string.format("%d,%d", col, row)
end
print("path: " .. table.concat(cells, " "))

-- Floor and path tiles, 4 x 4 pixels each, side by side.
local sheet = RUDOImage.new()
sheet:init(8, 4)
sheet:fillRect(0, 0, 4, 4, 0.8, 0.8, 0.75, 1)
sheet:fillRect(4, 0, 8, 4, 0.2, 0.5, 0.9, 1)
local texture = RUDOTexture.new()
texture:load(sheet)
texture:setFilter(RUDOTexture.GL_NEAREST)
local tiles = RUDOTileDeck2D.new()
tiles:setTexture(texture)
tiles:setSize(2, 1)

local map = RUDOGraphicsGridProp.new()
map:setDeck(tiles)
map:setGrid(grid)
map:setLoc(-COLS * SIZE / 2, -ROWS * SIZE / 2)    -- the grid's corner: centred
map:setPartition(layer:getLayerPartition())
RUDORenderMgr.setRender({layer})
