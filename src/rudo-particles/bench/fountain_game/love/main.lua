-- The peer's ParticleSystem doing the host game's fountain beside it: a
-- buffer of N particles, N/2 emitted per second for a lifetime of 2 s,
-- directions 60-120 degrees, speeds 25-35, gravity (0, -30), colour from
-- (1, 0, 0) to (1, 1, 0), 2x2 white sprites, one step of 1/60 s per frame.
-- Prints the mean frame time over FOUNTAIN_FRAMES frames after 150 frames
-- of warm-up.   FOUNTAIN_N (10000), FOUNTAIN_FRAMES (600)
local N = tonumber(os.getenv("FOUNTAIN_N") or "") or 10000
local FRAMES = tonumber(os.getenv("FOUNTAIN_FRAMES") or "") or 600
local WARM = 150
local ps
local frames, t0 = 0, nil
function love.load()
  local d = love.image.newImageData(2, 2)
  d:mapPixel(function() return 1, 1, 1, 1 end)
  ps = love.graphics.newParticleSystem(love.graphics.newImage(d), N)
  ps:setEmissionRate(N / 2)
  ps:setParticleLifetime(2, 2)
  ps:setDirection(-math.pi / 2)          -- up on a y-down screen
  ps:setSpread(math.pi / 3)              -- 60 to 120 degrees
  ps:setSpeed(25, 35)
  ps:setLinearAcceleration(0, 30, 0, 30) -- (0, -30) with y up
  ps:setColors(1, 0, 0, 1, 1, 1, 0, 1)
  ps:setPosition(640, 600)
  ps:start()
end
function love.update(dt)
  ps:update(1 / 60)
end
function love.draw()
  love.graphics.draw(ps)
  frames = frames + 1
  if frames == WARM then t0 = love.timer.getTime() end
  if frames == WARM + FRAMES then
    local ms = 1000 * (love.timer.getTime() - t0) / FRAMES
    print(string.format("love particles N=%d live=%d ms/frame=%.3f", N, ps:getCount(), ms))
    love.event.quit()
  end
end
