// The set-up table (see SweepSetup.h): one entry per class that a game
// prepares before use. Each chunk reads `local self, keep = ...`; what the
// set-up makes for the object's use lives in `keep`. An exercise that
// resets what it used (the tesselator's shapes) does so before it passes
// on the error of the call it made, so that an error still reaches the
// sweep's judgement.
#include "SweepSetup.h"

#include <sstream>

namespace {

// A started system with a pool, a sprite ring and one state of a term of
// two seconds, for the emitters (a prefix of their set-up chunks).
#define SWEEP_STARTED_SYSTEM                                                                \
    "local sys = RUDOParticleSystem.new()\n"                                                \
    "sys:reserveParticles(256, 8); sys:reserveSprites(256); sys:reserveStates(1)\n"         \
    "local st = RUDOParticleState.new(); st:setTerm(2); sys:setState(1, st); sys:start()\n" \
    "keep.system, keep.state = sys, st\n"

// A collision prop of a unit quad in `world`, updated into it.
#define SWEEP_QUAD_PROP                                                                                       \
    "local function quad(p, x0, y0, x1, y1)\n"                                                                \
    "  local d = RUDOCollisionDeck.new(); d:reserveShapes(1); d:setQuad(1, x0, y0, x1, y0, x1, y1, x0, y1)\n" \
    "  p:setDeck(d); p:setPartition(keep.world); p:forceUpdate(); return p, d\n"                              \
    "end\n"

// The mark of a broken invariant (the sweep reports the error as a wrong
// answer of the call before the exercise).
#define SWEEP_BROKEN "local function broken(what, ...) error('sweep invariant: ' .. string.format(what, ...), 0) end\n"

const SweepSetup kSetups[] = {
    // A search over a grid graph: ids meet the search only when it runs.
    // A path found starts at the start and ends at the target of the last
    // `init` the finder accepted (integer ids from 0 to 2^31-1; it refuses
    // others and keeps the ones it had), and names only nodes of the graph.
    {"RUDOPathFinder",
     "local self, keep = ...\n"
     "local g = RUDOGrid.new(); g:initRectGrid(4, 4, 1, 1); g:fill(1); keep.grid = g\n"
     "self:setGraph(g); self:init(1, 16); self:findPath(-1)\n"
     "keep.graph, keep.start, keep.target = self:getGraph(), 1, 16\n",
     "local self, keep, row, a, b = ...\n" SWEEP_BROKEN
     "local function id(v) return v == nil or (type(v) == 'number' and v >= 0 and v <= 2 ^ 31 - 1 and v % 1 == 0) end\n"
     "if row == 'init' and id(a) and id(b) then keep.start, keep.target = a or 1, b or 1 end\n"
     "if not self:getGraph() then self:setGraph(keep.grid) end\n"
     "self:findPath(64)\n"
     "local n = self:getPathSize()\n"
     "if n == 0 or not rawequal(self:getGraph(), keep.graph) then return end\n"
     "local first, last = self:getPathEntry(1), self:getPathEntry(n)\n"
     "if first ~= keep.start or last ~= keep.target then\n"
     "  broken('a path of %d nodes from %s to %s, after init(%s, %s)', n, tostring(first), tostring(last), "
     "tostring(keep.start), tostring(keep.target))\n"
     "end\n"
     "for k = 1, math.min(n, 64) do\n"
     "  local e = self:getPathEntry(k)\n"
     "  if not (type(e) == 'number' and e >= 1 and e <= 16) then broken('path entry %d is node %s of 16', k, "
     "tostring(e)) end\n"
     "end\n",
     nullptr},
    // A mesh of a square, so that its point and path queries search one.
    {"KESPNavMesh",
     "local self, keep = ...\n"
     "local p = KESPPolyPath.new(); p:initRect(0, 0, 4, 4); keep.path = p\n"
     "self:buildFromPolyPaths({p})\n",
     // Whatever a call built, no face holds a point far off every path.
     "local self = ...\n" SWEEP_BROKEN "local node = self:getNodeAtPoint(1e6, 1e6)\n"
     "if node then broken('the point (1e6, 1e6), off the mesh, is in face %s', tostring(node)) end\n",
     nullptr},
    // A square path, built into a navigation mesh after each call: the
    // vertices a call set meet the mesh's build and its point test.
    {"KESPPolyPath",
     "local self, keep = ...\n"
     "self:initRect(0, 0, 4, 4)\n",
     // A point beyond the bounds of the path's vertices (a vertex that is
     // no number bounds nothing) is in no face of the mesh.
     "local self, keep = ...\n" SWEEP_BROKEN
     "local m = KESPNavMesh.new(); m:buildFromPolyPaths({self}); m:getNodeAtPoint(1, 1)\n"
     "local v = self:getVerts()\n"
     "local x0, y0, x1, y1 = math.huge, math.huge, -math.huge, -math.huge\n"
     "for k = 1, math.min(#v, 2048), 2 do\n"
     "  local x, y = v[k], v[k + 1]\n"
     "  if x == x then x0, x1 = math.min(x0, x), math.max(x1, x) end\n"
     "  if y == y then y0, y1 = math.min(y0, y), math.max(y1, y) end\n"
     "end\n"
     "if #v > 2048 then return end\n"
     "for _, p in ipairs({{1e6, 1e6}, {-1e6, -1e6}}) do\n"
     "  local x, y = p[1], p[2]\n"
     "  if (x < x0 or x > x1 or y < y0 or y > y1) and m:getNodeAtPoint(x, y) then\n"
     "    broken('the point (%g, %g), outside the path, is in face %s', x, y, tostring(m:getNodeAtPoint(x, y)))\n"
     "  end\n"
     "end\n",
     nullptr},
    // A unit square, clipped by and combined with another after each call.
    {"RUDORegion",
     "local self, keep = ...\n"
     "function keep.square(r)\n"
     "  r:reservePolygons(1); r:reserveVertices(1, 4)\n"
     "  r:setVertex(1, 1, 0, 0); r:setVertex(1, 2, 1, 0); r:setVertex(1, 3, 1, 1); r:setVertex(1, 4, 0, 1)\n"
     "  r:bless(); return r\n"
     "end\n"
     "keep.square(self); keep.unit = keep.square(RUDORegion.new())\n",
     // Clip and union stay within the bounds of their inputs, in finite
     // numbers (a region of more than 64 polygons is only clipped): the
     // region clipped by the square, the square clipped by the region's
     // outline, and the region clipped by a half-plane through it (whose
     // box about the region grows by half its size: near the float range's
     // end, past it). Each for the object as the calls left it, and for a
     // fresh square the call is made again on: the earlier rows leave the
     // object with one empty polygon or none (reserves, clears, copies),
     // where a vertex a later row sets would meet no clip. (The union, a
     // tesselation that costs ten clips, is the object's only; a row that
     // only answers is not made again.)
     "local self, keep, row = ...\n" SWEEP_BROKEN "local function bounds(r, b)\n"
     "  local n = r:countPolygons(); if n > 64 then return nil end\n"
     "  for i = 1, n do\n"
     "    local p = r:getPolygon(i) or {}\n"
     "    if #p > 4096 then return nil end\n"
     "    for _, v in ipairs(p) do\n"
     "      b.n = b.n + 1\n"
     "      if v.x ~= v.x or v.y ~= v.y or math.abs(v.x) == math.huge or math.abs(v.y) == math.huge then b.bad = v "
     "end\n"
     "      b[1], b[2] = math.min(b[1], v.x), math.min(b[2], v.y); b[3], b[4] = math.max(b[3], v.x), math.max(b[4], "
     "v.y)\n"
     "    end\n"
     "  end\n"
     "  return b\n"
     "end\n"
     "local function fresh() return {math.huge, math.huge, -math.huge, -math.huge, n = 0} end\n"
     "local again = keep.square(RUDORegion.new())\n"
     "local asked = not (row:find('^get') or row:find('^count') or row:find('^print') or row:find('^draw'))\n"
     "if asked and type(again[row]) == 'function' then pcall(again[row], again, select(4, ...)) end\n"
     "for _, subject in ipairs({self, asked and again or nil}) do\n"
     "  local given = bounds(subject, bounds(keep.unit, fresh()))\n"
     "  local ops = subject == self and {'clip', 'clip by', 'half-plane clip', 'or'} or {'clip', 'clip by', "
     "'half-plane clip'}\n"
     "  for _, op in ipairs(ops) do\n"
     "    local out = RUDORegion.new()\n"
     "    if op == 'clip' then out:clip(subject, keep.unit)\n"
     "    elseif op == 'clip by' then out:clip(keep.unit, subject)\n"
     "    elseif op == 'half-plane clip' then out:clip(subject, 1, -1, 0)\n"
     "    else out:boolean(subject, keep.unit, RUDORegion.BOOLEAN_OR) end\n"
     "    local b = given and bounds(out, fresh())\n"
     "    if b and b.bad then broken('%s: a vertex (%s, %s) that is no finite number', op, tostring(b.bad.x), "
     "tostring(b.bad.y)) end\n"
     "    if b and b.n > 0 and not given.bad then\n"
     "      local slack = 1e-3 * math.max(1, given[3] - given[1], given[4] - given[2])\n"
     "      if b[1] < given[1] - slack or b[2] < given[2] - slack or b[3] > given[3] + slack or b[4] > given[4] + "
     "slack then\n"
     "        broken('%s: the result spans (%g, %g)-(%g, %g), beyond its inputs (%g, %g)-(%g, %g)', op, b[1], b[2], "
     "b[3], b[4], given[1], given[2], given[3], given[4])\n"
     "      end\n"
     "    end\n"
     "  end\n"
     "end\n",
     nullptr},
    // A solid shape pushed; each call's shapes are tesselated, then the
    // shapes start again from the square.
    {"RUDOVectorTesselator",
     "local self, keep = ...\n"
     "self:setFillStyle(RUDOVectorTesselator.FILL_SOLID); self:pushRect(0, 0, 10, 10)\n"
     "keep.region = RUDORegion.new()\n",
     "local self, keep = ...\n"
     "local ok, why = pcall(self.tesselate, self, keep.region)\n"
     "self:clearShapes(); self:pushRect(0, 0, 10, 10)\n"
     "if not ok then error(why, 0) end\n",
     nullptr},
    // A started system with a pool filled (surges meet a full pool), whose
    // state wraps each particle's x into a span of 256 units as it draws,
    // and its y 64 times more into a register (a particle pushed far
    // off meets the wrap on each step, 65 times). The exercise steps the
    // system 16 times after each push and surge, steps of no time (the pool
    // stays as the frames leave it, full), so that a particle a call put
    // far off meets a thousand wraps: a wrap whose cost grows with the
    // distance (millions of steps of one span each at -2^31) passes the
    // call's time limit, one that takes the remainder costs little. It
    // lifts the pool's cap after the other rows' calls: a capped full pool
    // would refuse every later push (`capParticles` keeps its cap for its
    // own calls and frame).
    {"RUDOParticleSystem",
     "local self, keep = ...\n"
     "local S = RUDOParticleScript\n"
     "local look = S.new(); look:wrap(S.PARTICLE_X, S.PARTICLE_X, S.packConst(0), S.packConst(256))\n"
     "for _ = 1, 64 do look:wrap(S.packReg(1), S.PARTICLE_Y, S.packConst(0), S.packConst(256)) end; look:sprite()\n"
     "self:reserveParticles(256, 8); self:reserveSprites(256); self:reserveStates(1)\n"
     "local st = RUDOParticleState.new(); st:setTerm(2); st:setRenderScript(look)\n"
     "self:setState(1, st); keep.state, keep.look = st, look\n"
     "self:start(); self:surge(256)\n",
     "local self, keep, row = ...\n"
     "if row ~= 'capParticles' then self:capParticles(false) end\n"
     "if row == 'pushParticle' or row == 'surge' then for _ = 1, 16 do self:update(0) end end\n",
     nullptr},
    // Emitters attached to a started system; their update emits.
    {"RUDOParticleTimedEmitter",
     "local self, keep = ...\n" SWEEP_STARTED_SYSTEM "self:setSystem(sys); self:setEmission(1); self:start()\n",
     // The update of what the call left, then attached again (a call may
     // have detached it) for the next call.
     "local self, keep = ...\n"
     "self:forceUpdate(); self:setSystem(keep.system)\n",
     nullptr},
    {"RUDOParticleDistanceEmitter",
     "local self, keep = ...\n" SWEEP_STARTED_SYSTEM
     "self:setSystem(sys); self:setDistance(0.001); self:setEmission(1)\n"
     "self:setLoc(0, 0); self:forceUpdate()\n",
     // The walk of the move the call made; then attached again, and back
     // at the origin without a walk, for the next call's move.
     "local self, keep = ...\n"
     "self:forceUpdate(); self:setSystem(keep.system)\n"
     "self:reset(); self:setLoc(0, 0); self:forceUpdate()\n",
     nullptr},
    // A prop on a floor in a collision world: its moves collide.
    {"RUDOCollisionProp",
     "local self, keep = ...\n"
     "keep.world = RUDOCollisionWorld.new()\n" SWEEP_QUAD_PROP
     "keep.floor = quad(RUDOCollisionProp.new(), -10, -1, 10, 0); keep.deck = select(2, quad(self, 0, 0, 1, 1))\n",
     // A collision move the engine takes leaves the prop at a finite place.
     // The move is made again from a place and a transform of the set-up
     // (what earlier rows set, a scale of NaN or a place at 1e30, is the
     // script's own doing), in the set-up's world and with its deck.
     "local self, keep, row = ...\n" SWEEP_BROKEN "if row ~= 'collisionMove' then return end\n"
     "self:setDeck(keep.deck); self:setPartition(keep.world)\n"
     "self:setLoc(0, 0, 0); self:setRot(0, 0, 0); self:setScl(1, 1, 1); self:setPiv(0, 0, 0)\n"
     "self:setShearByX(0, 0); self:setShearByY(0, 0); self:setShearByZ(0, 0); self:forceUpdate()\n"
     "self:collisionMove(select(4, ...)); self:forceUpdate()\n"
     "local x, y, z = self:getLoc()\n"
     "for _, c in ipairs({x, y, z}) do\n"
     "  if c ~= c or math.abs(c) == math.huge then broken('the prop moved to (%s, %s, %s)', tostring(x), tostring(y), "
     "tostring(z)) end\n"
     "end\n",
     "collisionMove UNNNNN\n"},
    // A transform of 16 samples into octave bands, run after each call (its
    // values are finite numbers), and the band and bin queries. The output
    // type's form that has bands (its count, the rate and the octave width
    // as numbers) and the size's are called with every hostile number. The
    // size is 16 again before the transform after any other row's call (an
    // `init` row leaves a size of 1 or an inverse transform, which has no
    // bands: the rate and band count the next rows set would never meet the
    // band loop and its bin of each band's edge).
    {"RUDOFourier",
     "local self, keep = ...\n"
     "self:init(16); self:setOutputType(RUDOFourier.OUTPUT_OCTAVES, 2, 44100)\n"
     "local i = RUDOMemStream.new(); for k = 1, 16 do i:writeFloat(k) end; keep.input = i\n",
     "local self, keep, row = ...\n" SWEEP_BROKEN "local F = RUDOFourier\n"
     "if row ~= 'init' then self:init(16) end\n"
     "keep.input:seek(0)\n"
     "local o = RUDOMemStream.new()\n"
     "self:transform(keep.input, F.SAMPLE_FLOAT, false, o, F.SAMPLE_FLOAT)\n"
     "self:getBinForFrequency(1000); self:getWidthOfBand(1); self:getWidthOfOctave(1)\n"
     "local n = math.min(o:getLength() / 4, 4096); o:seek(0)\n"
     "for k = 1, n do\n"
     "  local v = o:readFloat()\n"
     "  if v ~= v or math.abs(v) == math.huge then broken('output value %d of %d is %s', k, n, tostring(v)) end\n"
     "end\n",
     "setOutputType U5NN0\ninit UNB\n"},
    // A field with a cell; after each call a cell changes value, which
    // grows its spores by the density the call may have set.
    {"DQMiasmaFieldRenderer",
     "local self = ...\n"
     "self:setCell(1, 1, 1)\n",
     "local self = ...\n"
     "self:setCell(2, 2, 0); self:setCell(2, 2, 1)\n",
     "setParam UT\n"},
    // Sets named by number: the three-number form of addSelection.
    {"RUDOSelectionMesh", nullptr, nullptr, "addSelection UNNN\n"},
};

#undef SWEEP_STARTED_SYSTEM
#undef SWEEP_QUAD_PROP
#undef SWEEP_BROKEN

}  // namespace

std::string SweepFormOf(const SweepSetup* setup, const std::string& row) {
    if (!setup || !setup->forms) return "";
    std::istringstream lines(setup->forms);
    std::string name, letters;
    while (lines >> name >> letters)
        if (name == row) return letters;
    return "";
}

const SweepSetup* SweepSetupFor(const std::string& className) {
    for (const SweepSetup& s : kSetups)
        if (className == s.className) return &s;
    return nullptr;
}
