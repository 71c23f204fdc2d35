-- The peer's ParticleSystem doing the engine bench's fountain: a buffer of N
-- particles, N/2 emitted per second for a lifetime of 2 s (so N live in the
-- steady state), directions 60-120 degrees, speeds 25-35, gravity (0, -30),
-- colour from (1, 0, 0) to (1, 1, 0), 2x2 sprites. Each frame steps 1/60 s.
-- Prints the mean frame time over 5 s after 2.5 s of warm-up.
local N = tonumber(arg[2]) or 10000
local ps
local frames, t0, tEnd, warm = 0, nil, 5, 150
function love.load()
  local d = love.image.newImageData(2, 2)
  d:mapPixel(function() return 1, 1, 1, 1 end)
  local img = love.graphics.newImage(d)
  ps = love.graphics.newParticleSystem(img, N)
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
  if warm > 0 then warm = warm - 1 return end
  local t = love.timer.getTime()
  if not t0 then t0 = t end
  frames = frames + 1
  if t - t0 > tEnd then
    print(string.format("love particles N=%d live=%d ms/frame=%.3f", N, ps:getCount(), 1000 * (t - t0) / frames))
    love.event.quit()
  end
end
