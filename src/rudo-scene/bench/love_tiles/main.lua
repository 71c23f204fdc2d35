-- A 1024x1024 map of 16x16 tiles scrolled across a 1280x720 window: each
-- frame the visible cells are gathered into a SpriteBatch and drawn, the
-- same tiles and the same scroll as the engine's tile-map bench. Prints
-- ms/frame after the given number of frames (after 20 frames of warm-up).
local size = tonumber(arg[2]) or 1024
local frames = tonumber(arg[3]) or 300
local tile, sheet, quads, batch = 16, nil, {}, nil
local cells = {}
local frame, t0 = 0, nil

local function tileAt(x, y) return (x * 7 + y * 13) % 16 + 1 end
local function scroll(f)
  return (f * 3) % (size * tile - 1280), (f * 2) % (size * tile - 720)
end

function love.load()
  local d = love.image.newImageData(64, 64)
  d:mapPixel(function(x, y)
    local i = math.floor(y / 16) * 4 + math.floor(x / 16)
    return (i * 16) / 255, (x % 16) * 16 / 255, (y % 16) * 16 / 255, 1
  end)
  sheet = love.graphics.newImage(d)
  sheet:setFilter("nearest", "nearest")
  for i = 0, 15 do
    quads[i + 1] = love.graphics.newQuad((i % 4) * 16, math.floor(i / 4) * 16, 16, 16, 64, 64)
  end
  batch = love.graphics.newSpriteBatch(sheet, 82 * 47, "stream")
end

function love.draw()
  local ox, oy = scroll(frame)
  batch:clear()
  local x0, y0 = math.floor(ox / tile), math.floor(oy / tile)
  local x1, y1 = math.min(size - 1, math.floor((ox + 1280) / tile)), math.min(size - 1, math.floor((oy + 720) / tile))
  for y = y0, y1 do
    for x = x0, x1 do
      batch:add(quads[tileAt(x, y)], x * tile - ox, y * tile - oy)
    end
  end
  love.graphics.draw(batch)
  frame = frame + 1
  if frame == 20 then t0 = love.timer.getTime() end
  if frame == 20 + frames then
    local t = love.timer.getTime()
    print(string.format("love tiles size=%d cells=%d ms/frame=%.2f", size, (x1 - x0 + 1) * (y1 - y0 + 1),
                        1000 * (t - t0) / frames))
    love.event.quit()
  end
end
