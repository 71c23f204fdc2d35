-- A page of text (bench.lua's 300 words) laid out anew each frame, wrapped
-- to 600 pixels in DejaVu Sans at 14 pixels, and drawn: love.graphics.printf
-- each frame (the two versions of the page in turn). BENCH_FONT names the font file; BENCH_WARM, BENCH_FRAMES as in
-- bench.lua.
local common = os.getenv("BENCH_COMMON") or (love.filesystem.getSource() .. "/../../common")
local B = dofile(common .. "/bench.lua")
local FONT = os.getenv("BENCH_FONT") or "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
local font, pages, tick, frame

function love.load()
    -- The font file lies outside the game folder, which love.filesystem
    -- cannot open: its bytes go in as file data.
    local file = assert(io.open(FONT, "rb"))
    font = love.graphics.newFont(love.filesystem.newFileData(file:read("*a"), "font.ttf"), 14)
    file:close()
    pages, frame = B.pages(), 0
    tick = B.frameTimer(love.event.quit)
end

function love.update()
    tick()
    frame = frame + 1
end

function love.draw()
    love.graphics.setFont(font)
    love.graphics.printf(pages[frame % 2 + 1], 20, 0, 600, "left")
end
