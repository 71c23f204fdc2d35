-- A sound: a studio system loads a bank (the bank compiler's output, made
-- from tone.json and tone.wav by make_sound.py) and plays its one event,
-- a half-second 440 Hz tone, once at the start.
--
-- Events are named by paths ("event:/tone"), buses too ("bus:/sfx"). An
-- event plays through an instance: create it, start it, and release it
-- once nothing more is asked of it (a released instance plays to its end,
-- then goes). Volumes are 0..1 gains.

local W, H = 320, 240
RUDOSim.openWindow("sound", W, H)
local viewport = RUDOViewport.new()
viewport:setSize(W, H)
viewport:setScale(W, H)
local layer = RUDOPartitionViewLayer.new()
layer:setViewport(viewport)
layer:setClearColor(0.1, 0.2, 0.1, 1)
RUDORenderMgr.setRender({layer})

local studio = RUDOFMODStudioMgr.createSystem()   -- opens the sound device
assert(studio:loadBankFile("tone.bank", true), "tone.bank did not load")
local bus = studio:getBus("bus:/sfx")
bus:setVolume(1)

local tone = studio:getEvent("event:/tone")
print("sound: event " .. tostring(tone ~= nil))
local instance = tone:createInstance()
instance:start()
instance:release()
