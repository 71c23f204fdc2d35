-- Sound from a folder of files: sounds/ holds coin.wav and hit.wav, and
-- sounds.bank is what the bank command made of it:
--
--     scripts/make-bank.sh examples/sound-folder/sounds examples/sound-folder/sounds.bank
--
-- Each file became a one-shot event named by its path without the
-- extension: "event:/coin" and "event:/hit". The game plays the coin once
-- at the start.

local W, H = 320, 240
RUDOSim.openWindow("sound folder", W, H)
local viewport = RUDOViewport.new()
viewport:setSize(W, H)
viewport:setScale(W, H)
local layer = RUDOPartitionViewLayer.new()
layer:setViewport(viewport)
layer:setClearColor(0.2, 0.1, 0.2, 1)
RUDORenderMgr.setRender({layer})

local studio = RUDOFMODStudioMgr.createSystem()   -- opens the sound device
assert(studio:loadBankFile("sounds.bank", true), "sounds.bank did not load")

local coin = studio:getEvent("event:/coin")
local hit = studio:getEvent("event:/hit")
print("sound folder: coin " .. tostring(coin ~= nil) .. ", hit " .. tostring(hit ~= nil))
local instance = coin:createInstance()
instance:start()
instance:release()
