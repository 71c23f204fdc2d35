-- The stress scene of the two-thread loop's tests, driven by a fixed seed:
-- every step it makes, moves, re-parents and drops props, textures, bodies,
-- particles, text labels, skeletons and movie clips, and runs the collector.
-- At chosen steps the game stands still (actions paused) until a frame of
-- that state has been drawn, which is written as step-NNN.png (as in
-- main.lua). Run in either loop (SCENE_ASYNC=1: the two-thread loop), the
-- frames must be the same, pixel for pixel.
--   SCENE_SHOTS  steps to write, "5,17";  SCENE_DIR  where the files go
--   SCENE_FONT   a font file for the labels
-- The skeleton (rig.json, rig.atlas, rig.png) and the movie (clip.ogv) sit
-- beside this file.
local W, H = 160, 120
RUDORenderMgr.setAsync(os.getenv("SCENE_ASYNC") == "1")
RUDOSim.clearLoopFlags()
RUDOSim.setLoopFlags(RUDOSim.LOOP_FLAGS_FIXED)
RUDOSim.openWindow("two-thread stress scene", W, H)
math.randomseed(71)
local dir = os.getenv("SCENE_DIR") or "."
local shots, pending = {}, 0
for n in (os.getenv("SCENE_SHOTS") or ""):gmatch("%d+") do shots[tonumber(n)] = true; pending = pending + 1 end

local vp = RUDOViewport.new(); vp:setSize(W, H); vp:setScale(W, H)
local cam = RUDOCamera.new()
local layer = RUDOPartitionViewLayer.new(); layer:setViewport(vp); layer:setCamera(cam); layer:setClearColor(0, 0, 0, 1)
layer:setSortMode(RUDOPartitionViewLayer.SORT_PRIORITY_ASCENDING)
local target = RUDOFrameBufferTexture.new(); target:init(W, H); layer:setFrameBuffer(target)
layer:setClearMode(RUDOLayer.CLEAR_ALWAYS)
local part = layer:getLayerPartition()
local rg = RUDONodeMgr.getRenderGroup()
local world = RUDOBox2DWorld.new(); world:setGravity(0, -10); world:start()

local priority = 0
local function place(prop)
  priority = priority + 1
  prop:setPriority(priority)  -- a fixed drawing order, whatever the partition's
  prop:setPartition(part)
  return prop
end
local function pick(list) return list[math.random(1, #list)] end

-- Textures: images of a random colour with a darker centre, four alive.
local textures = {}
local function newTexture()
  local r, g, b = math.random(), math.random(), math.random()
  local img = RUDOImage.new(); img:init(8, 8)
  img:fillRect(0, 0, 8, 8, r, g, b, 1); img:fillRect(2, 2, 6, 6, r / 2, g / 2, b / 2, 1)
  local tex = RUDOTexture.new(); tex:load(img); tex:setFilter(RUDOTexture.GL_NEAREST)
  textures[#textures + 1] = tex
  if #textures > 4 then table.remove(textures, 1) end
end

-- Props: made with a deck over a live texture, moved, re-parented to an
-- older prop, a body or nothing (never to a younger prop: no cycles), half
-- of them in the render group; 24 alive. A prop's parent updates in the
-- prop's own node group (props of the render group follow props of the
-- render group only, bodies lead props of the default group only): a node
-- that follows one of the other group sees it a pass late, in both loops,
-- but not after the same number of frames. The script holds every parent
-- it links a prop to, for good (a prop dropped from the list may still be
-- another's parent, and still follow its own): a parent the collector
-- takes ends the link, and when it goes depends on the render thread's
-- counts (a late frame keeps the props it draws over steps), not the
-- script.
local props, linked, nextId = {}, {}, 0
local function newProp()
  local deck = RUDOSpriteDeck2D.new(); deck:setTexture(pick(textures))
  local s = math.random(3, 7); deck:setRect(-s, -s, s, s)
  local prop = RUDOGraphicsProp.new(); prop:setDeck(deck)
  prop:setLoc(math.random(-70, 70), math.random(-50, 50))
  prop:setColor(math.random(), math.random(), math.random(), 1)
  nextId = nextId + 1
  if nextId % 2 == 0 then prop:setNodeGroup(rg) end
  props[#props + 1] = {prop = place(prop), id = nextId}
end

-- Bodies: dynamic boxes falling under gravity, each destroyed after 6 steps.
local bodies = {}
local function newBody(step)
  local body = world:addBody(RUDOBox2DBody.DYNAMIC, math.random(-50, 50), math.random(-20, 50))
  body:addRect(-2, -2, 2, 2); body:resetMassData()
  bodies[#bodies + 1] = {body = body, born = step}
end

-- Particles: white sprites at fixed angles and speeds (no random ranges,
-- so both runs emit the same), the emitter moving; a second system made
-- and dropped every 12 steps.
local white = RUDOImage.new(); white:init(4, 4); white:fillRect(0, 0, 4, 4, 1, 1, 1, 1)
local whiteTex = RUDOTexture.new(); whiteTex:load(white)
local function newFountain(x, y)
  local sdeck = RUDOSpriteDeck2D.new(); sdeck:setTexture(whiteTex); sdeck:setRect(-1, -1, 1, 1)
  local sys = RUDOParticleSystem.new(); sys:setDeck(sdeck)
  sys:reserveParticles(64, 2); sys:reserveSprites(64); sys:reserveStates(1)
  local state = RUDOParticleState.new(); state:setTerm(0.4)
  sys:setState(1, state); place(sys); sys:start()
  local emitter = RUDOParticleTimedEmitter.new(); emitter:setSystem(sys); emitter:setLoc(x, y)
  emitter:setFrequency(0.05); emitter:setEmission(1); emitter:setAngle(90, 90); emitter:setMagnitude(25, 25)
  emitter:start()
  return {sys = sys, emitter = emitter}
end
local fountain, spare = newFountain(0, -40), nil

-- Text labels: their text and place change every step; remade every 10.
local font = RUDOFont.new(); font:load(os.getenv("SCENE_FONT") or "")
local style = RUDOTextStyle.new(); style:setFont(font); style:setSize(10)
local labels = {}
local function newLabels()
  for _, l in ipairs(labels) do l:setPartition(nil) end
  labels = {}
  for i = 1, 2 do
    local label = RUDOTextLabel.new(); label:setStyle(style); label:setYFlip(true)
    label:setRect(-40, -8, 40, 8)
    labels[i] = place(label)
  end
end

-- Skeletons: one whole and one through slot props, posed every step,
-- remade every 7 steps.
local skeletonData = RUDOSpineSkeletonData.new()
assert(skeletonData:load("rig.json", "rig.atlas"), "rig.json did not load")
local skeletons = {}
local function newSkeletons()
  for _, sk in ipairs(skeletons) do sk:setPartition(nil) end
  skeletons = {}
  for i, class in ipairs({RUDOSpineSkeletonSimple, RUDOSpineSkeleton}) do
    local sk = class.new(); sk:load(skeletonData)
    sk:setLoc(math.random(-50, 50), math.random(-40, 40))
    skeletons[i] = place(sk)
  end
end

-- Movie clips: decoded by the movie kit's workers and drawn every frame
-- tinted black over the black clear colour: which picture a clip shows at
-- a step depends on the decoder's timing, that it draws does not. Remade
-- every 10 steps.
local clips = {}
local function newClip()
  for _, c in ipairs(clips) do c.prop:setPartition(nil); c.clip:stop() end
  local clip = RUDOMovieClip.new(); assert(clip:load("clip.ogv"), "clip.ogv did not load")
  clip:setAutoRestart(true); clip:start()
  local deck = RUDOSpriteDeck2D.new(); deck:setTexture(clip:getTexture()); deck:setRect(-10, -10, 10, 10)
  local prop = RUDOGraphicsProp.new(); prop:setDeck(deck); prop:setColor(0, 0, 0, 1)
  prop:setLoc(math.random(-60, 60), math.random(-40, 40))
  clips = {{clip = clip, prop = place(prop)}}
end

local function churn(step)
  newTexture()
  for _ = 1, 4 do newProp() end
  while #props > 24 do table.remove(props, 1).prop:setPartition(nil) end
  for _, p in ipairs(props) do p.prop:addLoc(math.random(-3, 3), math.random(-3, 3)) end
  for _ = 1, 2 do
    local i = math.random(1, #props)
    local p, choice = props[i], math.random(1, 3)
    local older = {}
    for j = 1, i - 1 do
      if props[j].id % 2 == p.id % 2 then older[#older + 1] = props[j] end
    end
    if choice == 1 and #older > 0 then
      p.parent = pick(older).prop
    elseif choice == 2 and #bodies > 0 and p.id % 2 == 1 then
      p.parent = pick(bodies).body
    else
      p.parent = nil
    end
    p.prop:setParent(p.parent)
    linked[#linked + 1] = p.parent
  end
  newBody(step); newBody(step)
  while bodies[1] and bodies[1].born <= step - 6 do table.remove(bodies, 1).body:destroy() end
  fountain.emitter:setLoc(math.cos(step / 7) * 40, -40)
  if step % 12 == 1 then
    if spare then spare.emitter:stop(); spare.sys:setPartition(nil) end
    spare = newFountain(math.random(-50, 50), 20)
  end
  if step % 10 == 1 then newLabels(); newClip() end
  for i, l in ipairs(labels) do
    l:setText(("step %d.%d"):format(step, i))
    l:setLoc(math.random(-40, 40), math.random(-40, 40))
    l:setColor(math.random(), math.random(), 1, 1)
  end
  if step % 7 == 1 then newSkeletons() end
  for i, sk in ipairs(skeletons) do
    sk:setBoneRot("upper", (step * 11 + i * 50) % 360); sk:setBoneRot("lower", -((step * 7) % 150))
    sk:updateSpine()
  end
  cam:setLoc(math.sin(step / 9) * 6, 0)
  RUDOSim.forceGC()
end

local step, shotStep, frozen, frozenFrames = 0, nil, false, nil
local function takeShot()
  if not frozen then return end
  local drawn = RUDORenderMgr.getRenderCount()
  if not frozenFrames then frozenFrames = drawn return end
  if drawn <= frozenFrames then return end
  local image = RUDOImage.new()
  target:grabCurrentFrame(image, true)
  image:writePNG(string.format("%s/step-%03d.png", dir, shotStep))
  print(("wrote step %d"):format(shotStep))
  pending = pending - 1
  shotStep, frozen, frozenFrames = nil, false, nil
  RUDOSim.getActionMgr():pause(false)
end
RUDORenderMgr.setRender({takeShot, layer})

RUDOSim.setListener(RUDOSim.EVENT_STEP, function()
  if frozen then return end
  if shotStep then frozen = true; RUDOSim.getActionMgr():pause(true) return end
  step = step + 1
  churn(step)
  if shots[step] then shotStep = step end
  if pending == 0 then print("scene done"); RUDOSim.stop() end
end)
