-- The peer of text_layout_bench.cpp: the same page of text, read from the
-- file it names, laid out wrapped to 600 pixels and drawn each frame by
-- love.graphics.printf in DejaVu Sans at 14 pixels over a 640x480 window,
-- frames presented.
-- Run: love love_text <text file> <font file> [frames]; prints
-- "glyphs_per_s <n>" (glyphs other than spaces and line ends, best of 3).
function love.run()
    local args = love.arg.parseGameArguments(arg)
    local file = assert(io.open(args[1], "rb"))
    local text = file:read("*a")
    file:close()
    local frames = tonumber(args[3]) or 50
    -- The font file lies outside the game folder, which love.filesystem
    -- cannot open: its bytes go in as file data.
    local fontFile = assert(io.open(args[2], "rb"))
    local font = love.graphics.newFont(love.filesystem.newFileData(fontFile:read("*a"), "DejaVuSans.ttf"), 14)
    fontFile:close()
    local glyphs = select(2, text:gsub("[^ \n]", ""))
    local function frame()
        love.event.pump()
        love.graphics.origin()
        love.graphics.clear(0, 0, 0, 1)
        love.graphics.setColor(1, 1, 1, 1)
        love.graphics.setFont(font)
        love.graphics.printf(text, 20, 0, 600, "left")
        love.graphics.present()
    end
    local best = math.huge
    for round = 1, 3 do
        frame()
        local start = love.timer.getTime()
        for f = 1, frames do frame() end
        love.graphics.getStats()
        best = math.min(best, love.timer.getTime() - start)
    end
    print(string.format("glyphs_per_s %.0f", glyphs * frames / best))
    return function() return 0 end
end
