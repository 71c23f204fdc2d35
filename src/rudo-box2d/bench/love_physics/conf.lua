-- Headless: the physics module only.
function love.conf(t)
    t.window = false
    t.modules.graphics = false
    t.modules.window = false
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
end
