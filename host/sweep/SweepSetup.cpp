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
    "  p:setDeck(d); p:setPartition(keep.world); p:forceUpdate(); return p\n"                                 \
    "end\n"

const SweepSetup kSetups[] = {
    // A search over a grid graph: ids meet the search only when it runs.
    {"RUDOPathFinder",
     "local self, keep = ...\n"
     "local g = RUDOGrid.new(); g:initRectGrid(4, 4, 1, 1); g:fill(1); keep.grid = g\n"
     "self:setGraph(g); self:init(1, 16); self:findPath(-1)\n",
     "local self, keep = ...\n"
     "if not self:getGraph() then self:setGraph(keep.grid) end\n"
     "self:findPath(64)\n",
     nullptr},
    // A mesh of a square, so that its point and path queries search one.
    {"KESPNavMesh",
     "local self, keep = ...\n"
     "local p = KESPPolyPath.new(); p:initRect(0, 0, 4, 4); keep.path = p\n"
     "self:buildFromPolyPaths({p})\n",
     nullptr, nullptr},
    // A square path, built into a navigation mesh after each call: the
    // vertices a call set meet the mesh's build and its point test.
    {"KESPPolyPath",
     "local self, keep = ...\n"
     "self:initRect(0, 0, 4, 4)\n",
     "local self, keep = ...\n"
     "local m = KESPNavMesh.new(); m:buildFromPolyPaths({self}); m:getNodeAtPoint(1, 1)\n",
     nullptr},
    // A unit square, clipped by and combined with another after each call.
    {"RUDORegion",
     "local self, keep = ...\n"
     "local function square(r)\n"
     "  r:reservePolygons(1); r:reserveVertices(1, 4)\n"
     "  r:setVertex(1, 1, 0, 0); r:setVertex(1, 2, 1, 0); r:setVertex(1, 3, 1, 1); r:setVertex(1, 4, 0, 1)\n"
     "  r:bless(); return r\n"
     "end\n"
     "square(self); keep.square = square(RUDORegion.new()); keep.out = RUDORegion.new()\n",
     "local self, keep = ...\n"
     "keep.out:clip(self, keep.square)\n"
     "keep.out:boolean(self, keep.square, RUDORegion.BOOLEAN_OR)\n",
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
    // state wraps each particle's x into a span of 256 units as it draws
    // (a particle pushed far off meets the wrap on the next step).
    {"RUDOParticleSystem",
     "local self, keep = ...\n"
     "local S = RUDOParticleScript\n"
     "local look = S.new(); look:wrap(S.PARTICLE_X, S.PARTICLE_X, S.packConst(0), S.packConst(256)); look:sprite()\n"
     "self:reserveParticles(256, 8); self:reserveSprites(256); self:reserveStates(1)\n"
     "local st = RUDOParticleState.new(); st:setTerm(2); st:setRenderScript(look)\n"
     "self:setState(1, st); keep.state, keep.look = st, look\n"
     "self:start(); self:surge(256)\n",
     nullptr, nullptr},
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
     "keep.floor = quad(RUDOCollisionProp.new(), -10, -1, 10, 0); quad(self, 0, 0, 1, 1)\n",
     "local self = ...\n"
     "self:forceUpdate()\n",
     nullptr},
    // A transform of 16 samples, run after each call.
    {"RUDOFourier",
     "local self, keep = ...\n"
     "self:init(16)\n"
     "local i = RUDOMemStream.new(); for k = 1, 16 do i:writeFloat(k) end; keep.input = i\n",
     "local self, keep = ...\n"
     "local F = RUDOFourier\n"
     "keep.input:seek(0)\n"
     "self:transform(keep.input, F.SAMPLE_FLOAT, false, RUDOMemStream.new(), F.SAMPLE_FLOAT)\n",
     nullptr},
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
