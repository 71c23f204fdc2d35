-- The race tests' churn scene, for the two-thread loop: every step makes,
-- moves, re-parents and drops props (half of them in the render group, half
-- in the default group), textures and bodies, runs the collector (props go
-- while the render thread draws the last hand-over's), moves the camera,
-- toggles the debug lines and their styles, emits particles, and makes a
-- layer's partition on first use; tile grids and text labels change under
-- the frame, and the layer's clear colour, scissor and frame buffer switch;
-- the layer's camera is swapped for a new one while its debug lines show, a
-- debug interface gets a new font, a label a new style and font (the old
-- ones dropped), a metaball system meshes and a screen-coverage system
-- marks a grid the script clears, and the step listener draws with RUDODraw;
-- decks of every kind and material batches are edited, grown and shrunk
-- while the frame draws them.
-- The block marked "sound, movies, skeletons" runs when the race test put
-- its assets beside this file: it plays sounds through SDL's audio thread,
-- decodes movie clips into props' textures and animates skeleton props.
-- Ends by itself after CHURN_STEPS steps.
local STEPS = tonumber(os.getenv("CHURN_STEPS") or "240")
RUDORenderMgr.setAsync(true)
RUDOSim.openWindow("churn", 160, 120)
local vp = RUDOViewport.new(); vp:setSize(160, 120); vp:setScale(160, 120)
local cam = RUDOCamera.new()
local layer = RUDOPartitionViewLayer.new(); layer:setViewport(vp); layer:setCamera(cam)
local partition = RUDOPartition.new(); layer:setLayerPartition(partition)
local hud = RUDOPartitionViewLayer.new(); hud:setViewport(vp)  -- its partition is made on first use
RUDORenderMgr.setRender({layer, hud})
local world = RUDOBox2DWorld.new(); world:setGravity(0, -10); world:start()
local image = RUDOImage.new(); image:init(8, 8); image:fillRect(0, 0, 8, 8, 1, 0, 0, 1)
local shared = RUDOSpriteDeck2D.new(); shared:setRect(-4, -4, 4, 4)
local rg = RUDONodeMgr.getRenderGroup()
local sys = RUDOParticleSystem.new(); sys:setDeck(shared)
sys:reserveParticles(100, 2); sys:reserveSprites(100); sys:reserveStates(1)
local state = RUDOParticleState.new(); state:setTerm(0.3); sys:setState(1, state)
sys:setPartition(partition); sys:start()
local emitter = RUDOParticleTimedEmitter.new(); emitter:setSystem(sys)
emitter:setFrequency(0.02); emitter:setEmission(2); emitter:start()
-- [sound, movies, skeletons] ------------------------------------------------
-- Sounds mixed on SDL's audio thread (the race test picks a real driver),
-- movie clips decoded by the kit's workers and uploaded in the render group,
-- skeletons (whole and through slot props) posed every step; clips and
-- skeletons are dropped and made again, so the collector takes them while
-- the render thread draws the last hand-over's.
local media = RUDOFileSystem.checkFileExists("clip.ogv") and RUDOFileSystem.checkFileExists("rig.json")
local studio, sounds, clipProps, skeletons, skeletonData = nil, 0, {}, {}, nil
local steadyClip
if media then
  assert(RUDOFileSystem.mountVirtualDirectory("assets", "game.g"), "game.g is missing")
  studio = RUDOFMODStudioMgr.createSystem()
  studio:loadBankFile("assets/demo.bank", false)
  skeletonData = RUDOSpineSkeletonData.new()
  assert(skeletonData:load("rig.json", "rig.atlas"), "rig.json did not load")
end
local function newClipProp()
  local clip = RUDOMovieClip.new(); assert(clip:load("clip.ogv"), "clip.ogv did not load")
  clip:setAutoRestart(true); clip:start()
  local deck = RUDOSpriteDeck2D.new(); deck:setTexture(clip:getTexture()); deck:setRect(-8, -8, 8, 8)
  local prop = RUDOGraphicsProp.new(); prop:setDeck(deck); prop:setPartition(partition)
  prop:setLoc(math.random(-60, 60), math.random(-40, 40))
  return {clip = clip, prop = prop}
end
local function churnMedia(step)
  if not media then return end
  local event = studio:getEvent(step % 2 == 0 and "event:/bump" or "event:/pickup")
  if event then
    local sound = event:createInstance(); sound:start(); sound:release(); sounds = sounds + 1
  end
  if not steadyClip then steadyClip = newClipProp() end
  if step % 10 == 1 then
    for _, c in ipairs(clipProps) do c.prop:setPartition(nil); c.clip:stop() end
    clipProps = {newClipProp(), newClipProp()}
  end
  if step % 5 == 1 then
    for _, sk in ipairs(skeletons) do sk:setPartition(nil) end
    skeletons = {}
    for i = 1, 2 do
      local sk = (i == 1 and RUDOSpineSkeletonSimple or RUDOSpineSkeleton).new()
      sk:load(skeletonData); sk:setPartition(partition)
      sk:setLoc(math.random(-50, 50), math.random(-40, 40))
      if i == 2 and step % 10 == 1 then sk:setNodeGroup(rg) end
      skeletons[#skeletons + 1] = sk
    end
  end
  for i, sk in ipairs(skeletons) do
    sk:setBoneRot("upper", (step * 9 + i * 40) % 360); sk:setBoneRot("lower", -(step * 5) % 180)
    sk:updateSpine()
  end
end
local function mediaReport()
  if not media then return end
  print(("churn media: %d sounds, steady clip at %.2f s"):format(sounds, steadyClip.clip:getTimePosition()))
end
-- [end sound, movies, skeletons] --------------------------------------------

local live, step = {}, 0

-- [grids, labels, layer passes] --------------------------------------------
-- A tile grid rewritten and resized, a fancy grid recoloured, a text label
-- re-texted, shown and hidden, and the layer's clear colour, scissor and
-- frame buffer switched, every step while the render thread draws.
local gridTiles = RUDOSpriteDeck2D.new(); gridTiles:setRect(-0.5, -0.5, 0.5, 0.5)
local churnGrid = RUDOGrid.new(); churnGrid:setSize(8, 8, 6, 6)
local gridProp = RUDOGraphicsGridProp.new(); gridProp:setDeck(gridTiles); gridProp:setGrid(churnGrid)
gridProp:setLoc(-60, -40); gridProp:setPartition(partition)
local fancy = RUDOFancyGrid.new(); fancy:setSize(4, 4, 6, 6)
local fancyProp = RUDOGraphicsGridProp.new(); fancyProp:setDeck(gridTiles); fancyProp:setGrid(fancy)
fancyProp:setLoc(20, 20); fancyProp:setPartition(partition); fancyProp:setNodeGroup(rg)
local churnFont = RUDOFont.new(); churnFont:load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
local churnStyle = RUDOTextStyle.new(); churnStyle:setFont(churnFont); churnStyle:setSize(12)
local labels = {}
for i = 1, 3 do
  local l = RUDOTextLabel.new(); l:setStyle(churnStyle); l:setLoc(-70, 50 - 14 * i); l:setPartition(partition)
  if i == 2 then l:setNodeGroup(rg) end
  labels[i] = l
end
local scissors = {RUDOScissorRect.new(), RUDOScissorRect.new()}
scissors[1]:setRect(-80, -60, 80, 60); scissors[2]:setRect(-40, -30, 40, 30)
local targets = {RUDOFrameBufferTexture.new(), RUDOFrameBufferTexture.new()}
targets[1]:init(160, 120); targets[2]:init(160, 120)
local function churnGridsAndLabels()
  if step % 25 == 0 then churnGrid:setSize(8 + step % 3, 8, 6, 6) end
  for n = 1, 12 do churnGrid:setTile(math.random(1, 8), math.random(1, 8), math.random(0, 1)) end
  fancy:setTile(math.random(1, 4), math.random(1, 4), 1)
  fancy:setColor(math.random(1, 4), math.random(1, 4), math.random(), math.random(), math.random(), 1)
  for i, l in ipairs(labels) do
    l:setText(("churn %d / %d"):format(step, i))
    l:setVisible((step + i) % 3 ~= 0)
    l:setRect(-10, -10, 40 + step % 20, 10)
  end
  if step % 7 == 0 then labels[3]:setText("") end
  layer:setClearColor(step % 2, 0, 0, 1)
  layer:setScissorRect(step % 5 == 0 and nil or scissors[step % 2 + 1])
  hud:setFrameBuffer(step % 4 == 0 and nil or targets[step % 2 + 1])
  gridProp:setVisible(step % 9 ~= 0)
end
-- [end grids, labels, layer passes] ----------------------------------------

-- [cameras, debug interface, fonts, meshes, coverage, step drawing] --------
-- The layer's camera swapped for a new one (the old one dropped) while its
-- debug lines show; a debug interface in the render table given a new font
-- (a new atlas, the old one dropped); a label given a new style and font
-- (the old font dropped); a metaball system meshing its sprites every
-- update; a screen-coverage system marking a grid the script reads and
-- clears; immediate drawing into a frame buffer from the step listener,
-- its pen colour read back.
local DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
RUDODebugLinesMgr.setStyle(RUDOCamera.DEBUG_DRAW_FRAME, 1, 0, 1, 0, 1)
RUDODebugLinesMgr.setStyle(RUDOCamera.DEBUG_DRAW_RETICLE, 1, 0, 1, 1, 1)
local ui = RUDOImGui.new(); ui:init(); ui:setSize(160, 120)
ui:setCallback(function(u) u.Begin("churn") u.Text("step " .. step) u.End() end)
ui:start()
RUDORenderMgr.setRender({layer, hud, ui})
local fontLabel = RUDOTextLabel.new(); fontLabel:setLoc(-70, -50); fontLabel:setPartition(partition)
local balls = DQMetaballParticleSystem.new(); balls:init(12)
balls:reserveParticles(20, 2); balls:reserveSprites(20); balls:reserveStates(1)
balls:setState(1, state); balls:setPartition(partition); balls:start()
local ballEmitter = RUDOParticleTimedEmitter.new(); ballEmitter:setSystem(balls)
ballEmitter:setFrequency(0.05); ballEmitter:setEmission(1); ballEmitter:start()
local coverage = RUDOGrid.new(); coverage:setSize(16, 12, 1, 1)
local covered = DQParticleSystemEx.new(); covered:setDeck(shared); covered:setScreenCoverageGrid(coverage)
covered:reserveParticles(40, 2); covered:reserveSprites(40); covered:reserveStates(1)
covered:setState(1, state); covered:setPartition(partition); covered:start()
local coverageEmitter = RUDOParticleTimedEmitter.new(); coverageEmitter:setSystem(covered)
coverageEmitter:setFrequency(0.03); coverageEmitter:setEmission(2); coverageEmitter:start()
local canvas = RUDOFrameBufferTexture.new(); canvas:init(32, 32)
local coveredCells = 0
local function churnCamerasFontsAndDrawing()
  if step % 3 == 0 then cam = RUDOCamera.new(); cam:setLoc(step % 7, 0); layer:setCamera(cam) end
  if step % 15 == 0 then ui:setFont(DEJAVU, 10 + step % 4) end
  if step % 4 == 1 then
    local font = RUDOFont.new(); font:load(DEJAVU)
    local style = RUDOTextStyle.new(); style:setFont(font); style:setSize(9 + step % 5)
    fontLabel:setStyle(style); fontLabel:setText(("font %d"):format(step))
  end
  balls:setLoc(math.sin(step / 5) * 30, 10)
  covered:setLoc(math.cos(step / 6) * 40, -10)
  for x = 1, 16 do
    for y = 1, 12 do
      if coverage:getTile(x, y) ~= 0 then coveredCells = coveredCells + 1; coverage:setTile(x, y, 0) end
    end
  end
  RUDODraw.pushGfxState()
  RUDODraw.bindFrameBuffer(canvas)
  RUDODraw.setViewRect()
  RUDODraw.setPenColor(step % 2, 0, 1, 1)
  RUDODraw.fillRect(-0.5, -0.5, 0.5, 0.5)
  RUDODraw.getPenColor()
  RUDODraw.bindFrameBuffer()
  RUDODraw.popGfxState()
end
-- [end cameras, debug interface, fonts, meshes, coverage, step drawing] ----

-- [decks and batches] ------------------------------------------------------
-- Decks of each kind drawn by props while every step edits their items
-- (arrays grown and shrunk, so a frame reading them live would read freed
-- memory), material batches (a prop's, a deck's and the layer's)
-- reserved again and given other textures, and a drawn texture given new
-- pixels.
local deckTex = RUDOTexture.new(); deckTex:load(image)
local otherImage = RUDOImage.new(); otherImage:init(4, 4); otherImage:fillRect(0, 0, 4, 4, 0, 1, 0, 1)
local otherTex = RUDOTexture.new(); otherTex:load(otherImage)
local sprites = RUDOSpriteDeck2D.new(); sprites:setTexture(deckTex)
local patch = RUDOStretchPatch2D.new(); patch:setTexture(deckTex); patch:ninePatch(); patch:setRect(-6, -6, 6, 6)
local tileSheet = RUDOTileDeck2D.new(); tileSheet:setTexture(deckTex); tileSheet:setSize(2, 2)
local gradient = RUDOGradientDeck.new(); gradient:setRect(-5, -5, 5, 5)
local shapes = RUDOGeometry2DDeck.new(); shapes:setRect(-6, -6, 6, 6)
local trail = RUDOTrailDeck.new(); trail:init(16, 0.5, 2); trail:start()
local metaGrid = RUDOGrid.new(); metaGrid:setSize(4, 4, 3, 3)
local meta = RUDOMetaTileDeck2D.new(); meta:setDeck(sprites); meta:setGrid(metaGrid); meta:reserveMetaTiles(2)
local remap = RUDODeckRemapper.new(); remap:setDeck(sprites); remap:reserve(4)
local section = RUDOSectionDeck.new()
local propBatch = RUDOMaterialBatch.new()
local layerBatch = RUDOMaterialBatch.new()
layer:setMaterialBatch(layerBatch)
local reloaded = RUDOTexture.new(); reloaded:load(image)
local reloadedDeck = RUDOSpriteDeck2D.new(); reloadedDeck:setTexture(reloaded); reloadedDeck:setRect(-4, -4, 4, 4)
local deckProps = {}
for i, deck in ipairs({sprites, patch, tileSheet, gradient, shapes, trail, meta, remap, section, reloadedDeck}) do
  local prop = RUDOGraphicsProp.new(); prop:setDeck(deck); prop:setPartition(partition)
  prop:setLoc(-70 + i * 14, -30); prop:setIndex(1 + i % 3)
  if i % 2 == 0 then prop:setNodeGroup(rg) end
  deckProps[i] = prop
end
deckProps[1]:setMaterialBatch(propBatch)
local deckSteps = 0
local function churnDecks()
  local n = 1 + step % 7
  sprites:reserveQuads(n); sprites:reserveUVQuads(n)
  for q = 1, n do
    sprites:setRect(q, -q, -q, q, q); sprites:setUVRect(q, 0, 0, q / n, 1)
  end
  if step % 2 == 0 then
    sprites:reserveSprites(n); sprites:reserveSpriteLists(2)
    for k = 1, n do sprites:setSprite(k, k, k, 1) end
    sprites:setSpriteList(1, 1, n); sprites:setSpriteList(2, 1, 1)
  else
    sprites:reserveSprites(0); sprites:reserveSpriteLists(0)
  end
  sprites:setTexture(step % 3 == 0 and otherTex or deckTex)
  patch:reserveRows(2 + step % 3); patch:setRow(1, 0.3, false); patch:setRow(2, 0.4, true)
  patch:reserveUVRects(1 + step % 2); patch:setUVRect(1, 0, 0, 0.5, 0.5)
  patch:setRect(-6 - step % 4, -6, 6, 6)
  tileSheet:setRect(-3 - step % 3, -3, 3, 3); tileSheet:setUVRect(0, 0, 0.5 + step % 2 * 0.5, 1)
  gradient:setSpan((step % 10) / 10, math.random(), math.random(), math.random(), 1)
  gradient:setDirection(step % 2)
  shapes:reserve(1 + step % 4)
  shapes:setRectItem(1, -4, -4, 4, 4); shapes:setFilledCircleItem(2, 0, 0, 3)
  shapes:setItemColor(1, math.random(), 0, 1, 1)
  trail:push(math.sin(step) * 4, 0, math.cos(step) * 4, 2)
  if step % 25 == 0 then trail:init(8 + step % 16, 0.5, 1 + step % 3) end
  metaGrid:setTile(math.random(1, 4), math.random(1, 4), math.random(0, 3))
  if step % 11 == 0 then meta:reserveMetaTiles(1 + step % 3) end
  meta:setMetaTile(1, 1, 1, 2, 2, 0, 0)
  remap:reserve(2 + step % 5); remap:setRemap(1, 1 + step % 3); remap:setBase(step % 2)
  section:setSection(step % 90, 90 + step % 180); section:setRadius(6, 3)
  propBatch:reserveMaterials(1 + step % 3); propBatch:setTexture(1, step % 2 == 0 and otherTex or deckTex)
  layerBatch:reserveMaterials(1 + step % 2); layerBatch:setBlendMode(1, step % 2 == 0 and 0 or 1)
  if step % 13 == 0 then
    propBatch = RUDOMaterialBatch.new(); deckProps[1]:setMaterialBatch(propBatch)
    local fresh = RUDOTileDeck2D.new(); fresh:setTexture(deckTex); fresh:setSize(2, 2)
    deckProps[3]:setDeck(fresh)  -- the old tile deck goes to the collector
    tileSheet = fresh
  end
  reloaded:load(step % 2 == 0 and image or otherImage)  -- new pixels for a texture being drawn
  deckSteps = deckSteps + 1
end
-- [end decks and batches] --------------------------------------------------

RUDOSim.setListener(RUDOSim.EVENT_STEP, function()
  step = step + 1
  if step > STEPS then
    mediaReport()
    print(("churn coverage: %d cells marked"):format(coveredCells))
    print(("churn decks: %d steps"):format(deckSteps))
    print("churn done"); RUDOSim.stop() return
  end
  churnMedia(step)  -- [sound, movies, skeletons]
  churnGridsAndLabels()  -- [grids, labels, layer passes]
  churnCamerasFontsAndDrawing()  -- [cameras, debug interface, ...]
  churnDecks()  -- [decks and batches]
  for i, o in ipairs(live) do
    if i % 2 == 0 then o.prop:setPartition(nil) end
    o.body:destroy()
  end
  live = {}
  for i = 1, 60 do
    local tex = RUDOTexture.new(); tex:load(image)
    local d = RUDOSpriteDeck2D.new(); d:setTexture(tex); d:setRect(-4, -4, 4, 4)
    local prop = RUDOGraphicsProp.new(); prop:setDeck(i % 3 == 0 and shared or d)
    prop:setLoc(math.random(-70, 70), math.random(-50, 50)); prop:setPartition(partition)
    prop:setColor(math.random(), math.random(), math.random(), 1)
    if i % 2 == 0 then prop:setNodeGroup(rg) end
    local body = world:addBody(RUDOBox2DBody.DYNAMIC, math.random(-50, 50), math.random(-50, 50))
    body:addRect(-2, -2, 2, 2); body:resetMassData()
    if i % 4 == 0 then prop:setParent(body) end
    live[#live + 1] = {prop = prop, body = body}
  end
  RUDOSim.forceGC()
  cam:setLoc(math.sin(step / 10) * 20, 0)
  emitter:setLoc(math.cos(step / 7) * 30, 0)
  RUDODebugLinesMgr.showDebugLines(step % 20 < 10)
  RUDODebugLinesMgr.setStyle(RUDOGraphicsProp.DEBUG_DRAW_WORLD_BOUNDS, step % 3, 1, 0, 1, 1)
  if step == 30 then
    local p = RUDOGraphicsProp.new(); p:setDeck(shared); p:setPartition(hud:getLayerPartition()); live.hud = p
  end
end)
