// Script calls with extreme numbers, as a game script makes them: each is
// refused with one report that names the method, the argument and the range
// (or bounded by the work it can do), and the game goes on. Each case runs
// in a driver of its own under the sanitizers (a crash, a sanitizer stop or a
// hang fails only that case), with allocations over 256 MiB failing rather
// than taking the machine's memory.
#include "driver_support.h"

namespace {

// One row of the table that closes the file. Rows are written as HostileCase{name, script,
// {texts}}, so the order of the members is part of the format: a member put between two others
// would shift what the braces of every row fill, while one added at the end leaves existing rows
// as they are, with an empty value. Nothing is owned through the pointers. They refer to string
// literals, which last as long as the program; a pointer taken from a temporary std::string would
// dangle by the time the test runs, because the table is built long before.
struct HostileCase {
    // The lambda after the table returns this text as the test's suffix, so the row PathFinderIds
    // runs as Calls/HostileValues.RefusedOrBoundedAndTheGameGoesOn/PathFinderIds, and a
    // --gtest_filter with that name runs it alone. Googletest accepts ASCII letters, digits and
    // underscores here and wants each name once in the suite. A space, a dash, an empty text or a
    // repeated name stops the test program while it registers its tests, before a single case has
    // run.
    const char* name;
    // Lua source, run as one chunk. The compiler joins neighbouring literals with nothing between
    // them, so a piece that lacks its closing \n runs straight into the next one. A backslash
    // meant for Lua is doubled: '\\255' in a row reaches Lua as '\255', one byte of value 255.
    // Many rows make an ordinary call on the same object after the hostile ones, so that a refusal
    // which spoiled the object's state shows in what is printed next: reservePoints(3), for
    // example, follows three refused counts. A text with a NUL in it would be cut there, since the
    // length comes from the terminator.
    const char* script;
    // Looked up one by one, so neither order nor repetition is checked and a shortened text will
    // do: often the first refusal spells out the range and later ones stop at the word refused.
    // Lua's print puts a tab between values, hence the \t. A closing \n pins the end of a line: in
    // "open\tnil\tnil\n" the first two calls yield one nil each, while the last call in an
    // argument list passes on all its results, here none. Texts with -nan depend on how the
    // platform prints 0 / 0, whose sign differs between processors.
    std::vector<const char*> expected;  // texts the run's output must hold
};

// Googletest finds this overload by argument-dependent lookup when it shows a parameter, in a
// failure's "where GetParam() = ..." and in the list of tests. It therefore has to stay in the
// same namespace as HostileCase, the unnamed one; moved elsewhere it would still compile but no
// longer be chosen. Googletest would then fall back to dumping the object's bytes, which hold
// pointers and so can change from run to run. Printing the name alone also keeps a script of many
// lines out of the test listing.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

// Runs one script in a child process and gathers what the checks need. It writes the source to
// case.lua in dir, starts the driver there through the shell, waits for it to end, and returns the
// exit status with the captured output. It does not judge the run; apart from the check on writing
// the file, that is left to the test body. The directory belongs to the caller and has to exist
// until the function returns. The file name is fixed, so two runs at the same time need two
// directories.
DriverRun RunHostile(const jbtest::TempDir& dir, const std::string& source) {
    // The added print is the proof that the script reached its end: an uncaught Lua error, or a
    // process that dies in a hostile call, leaves the line unprinted. The newline in front
    // separates it from the script's last statement, so rows need not end in one, and a closing --
    // comment would not swallow it. A script must not end in a top-level return, because Lua
    // allows no statement after that. EXPECT_TRUE is used since the fatal ASSERT form needs a
    // function that returns void; when the write fails, the run below still takes place.
    EXPECT_TRUE(jbtest::WriteFileText(dir.file("case.lua"), source + "\nprint('THE GAME WENT ON')\n"));
    // The cd makes the relative case.lua resolve in the temporary directory. It also means that
    // RUDO_TEST_DRIVER, which the build has to define, cannot be a path relative to the test's own
    // directory. The ${ASAN_OPTIONS:+...} part keeps options already set and adds a colon: with
    // a=1 outside, the driver sees a=1:detect_leaks=0 and so on, and the later entries win. Leak
    // detection is off so that memory left at exit does not make the status nonzero. After 600
    // seconds timeout sends TERM, and KILL 5 seconds later. The closing 2>&1 covers timeout's own
    // message as well as the driver's.
    const std::string cmd =
        "cd " + jbtest::ShellQuote(dir.path()) +
        " && ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:max_allocation_size_mb=256:"
        "allocator_may_return_null=1\" timeout --verbose -k 5 600 " +
        jbtest::ShellQuote(RUDO_TEST_DRIVER) + " run case.lua 2>&1";
    // Status and text are kept side by side because neither is enough alone: a driver can print
    // every expected text and then fail while shutting down, or end with status 0 after printing a
    // report that should not be there.
    DriverRun run;
    // The output goes into run.out through the pointer while the status comes back as the result.
    // That status belongs to the last command the shell ran. If the cd fails, the && skips the
    // driver and the status is that of cd. Otherwise it is what timeout returns: the driver's own
    // status when it ends in time, and a nonzero one when the limit was reached. A directory that
    // cannot be entered, a driver that fails and a hang therefore all end at the same check for 0,
    // and the captured text tells them apart.
    run.status = jbtest::RunCommand(cmd, &run.out);
    // Returned by value, so the result stays usable after the directory and the command string are
    // gone.
    return run;
}

// The fixture is empty on purpose of its base: TestWithParam supplies GetParam(), and googletest
// builds a new object for each case, so nothing carries over from one row to the next. Its name
// ties three places together and has to be the same in all of them: this class, TEST_P, and
// INSTANTIATE_TEST_SUITE_P with its prefix Calls. Set-up shared by all rows could go here, but the
// directory and the run live in the test body, where their lifetimes are plain to see.
class HostileValues : public ::testing::TestWithParam<HostileCase> {};

}  // namespace

// The body runs once for each row. Its checks are all of the EXPECT kind, so one run reports every
// way in which it went wrong. Take PathFinderIds: init(1, 16) gives a path whose size is kept;
// init(0, 2 ^ 40) and init(1 / 0, 0 / 0) are refused, and the searches after them must give that
// same size, which shows that the earlier ends stayed in force; init(16, 16) then gives 1, so the
// finder still takes new ends. The row expects "path sizes", three times true and 1, and after
// that the marker line that RunHostile added.
TEST_P(HostileValues, RefusedOrBoundedAndTheGameGoesOn) {
    // A reference is enough: googletest holds the parameter for as long as the test runs, so the
    // vector of expected texts need not be copied.
    const HostileCase& c = GetParam();
    // Made in the body rather than shared by the suite, so each case asks for a directory of its
    // own; since the script is called case.lua in every case, a shared one would let cases that
    // run side by side overwrite each other's file. It is declared before the run because the
    // child process works inside it, and it stays in scope until the last check is done.
    jbtest::TempDir dir;
    // One run serves all the checks below, so they speak about the same process and the same
    // output. The script turns from a C string into a std::string at this call, which lets
    // RunHostile append its marker with a plain +. The call blocks until the driver has ended or
    // been stopped, for a little over ten minutes at worst (600 seconds and the 5 more before
    // KILL), so a time limit set on this test from outside has to be longer than that if the hang
    // is to be reported here.
    DriverRun run = RunHostile(dir, c.script);
    // Catches the endings that leave a status behind: a crash, a stop by the address sanitizer, a
    // failure the driver reports itself, and the time limit. The last matters for rows where no
    // refusal is expected and the work merely has to be bounded, such as
    // ParticleSurgeIntoAFullPool, which surges 4294967295 particles into a pool of 256, or
    // DistanceEmitterMovedFar, which moves 1e8 units with an emission distance of 0.001, a ratio
    // of 1e11. Work done once per step there would run into the limit and end with a nonzero
    // status.
    EXPECT_EQ(run.status, 0) << run.out;
    // Two witnesses from different sides. The first text is the line added to the script, so it
    // shows that control came back from every call before it. The second is printed by no row and
    // not added by RunHostile, so it has to come from the driver. A row that expects an error to
    // be raised must catch it with pcall, as LibraryExceptionNamesTheMethod does: uncaught, it
    // would end the chunk before the marker, even if the message were the right one.
    ExpectOutputHas(run, {"THE GAME WENT ON", "RESULT run 0"});
    // A missing text does not end the loop, so a changed message format shows all its mismatches
    // at once. Besides refusals, the texts hold results worked out from the script. In
    // FourierRateAndBands 9 bands of 4-byte floats make the 36 bytes expected. In
    // PathCountsDoNotWrap 2 ^ 32 + 3 must be reported as 4294967299 and leave 0 nodes, where a
    // count cut to 32 bits would leave 3. In CameraFitterModes, 19 is 16 plus the bits 1 and 2
    // that were set before. A changed limit in a class means changing its texts here; a row with
    // an empty list would check nothing in this loop.
    for (const char* text : c.expected) EXPECT_TRUE(run.Has(text)) << "missing: " << text << "\nin: " << run.out;
    // Needed beside the status and the marker because several scripts make their hostile calls
    // through pcall, which turns a raised error into a return value and lets the script run on to
    // its end with status 0. An error text printed from there is still in the output, and this
    // search finds it. The text wanted for an exception inside a call is the one in
    // LibraryExceptionNamesTheMethod, which names the method, failInside, and gives std::bad_alloc
    // as the cause.
    EXPECT_FALSE(run.Has("C++ exception")) << run.out;
    // By default the undefined-behaviour sanitizer prints its report and carries on, so the status
    // can be 0 and the marker present; the text is then the only sign. It goes to the error
    // stream, which is why the command merges that stream into the output. The scripts pick
    // numbers on such edges: 1e30 or 0 / 0 has no int value to convert to, and -2147483648 - 1
    // does not fit a 32-bit int while -2147483647 - 1 does, which agrees with the lower bound that
    // GridCoordinatesAtIntMin expects in the message from getTile.
    EXPECT_FALSE(run.Has("runtime error:")) << run.out;  // an undefined-behaviour report
}

// The numbers each case expects come from the class's stated limits.
INSTANTIATE_TEST_SUITE_P(
    Calls, HostileValues,
    ::testing::Values(
        HostileCase{"SteerPathReservePoints",
                    "local p = RUDOSteerLinePath.new(); p:reservePoints(2 ^ 32 - 1); p:reservePoints(-1)\n"
                    "p:reservePoints(0.5); p:reservePoints(3); print('points ok')",
                    {"reservePoints: count 4294967295 refused: an integer from 0 to 262144 expected",
                     "reservePoints: count -1 refused", "reservePoints: count 0.5 refused", "points ok"}},
        HostileCase{
            "PathFinderIds",
            "local g = RUDOGrid.new(); g:initRectGrid(4, 4, 1, 1); g:fill(1)\n"
            "local f = RUDOPathFinder.new(); f:setGraph(g)\n"
            "f:init(1, 16); f:findPath(-1); local size = f:getPathSize()\n"
            "f:init(0, 2 ^ 40); f:findPath(-1); local a = f:getPathSize()\n"
            "f:init(1 / 0, 0 / 0); f:findPath(-1); local b = f:getPathSize()\n"
            "f:init(16, 16); f:findPath(-1); print('path sizes', size > 1, a == size, b == size, f:getPathSize())",
            {"init: target 1099511627776 refused: an integer from 0 to 2147483647 expected", "init: start inf refused",
             "path sizes\ttrue\ttrue\ttrue\t1"}},
        // Ids the face accepts but the graph does not have (0 names no node,
        // 17 is past a 4 x 4 grid): a search from or to one found a path
        // through a node that is not there, or the start alone.
        HostileCase{"PathFinderIdsOffTheGraph",
                    "local g = RUDOGrid.new(); g:initRectGrid(4, 4, 1, 1); g:fill(1)\n"
                    "local f = RUDOPathFinder.new(); f:setGraph(g)\n"
                    "local function size(a, b) f:init(a, b); f:findPath(-1); return f:getPathSize() end\n"
                    "print('off', size(0, 1), size(1, 2 ^ 31 - 1), size(17, 17), size(0, 0), size(1, 17))\n"
                    "local n = size(1, 16); print('path', n > 1, f:getPathEntry(1), f:getPathEntry(n))",
                    {"off\t0\t0\t0\t0\t0", "path\ttrue\t1\t16"}},
        // A finder no init has named nodes for searches nothing, refused ids included.
        HostileCase{"PathFinderRefusedIdsLeaveNoSearch",
                    "local g = RUDOGrid.new(); g:initRectGrid(4, 4, 1, 1); g:fill(1)\n"
                    "local f = RUDOPathFinder.new(); f:setGraph(g)\n"
                    "f:findPath(-1); local none = f:getPathSize()\n"
                    "local function size(a, b) f:init(a, b); f:findPath(-1); return f:getPathSize() end\n"
                    "print('refused', none, size(0, 2 ^ 40), size(1 / 0, 0 / 0), size(1, 16) > 1)",
                    {"init: target 1099511627776 refused", "refused\t0\t0\t0\ttrue"}},
        HostileCase{
            "NavMeshNonFiniteVertices",
            "local function poly(pts)\n"
            "  local p = KESPPolyPath.new(); p:reserve(#pts)\n"
            "  for i, v in ipairs(pts) do p:setVert(i, v[1], v[2]) end\n"
            "  return p\n"
            "end\n"
            "local nan, inf = 0 / 0, 1 / 0\n"
            "local n = KESPNavMesh.new(); n:buildFromPolyPaths({poly({{nan, 0}, {1, nan}, {1, 1}})})\n"
            "local m = KESPNavMesh.new()\n"
            "m:buildFromPolyPaths({poly({{-inf, -inf}, {inf, -inf}, {inf, inf}}), poly({{5, 5}, {6, 5}, {6, 6}, "
            "{5, 6}})})\n"
            "print('faces', n:getNodeAtPoint(1, 1), m:getNodeAtPoint(0.5, 0.5))",
            {"buildFromPolyPaths: navigation mesh not built: vertex 1 of entry 1 is not finite (-nan, 0)",
             "vertex 1 of entry 1 is not finite (-inf, -inf)", "faces\tnil\tnil"}},
        HostileCase{"ReserveCounts",
                    "RUDODeckRemapper.new():reserve(4294967295)\n"
                    "RUDOTextLabel.new():reserveCurves(2147483647)\n"
                    "RUDOFancyGrid.new():reservePalette(2147483647)\n"
                    "RUDOMaskedSpriteDeck2D.new():reserveSprites(-1)\n"
                    "RUDOParticleSystem.new():reserveStates(2 ^ 32 - 1)\n"
                    "RUDOSteamworks.reserveStats(2 ^ 31)",
                    {"reserve: count 4294967295 refused: an integer from 0 to 4194304 expected",
                     "reserveCurves: count 2147483647 refused: an integer from 0 to 65536 expected",
                     "reservePalette: size 2147483647 refused: an integer from 0 to 1048576 expected",
                     "reserveSprites: count -1 refused: an integer from 0 to 4194304 expected",
                     "reserveStates: count 4294967295 refused: an integer from 0 to 65536 expected",
                     "reserveStats: count 2147483648 refused: an integer from 0 to 65536 expected"}},
        HostileCase{"DeckAndLinkCounts",
                    "RUDOSpriteDeck2D.new():reserveQuads(-1)\n"
                    "RUDOStretchPatch2D.new():reserveRows(2 ^ 32 - 1)\n"
                    "RUDOGeometry2DDeck.new():reserve(1e30)\n"
                    "RUDOAnim.new():reserveLinks(2 ^ 32 - 1)\n"
                    "RUDOEaseDriver.new():reserveLinks(-1)\n"
                    "RUDOParticleSystem.new():reserveParticles(2 ^ 31, 8)\n"
                    "local v = RUDOVectorTesselator.new(); v:reserveVertexExtras(2 ^ 32 - 1, 2 ^ 32 - 1)\n"
                    "v:setFillExtra(2 ^ 31); v:setStrokeExtra(-2 ^ 31)\n"
                    "DQMiasmaFieldRenderer.new():reserveTargets(-2 ^ 31)\n"
                    "local d = RUDOSpriteDeck2D.new(); d:reserveQuads(2); print('quads ok')",
                    {"reserveQuads: count -1 refused: an integer from 0 to 4194304 expected",
                     "reserveRows: count 4294967295 refused", "reserve: count 1e+30 refused",
                     "reserveLinks: count 4294967295 refused: an integer from 0 to 1048576 expected",
                     "reserveLinks: count -1 refused",
                     "reserveParticles: count 2147483648 refused: an integer from 0 to 131072 expected",
                     "reserveVertexExtras: count 4294967295 refused: an integer from 0 to 65536 expected",
                     "setFillExtra: extra 2147483648 refused", "setStrokeExtra: extra -2147483648 refused",
                     "reserveTargets: count -2147483648 refused", "quads ok"}},
        HostileCase{"SerializedDeckIdNotANumber",
                    "local p = RUDOGraphicsProp.new()\n"
                    "for _, id in ipairs({0 / 0, -2 ^ 31, 1e30, 1 / 0}) do p:serializeIn({mDeck = id}) end\n"
                    "print('deck', p:getDeck() == nil)",
                    {"deck\ttrue"}},
        HostileCase{"SelectionSets",
                    "local s = RUDOSelectionMesh.new()\n"
                    "s:addSelection(2e8, 1, 2); s:addSelection(4294967295, 1, 2)\n"
                    "print('set', s:addSelection(3, 1, 2))",
                    {"addSelection: set 200000000 refused: an integer from 1 to 65536 expected",
                     "addSelection: set 4294967295 refused", "set\t3"}},
        HostileCase{"GridCoordinatesAtIntMin",
                    "local g = RUDOGrid.new(); g:initRectGrid(2, 2, 1, 1); g:getTile(-2147483648, 1)\n"
                    "local f = RUDOFancyGrid.new(); f:initRectGrid(2, 2, 1, 1); f:getColor(1, -2147483648)\n"
                    "local s = RUDOGridSpace.new(); s:initRectGrid(2, 2, 1, 1)\n"
                    "s:getCellAddr(-2147483648, 1); s:wrapCoord(-2147483648, 1)\n"
                    "print('cell', s:getCellAddr(2, 2))",
                    {"getTile: x -2147483648 refused: an integer from -2147483647 to 2147483647 expected",
                     "getColor: y -2147483648 refused", "getCellAddr: x -2147483648 refused",
                     "wrapCoord: x -2147483648 refused", "cell\t4"}},
        HostileCase{
            "MiasmaDensityAndKeys",
            "local f = DQMiasmaFieldRenderer.new()\n"
            "for _, d in ipairs({1e9, 0 / 0, 1 / 0, 2e6}) do f:setParam({Density = d}); f:setCell(1, 1, 1) end\n"
            "f:setCell(-2 ^ 31, 0, 1); f:removeCol(-2 ^ 31); f:getCell(1, -2 ^ 31)\n"
            "f:setParam({Density = 2}); f:setCell(2, 2, 1); print('cell', f:getCell(2, 2))",
            {"setParam: Density 1e+09 refused: a number from 0 to 256 expected", "setParam: Density -nan refused",
             "setParam: Density inf refused", "setParam: Density 2e+06 refused", "setCell: column -2147483648 refused",
             "removeCol: column -2147483648 refused", "getCell: row -2147483648 refused", "cell\t1"}},
        HostileCase{
            "TesselatorNonFinite",
            "local T = RUDOVectorTesselator\n"
            "local t = T.new(); t:setFillStyle(T.FILL_SOLID); t:pushPoly(0, 0, 1 / 0, 0, 1, 1, true)\n"
            "print('inf', pcall(t.tesselate, t, RUDORegion.new()))\n"
            "local e = T.new(); e:setFillStyle(T.FILL_SOLID); e:pushEllipse(0 / 0, 5, 2)\n"
            "print('ellipse', pcall(e.tesselate, e, RUDORegion.new()))\n"
            "local w = T.new(); w:setFillStyle(T.FILL_SOLID)\n"
            "w:pushCombo(); w:pushRect(0, 0, 10, 10); w:pushEllipse(5, 5, 2); w:finish()\n"
            "w:pushPoly(0, 0, 3, 0, 3, 3, true)\n"
            "local s = RUDOMemStream.new(); w:writeShapes(s, w:openWriter())\n"
            "local n = s:getLength(); s:seek(0); local bytes = s:read(n)\n"
            "local m = RUDOMemStream.new(); m:write(bytes:sub(1, 154) .. '\\255' .. bytes:sub(156)); m:seek(0)\n"
            "local u = T.new(); u:readShapes(m); print('stream', pcall(u.tesselate, u, RUDORegion.new()))",
            {"Tesselation refused: a contour has a coordinate that is not finite or beyond +-2^62", "inf\ttrue",
             "ellipse\ttrue", "stream\ttrue"}},
        HostileCase{
            "RegionsNonFiniteAndHuge",
            "local function make(p)\n"
            "  local r = RUDORegion.new(); r:reservePolygons(1); r:reserveVertices(1, #p / 2)\n"
            "  for k = 1, #p / 2 do r:setVertex(1, k, p[2 * k - 1], p[2 * k]) end\n"
            "  r:bless(); return r\n"
            "end\n"
            "local sq = make({0, 0, 1, 0, 1, 1, 0, 1})\n"
            "local a = make({0, 0, 0 / 0, 0, 1, 1, 0, 1})\n"
            "local r = RUDORegion.new(); r:clip(a, sq); print('clipped', r:countPolygons())\n"
            "local h = make({-3e38, -3e38, 3e38, -3e38, 3e38, 3e38, -3e38, 3e38})\n"
            "local o = RUDORegion.new(); o:boolean(h, sq, RUDORegion.BOOLEAN_OR); print('or', o:countPolygons())\n"
            "local n = RUDORegion.new(); n:boolean(h, sq, RUDORegion.BOOLEAN_NOT); print('not', n:countPolygons())\n"
            "local i = RUDORegion.new(); i:boolean(make({1 / 0, 0, 1, 0, 1, 1}), sq, 1)",
            {"clip: vertex 2 of polygon 1 (-nan, 0) refused: not finite", "clipped\t0",
             "Tesselation refused: a contour has a coordinate that is not finite or beyond +-2^62", "or\t0", "not\t0"}},
        HostileCase{
            "CollisionMoveInfinite",
            "local world = RUDOCollisionWorld.new()\n"
            "local function quad(x0, y0, x1, y1)\n"
            "  local d = RUDOCollisionDeck.new(); d:reserveShapes(1); d:setQuad(1, x0, y0, x1, y0, x1, y1, x0, y1)\n"
            "  local p = RUDOCollisionProp.new(); p:setDeck(d); p:setPartition(world); p:forceUpdate(); return p\n"
            "end\n"
            "local floor = quad(-10, -1, 10, 0)\n"
            "local m = quad(0, 0, 1, 1)\n"
            "m:collisionMove(1 / 0, 0, 0, 0, 8); m:collisionMove(0, 0 / 0, 0, 0, 8); m:forceUpdate()\n"
            "print('at', m:getLoc())",
            {"collisionMove: x inf refused: a finite number", "collisionMove: y -nan refused", "at\t0\t0"}},
        HostileCase{"FourierRateAndBands",
                    "local f = RUDOFourier.new(); f:init(16)\n"
                    "local i = RUDOMemStream.new(); for k = 1, 16 do i:writeFloat(k) end\n"
                    "f:setOutputType(RUDOFourier.OUTPUT_OCTAVES, 0, 0)\n"
                    "f:setOutputType(RUDOFourier.OUTPUT_AVERAGE, 2 ^ 40, 44100)\n"
                    "f:setOutputType(RUDOFourier.OUTPUT_AVERAGE, 3e7, 44100)\n"
                    "local o = RUDOMemStream.new(); i:seek(0)\n"
                    "f:transform(i, RUDOFourier.SAMPLE_FLOAT, false, o, RUDOFourier.SAMPLE_FLOAT)\n"
                    "f:getBinForFrequency(0 / 0); f:getFastSize(0 / 0)\n"
                    "print('bands', f:countBands(), o:getLength())",
                    {"setOutputType: rate 0 refused: an integer from 1 to 2147483647 expected",
                     "setOutputType: bands 1099511627776 refused", "getBinForFrequency: frequency -nan refused",
                     "bands\t9\t36"}},
        // A size no transform can have asked for gigabytes at the next
        // transform (its configuration and buffers).
        HostileCase{
            "FourierSizeBounded",
            "local F = RUDOFourier; local f = F.new(); f:init(16)\n"
            "local i = RUDOMemStream.new(); for k = 1, 16 do i:writeFloat(k) end\n"
            "f:init(2 ^ 31); f:init(-1); f:init(2 ^ 32 + 16); f:init(0.5)\n"
            "local o = RUDOMemStream.new(); i:seek(0); f:transform(i, F.SAMPLE_FLOAT, false, o, F.SAMPLE_FLOAT)\n"
            "print('transformed', o:getLength() > 0)",
            {"init: size 2147483648 refused: an integer from 0 to 16777216 expected", "init: size -1 refused",
             "init: size 4294967312 refused", "init: size 0.5 refused", "transformed\ttrue"}},
        // Setting one entry far past the others grew the array to it
        // (2^31 sprites, 2^32 uniform buffer slots).
        HostileCase{
            "DeckEntriesAndUniformBlocksFarOff",
            "local d = RUDOSpriteDeck2D.new(); d:setSprite(2 ^ 31 - 1, 1, 1); d:setSpriteList(2 ^ 32 - 1, 1, 1)\n"
            "local m = RUDOMaskedSpriteDeck2D.new(); m:setSprite(2 ^ 32 - 1, 1, 1, 1)\n"
            "local s = RUDOShader.new(); s:setUniformBuffer(-2 ^ 31); s:setUniformBuffer(2 ^ 31)\n"
            "d:setSprite(3, 1, 1); m:setSprite(3, 1, 1, 1); s:setUniformBuffer(2); print('near ok')",
            {"RUDOSpriteDeck2D.setSprite: index 2.14748e+09 is out of range (the first is 1, the last 4194304)",
             "RUDOSpriteDeck2D.setSpriteList: index 4.29497e+09 is out of range",
             "RUDOMaskedSpriteDeck2D.setSprite: index 4.29497e+09 is out of range",
             "setUniformBuffer: block -2147483648 refused: an integer from 0 to 65536 expected",
             "setUniformBuffer: block 2147483648 refused", "near ok"}},
        HostileCase{"SimplexNoiseRange",
                    "local n = RUDOSimplexNoise.new(); n:seed(7)\n"
                    "n:noise2(1, 1e300); n:noise3(-3e9, 0, 0); n:noise4(0, 0, 0, 0 / 0)\n"
                    "print('near', type(n:noise2(2 ^ 28, -2 ^ 28)))",
                    {"noise2: y 1.0000000000000001e+300 refused: a number from -268435456 to 268435456 expected",
                     "noise3: x -3000000000 refused", "noise4: w -nan refused", "near\tnumber"}},
        HostileCase{"SimWindowAndStepSmoothing",
                    "RUDOSim.openWindow('w', 2147483647, 1); RUDOSim.openWindow('w', 1, 2 ^ 31 - 1)\n"
                    "RUDOSim.setStepSmoothing(-1); RUDOSim.setStepSmoothing(2 ^ 32 - 1); RUDOSim.setStepSmoothing(4)\n"
                    "print('sim ok')",
                    {"openWindow: width 2147483647 refused: an integer from 0 to 16384 expected",
                     "openWindow: height 2147483647 refused",
                     "setStepSmoothing: size -1 refused: an integer from 0 to 3600 expected",
                     "setStepSmoothing: size 4294967295 refused", "sim ok"}},
        HostileCase{"SimTextInputRectFarOff",
                    "RUDOSim.setTextInputRect(-2 ^ 31, 0, 10, 10); RUDOSim.setTextInputRect(0, 0, 10, 2 ^ 31 - 1)\n"
                    "RUDOSim.setTextInputRect(0, 0, 10, 10); print('rect ok')",
                    {"setTextInputRect: left -2147483648 refused: an integer from -1073741823 to 1073741823 expected",
                     "setTextInputRect: bottom 2147483647 refused", "rect ok"}},
        HostileCase{"ParticleSurgeIntoAFullPool",
                    "local sys = RUDOParticleSystem.new()\n"
                    "sys:reserveParticles(256, 8); sys:reserveSprites(256); sys:reserveStates(1)\n"
                    "local st = RUDOParticleState.new(); st:setTerm(2); sys:setState(1, st)\n"
                    "sys:start(); sys:surge(4294967295); print('surged')",
                    {"surged"}},
        HostileCase{"DistanceEmitterMovedFar",
                    "local sys = RUDOParticleSystem.new()\n"
                    "sys:reserveParticles(256, 8); sys:reserveSprites(256); sys:reserveStates(1)\n"
                    "local st = RUDOParticleState.new(); st:setTerm(2); sys:setState(1, st)\n"
                    "sys:start()\n"
                    "local e = RUDOParticleDistanceEmitter.new()\n"
                    "e:setSystem(sys); e:setDistance(0.001); e:setEmission(1)\n"
                    "e:setLoc(0, 0); e:forceUpdate(); e:setLoc(1e8, 0); e:forceUpdate(); print('moved')",
                    {"moved"}},
        HostileCase{
            "GfxBufferAndVertexArrayReserves",
            "local b = RUDOVertexBuffer.new()\n"
            "b:reserve(2 ^ 32 - 1); b:reserve(-1); b:reserveVBOs(2 ^ 31)\n"
            "b:serializeIn({mSize = 0 / 0, mTotalVBOs = 1}); b:serializeIn({mSize = 8, mTotalVBOs = -1})\n"
            "local s = RUDOMemStream.new(); s:write('abcd'); s:seek(0); b:copyFromStream(s, -1)\n"
            "local a = RUDOVertexArray.new(); a:reserveVAOs(2 ^ 32 - 1); a:reserveVertexBuffers(-1)\n"
            "local f = RUDOVertexFormat.new(); f:declareUV(-2 ^ 31); f:declareCoord(2 ^ 31)\n"
            "f:declareAttribute(0 / 0, RUDOVertexFormat.GL_FLOAT, 2); f:declareCoord(1)\n"
            "b:reserve(8); s:seek(0); b:copyFromStream(s); print('buffer ok', f:getVertexSize())",
            {"reserve: size 4294967295 refused: an integer from 0 to 268435456 expected", "reserve: size -1 refused",
             "reserveVBOs: count 2147483648 refused: an integer from 0 to 64 expected",
             "RUDOGfxBuffer: stored size -nan and ring 1 refused: at most 268435456 bytes and 64 buffers",
             "RUDOGfxBuffer: stored size 8 and ring -1 refused", "copyFromStream: size -1 refused",
             "reserveVAOs: count 4294967295 refused: an integer from 0 to 64 expected",
             "reserveVertexBuffers: count -1 refused: an integer from 0 to 32 expected",
             "declareUV: location -2147483648 refused: an integer from 0 to 65536 expected",
             "declareCoord: location 2147483648 refused", "declareAttribute: location -nan refused", "buffer ok\t12"}},
        HostileCase{
            "ImageSizesFormatsAndPixels",
            "local i = RUDOImage.new()\n"
            "i:init(2 ^ 32 - 1); i:init(-1, 4); i:init(4, 4, 99); i:init(32768, 32768); i:init(4, 4)\n"
            "i:setColor32(0 / 0, 1, 255); i:getColor32(1, 1 / 0); i:setRGBA(1 / 0, 0, 1, 1, 1, 1); i:setRGBA(1e300, 0, "
            "1, 0, 0, 1)\n"
            "i:setColor32(-4294967295, 0, 4278190335); i:setColor32(1, 1, -1)\n"
            "i:convert(99); i:convert(8, 7); i:resize(2 ^ 32 - 1)\n"
            "i:fillCircle(2, 2, 2 ^ 31); i:fillCircle(0 / 0, 0, 1); i:fillEllipse(1, 1, 2 ^ 31 - 1, 1)\n"
            "i:fillCircle(1e6 + 3, 3, 1e6, 1, 1, 1, 1)\n"
            "i:setColor32(2, 1, 4278190335)\n"
            "print('pixels', i:getColor32(1, 0), i:getColor32(2, 1), i:getColor32(3, 3), i:getSize())",
            {"init: width 4294967295 refused: an integer from 0 to 32768 expected", "init: width -1 refused",
             "init: colour format 99 refused: an integer from 0 to 8 expected",
             "init: 32768 x 32768 pixels refused: at most 1073741824 bytes of pixels",
             "setColor32: x -nan refused: a finite number", "getColor32: y inf refused", "setRGBA: x inf refused",
             "setColor32: colour -1 refused", "convert: colour format 99 refused",
             "convert: pixel format 7 refused: an integer from 0 to 2 expected", "resize: width 4294967295 refused",
             "fillCircle: circle (2, 2) radius 2.14748e+09 refused: centre and radius within 1048576 expected",
             "fillCircle: x -nan refused",
             "fillEllipse: a 2147483647 refused: an integer from -1048576 to 1048576 expected",
             "pixels\t0\t4278190335\t4294967295\t4\t4"}},
        HostileCase{"CameraFitterModes",
                    "local f = RUDOCameraFitter2D.new()\n"
                    "f:setFitMode(0 / 0); f:setFitMode(-1); f:clearFitMode(1e30); f:setFitMode(2 ^ 32)\n"
                    "f:clearFitMode(4); f:setFitMode(16); print('mode', f:getFitMode())",
                    {"setFitMode: mode -nan refused: an integer from 0 to 255 expected", "setFitMode: mode -1 refused",
                     "clearFitMode: mode 1e+30 refused", "setFitMode: mode 4294967296 refused", "mode\t19"}},
        HostileCase{"StreamOpenAndDiscard",
                    "local m = RUDOMemStream.new()\n"
                    "print('open', m:open(2 ^ 29), m:open(16, -1), m:open(0 / 0))\n"
                    "m:write('abcdef'); m:seek(0); m:discardFront(0 / 0); m:discardBack(-1); m:discardFront(2)\n"
                    "print('left', m:getString())\n"
                    "local b = RUDOByteStream.new(); b:open(2 ^ 31); b:open(-1); b:open(4); print('bytes ok')",
                    {"open: reserve 536870912 refused: an integer from 0 to 268435456 expected",
                     "open: chunk size -1 refused", "open: reserve -nan refused", "open\tnil\tnil\n",
                     "discardFront: size -nan refused", "discardBack: size -1 refused", "left\tcdef",
                     "open: size 2147483648 refused: an integer from 0 to 268435456 expected", "open: size -1 refused",
                     "bytes ok"}},
        HostileCase{
            "DataBufferOptions",
            "local D = RUDODataBuffer\n"
            "print('deflate', D.deflate('hello', 0 / 0), D.deflate('hello', 9, 1e30))\n"
            "print('inflate', D.inflate('x', -2 ^ 31))\n"
            "print('header', D.toCppHeader('ab', 'name', -1), D.toCppHeader('ab', 'name', 0 / 0))\n"
            "local d = D.new(); d:setString('abc'); d:deflate(-2); d:inflate(48)\n"
            "print('round', D.inflate(D.deflate('hello hello')), d:getString(), #D.toCppHeader('ab', 'name', 1) > 0)",
            {"deflate: level -nan refused: an integer from -1 to 9 expected",
             "deflate: window bits 1e+30 refused: an integer from -15 to 31 expected",
             "inflate: window bits -2147483648 refused: an integer from -15 to 47 expected",
             "toCppHeader: columns -1 refused", "toCppHeader: columns -nan refused", "deflate: level -2 refused",
             "inflate: window bits 48 refused", "deflate\tnil\n", "\ninflate\n", "header\tnil\n",
             "round\thello hello\tabc\ttrue"}},
        HostileCase{"HelperModesAndLevels",
                    "local H = KESPHelper\n"
                    "print('modes', H.interpolate(0, 10, 0.5, 0 / 0), H.interpolate(0, 10, 0.5, 2 ^ 32))\n"
                    "H.log(-1, 'never'); H.log(1e30, 'never'); H.log(1, 'HELPER', 'still logs')\n"
                    "print('linear', H.interpolate(0, 10, 0.5, 7), H.interpolate(0, 10, 0.5, 7, 1))",
                    {"interpolate: mode -nan refused: an integer from 0 to 32 expected",
                     "interpolate: mode 4294967296 refused", "log: level -1 refused: an integer from 0 to 6 expected",
                     "log: level 1e+30 refused", "[HELPER]\tstill logs", "modes\tnil\n", "linear\t5\t5"}},
        HostileCase{"AtlasRegionsWithoutAPageSize",
                    "local a = RUDOSpineAtlas.new(); local t = RUDOTexture.new()\n"
                    "print('region', a:addRegion('a', t, 8, 8, 8, 8, 0, 0, 0, 0),\n"
                    "      a:addRegion('b', t, 0 / 0, 8, 8, 8, 0, 0, 0, 0, -1, false, 16, 16),\n"
                    "      a:addRegion('c', t, 8, 8, 8, 8, 0, 0, 1e30, 0, -1, false, 16, 16),\n"
                    "      a:addRegion('d', t, 8, 8, 8, 8, 0, 0, 4, 4, -1, false, 16, 0),\n"
                    "      a:addRegion('e', t, 8, 8, 8, 8, 0, 0, 4, 4, -1, false, 16, 16))",
                    {"addRegion: region 'a' refused: numbers within 16777216 and a page of some size expected",
                     "addRegion: width -nan refused", "addRegion: region 'c' refused", "addRegion: region 'd' refused",
                     "region\tnil\tnil\tnil\tnil\ttrue"}},
        HostileCase{
            "TrailAndPolyPathCounts",
            "local t = RUDOTrailDeck.new(); t:init(2 ^ 32 - 1, 1, 1); t:init(4096, 1, 4096); t:init(10, 0 / 0, 2)\n"
            "local p = KESPPolyPath.new()\n"
            "p:initCircle(0, 0, 1, 2 ^ 32 - 1); p:initEllipse(0, 0, 1, 1, -1); p:initRect(0, 0, 1, 1, 2 ^ 30)\n"
            "p:reserve(2 ^ 24 + 1); p:initCircle(0, 0, 1, 6); print('verts', p:getVertCount())",
            {"init: points 4294967295 refused: an integer from 0 to 4194304 expected",
             "init: 4096 points of 4096 subdivisions refused: at most 4194304 spans", "init: lifetime -nan refused",
             "initCircle: steps 4294967295 refused: an integer from 0 to 16777216 expected",
             "initEllipse: steps -1 refused",
             "initRect: steps 1073741824 refused: an integer from 0 to 4194304 expected",
             "reserve: count 16777217 refused", "verts\t6"}},
        HostileCase{"ReserveRowsOfCurvesScenesRegionsAndBatches",
                    "RUDOAnimCurve.new():reserveKeys(2 ^ 32 - 1)\n"
                    "RUDOPath.new():reserve(-1)\n"
                    "RUDOScriptNode.new():reserveAttrs(2 ^ 31)\n"
                    "KESPCatmullRomPathDeck.new():reserve(2 ^ 32 - 1)\n"
                    "RUDOMetaTileDeck2D.new():reserveMetaTiles(1e30)\n"
                    "RUDOPartition.new():reserveLevels(0 / 0); RUDOPartition.new():reserveLevels(4097)\n"
                    "RUDOCollisionWorld.new():reserveLevels(0.5)\n"
                    "RUDOCollisionDeck.new():reserveShapes(2 ^ 32 - 1)\n"
                    "RUDORegion.new():reservePolygons(2 ^ 31)\n"
                    "local r = RUDORegion.new(); r:reservePolygons(1); r:reserveVertices(1, 2 ^ 32 - 1)\n"
                    "RUDOMaterialBatchSwitch.new():reserveSubBatches(2 ^ 32 - 1)\n"
                    "RUDOMaterialBatch.new():reserveMaterials(-1)\n"
                    "local s = RUDOShaderProgram.new(); s:reserveGlobals(2 ^ 32 - 1); s:reserveUniformBlocks(-1)\n"
                    "s:reserveTextures(0.5); s:reserveUniforms(2 ^ 31)\n"
                    "RUDOShaderUniformFormat.new():reserveUniforms(2 ^ 31)\n"
                    "local l = RUDOLightFormat.new(); l:reserveUniform(2 ^ 32 - 1); l:reserveTextures(-1)\n"
                    "r:reserveVertices(1, 3); print('reserves ok')",
                    {"reserveKeys: count 4294967295 refused: an integer from 0 to 1048576 expected",
                     "reserve: count -1 refused: an integer from 0 to 4194304 expected",
                     "reserveAttrs: count 2147483648 refused: an integer from 0 to 1048576 expected",
                     "reserve: count 4294967295 refused: an integer from 0 to 1048576 expected",
                     "reserveMetaTiles: count 1e+30 refused: an integer from 0 to 4194304 expected",
                     "reserveLevels: count -nan refused: an integer from 0 to 4096 expected",
                     "reserveLevels: count 4097 refused",
                     "reserveLevels: count 0.5 refused",
                     "reserveShapes: count 4294967295 refused: an integer from 0 to 4194304 expected",
                     "reservePolygons: count 2147483648 refused: an integer from 0 to 1048576 expected",
                     "reserveVertices: count 4294967295 refused: an integer from 0 to 16777216 expected",
                     "reserveSubBatches: count 4294967295 refused: an integer from 0 to 65536 expected",
                     "reserveMaterials: count -1 refused: an integer from 0 to 65536 expected",
                     "reserveGlobals: count 4294967295 refused: an integer from 0 to 65536 expected",
                     "reserveUniformBlocks: count -1 refused",
                     "reserveTextures: count 0.5 refused",
                     "reserveUniforms: count 2147483648 refused: an integer from 0 to 65536 expected",
                     "reserveUniform: count 4294967295 refused: an integer from 0 to 65536 expected",
                     "reserveTextures: count -1 refused",
                     "reserves ok"}},
        HostileCase{"FlatEllipsesAndStoredIndexSizes",
                    "local i = RUDOImage.new(); i:init(4, 4)\n"
                    "i:fillEllipse(1, 1, 0, 1, 1, 1, 1, 1); i:fillEllipse(2, 3, 2, 0, 1, 1, 1, 1); i:fillEllipse()\n"
                    "print('flat', i:getColor32(1, 0), i:getColor32(1, 2), i:getColor32(3, 3), i:getColor32(2, 2))\n"
                    "local b = RUDOIndexBuffer.new()\n"
                    "b:serializeIn({mSize = 12, mIndexSize = 0 / 0}); local n = b:countElements()\n"
                    "b:serializeIn({mSize = 12, mIndexSize = -2 ^ 31}); local m = b:countElements()\n"
                    "b:serializeIn({mSize = 12, mIndexSize = 2}); print('elements', n, m, b:countElements())",
                    {"flat\t4294967295\t4294967295\t4294967295\t0", "elements\t1\t1\t2"}},
        HostileCase{
            "SwitchMaskAndShaderIds",
            "RUDORenderMgr.setMaterialBatchSwitchMask(-1); RUDORenderMgr.setMaterialBatchSwitchMask(0 / 0)\n"
            "RUDORenderMgr.setMaterialBatchSwitchMask(2 ^ 53); RUDORenderMgr.setMaterialBatchSwitchMask(5)\n"
            "print('ids', select('#', RUDOShaderMgr.getProgram(0 / 0)), select('#', RUDOShaderMgr.getShader(0 / 0)),\n"
            "  RUDOShaderMgr.getProgram(8) ~= nil)",
            {"setMaterialBatchSwitchMask: mask -1 refused: an integer from 0 to 4294967295 expected",
             "setMaterialBatchSwitchMask: mask 9007199254740992 refused", "ids\t0\t0\ttrue"}},
        HostileCase{"PartitionLevelCells",
                    "local p = RUDOPartition.new(); p:reserveLevels(1)\n"
                    "p:setLevel(1, 1, 16384, 16384); p:setLevel(1, 1, 2 ^ 32 + 4, 4); p:setLevel(1, 1, 4, -1)\n"
                    "p:setLevel(1, 1, 0.5, 4); p:setLevel(1, 8, 2048, 2048); print('level ok')",
                    {"setLevel: 16384 x 16384 cells refused: at most 4194304 cells",
                     "setLevel: width 4294967300 refused: an integer from 0 to 4194304 expected",
                     "setLevel: height -1 refused", "setLevel: width 0.5 refused", "level ok"}},
        // Without a device (the driver's), the longest side is the host's largest.
        HostileCase{
            "RenderTargetSizes",
            "local t = RUDOFrameBufferTexture.new()\n"
            "t:init(0, 4); t:init(4.5, 4); t:init(-1, 4); t:init(2 ^ 31, 4); t:init(4, 1 / 0); t:init(16385, 1)\n"
            "t:initWithSharedDepthBuffer(2 ^ 32 + 4, 4, 0, RUDOFrameBufferTexture.new())\n"
            "local r = RUDORenderBuffer.new(); r:initColorBuffer(0, 1); r:resize(1, 2 ^ 32)\n"
            "r:initDepthBuffer(-2 ^ 31, 1)\n"
            "local c = RUDOColorBufferTexture.new(); c:init(1, 0.25); c:resize(1e30, 1)\n"
            "t:init(4, 4); r:initColorBuffer(4, 4); c:init(4, 4); print('targets ok')",
            {"init: width 0 refused: an integer from 1 to 16384 expected", "init: width 4.5 refused",
             "init: width -1 refused", "init: width 2147483648 refused", "init: height inf refused",
             "init: width 16385 refused", "initWithSharedDepthBuffer: width 4294967300 refused",
             "initColorBuffer: width 0 refused", "resize: height 4294967296 refused",
             "initDepthBuffer: width -2147483648 refused", "init: height 0.25 refused", "resize: width 1e+30 refused",
             "targets ok"}},
        // Counts that wrapped modulo 2^32 on the way in (2^32 + 3 read as 3).
        HostileCase{
            "PathCountsDoNotWrap",
            "local f = RUDOPathFinder.new(); f:reserveTerrainWeights(2 ^ 32 + 2); f:reserveTerrainWeights(0.5)\n"
            "local d = RUDOPathTerrainDeck.new(); d:reserve(2 ^ 32 + 1, 1); d:reserve(4, 2 ^ 32 + 1)\n"
            "local g = RUDOVecPathGraph.new(); g:reserveNodes(2 ^ 32 + 3); local n = g:getNodeCount()\n"
            "g:reserveNodes(-1); g:reserveNodes(3)\n"
            "local w = PWInfluenceMapWalker.new(); w:reserve(2 ^ 32 + 2); w:reserve(2)\n"
            "print('path counts', n, g:getNodeCount())",
            {"reserveTerrainWeights: count 4294967298 refused: an integer from 0 to 1048576 expected",
             "reserveTerrainWeights: count 0.5 refused",
             "reserve: size 4294967297 refused: an integer from 0 to 16777216 expected",
             "reserve: vector size 4294967297 refused",
             "reserveNodes: count 4294967299 refused: an integer from 0 to 8192 expected",
             "reserveNodes: count -1 refused", "reserve: count 4294967298 refused: an integer from 0 to 1024 expected",
             "path counts\t0\t3"}},
        HostileCase{
            "ImageRectsFarOff",
            "local i = RUDOImage.new(); i:init(4, 4)\n"
            "i:copyRect(i, -2 ^ 31, 1, 1, 1, 1, 1); i:copyRect(i, 0, 0, 2, 2, 2, 2, 2 ^ 31)\n"
            "i:fillRect(0, 0, 1 / 0, 4, 1, 1, 1, 1); i:bleedRect(0 / 0, 0, 4, 4); i:generateSDF(0, 0, 2 ^ 40, 4)\n"
            "i:fillRect(0, 0, 2, 2, 1, 1, 1, 1); i:copyRect(i, 0, 0, 1, 1, 3.5, 3)\n"
            "i:resizeCanvas(-2 ^ 31, 0, 4, 4); i:resizeCanvas(2 ^ 31, 4); i:copyBits(i, 0, 0, -2 ^ 31, 0, 1, 1)\n"
            "print('canvas', i:resizeCanvas(2, 3):getSize())\n"
            "print('pixels', i:getColor32(0, 0), i:getColor32(3, 3), i:getColor32(2, 2))",
            {"copyRect: x0 -2147483648 refused: a number from -1048576 to 1048576 expected",
             "copyRect: dx1 2147483648 refused", "fillRect: x1 inf refused: a finite number",
             "bleedRect: x0 -nan refused", "generateSDF: x1 1099511627776 refused",
             "resizeCanvas: x0 -2147483648 refused", "resizeCanvas: width 2147483648 refused",
             "copyBits: dx -2147483648 refused", "canvas\t2\t3", "pixels\t4294967295\t4294967295\t0"}},
        HostileCase{"SubdivideRectFarOff",
                    "local function count(...)\n"
                    "  local cells, c, r = RUDOImageTexture.subdivideRect(...); return #cells .. ' ' .. c .. ' ' .. r\n"
                    "end\n"
                    "print('far', count(1, 1, 1 / 0, 1, 1 / 0, 1), count(1, 1, 1e30, 1, 1e30, 1),\n"
                    "      count(1, 1, 2 ^ 53, 1, 2 ^ 53, 1), count(1, 1, 1 / 0, 1, 1e300, 1),\n"
                    "      count(1, 1, 0 / 0, 1, 1, 1e30))\n"
                    "print('near', count(10, 10, 5, 5, 25, 15))",
                    {"far\t0 0 0\t0 0 0\t0 0 0\t0 0 0\t0 0 0", "near\t6 3 2"}},
        HostileCase{"StreamCollapseHugeChunk",
                    "local m = RUDOMemStream.new(); m:write('abcdefgh'); m:seek(0)\n"
                    "local o = RUDOMemStream.new(); local n = o:collapse(m, 2, 1, -1); o:seek(0)\n"
                    "print('collapsed', n, o:read(n))\n"
                    "m:seek(0); print('in place', m:collapse(1, 2, -1, -1, true))",
                    {"collapsed\t7\tabdefgh", "in place\t2"}},
        HostileCase{
            "FrameGrabCornerFarOff",
            "local f, image = RUDOMRTFrameBuffer.new(), RUDOImage.new()\n"
            "f:grabCurrentFrameRect(image, 2 ^ 31 - 1, 1, 1, 1); f:grabCurrentFrameRect(image, 1, -2 ^ 31, 1, 1)\n"
            "f:grabCurrentFrameRect(image, -2 ^ 30 + 1, 2 ^ 30 - 1, 2, 3); print('grab ok')",
            {"grabCurrentFrameRect: x 2147483647 refused: an integer from -1073741823 to 1073741823 expected",
             "grabCurrentFrameRect: y -2147483648 refused", "grab ok"}},
        HostileCase{"PathGridSightFromFarOff",
                    "local g = PWPathGrid.new(); g:init(4, 4, 1, 1)\n"
                    "print('seen', g:isSeeable(-2 ^ 31, -2 ^ 31, 1, 1), g:isSeeable(2 ^ 31 - 1, -2 ^ 31, 1, 1),\n"
                    "      g:isSeeable(1, 1, 2 ^ 31 - 1, 2 ^ 31 - 1), g:isSeeable(2, 3, 2, 3))",
                    {"seen\tfalse\tfalse\tfalse\ttrue"}},
        // A display size past the int range (or not finite) met a
        // float-to-int conversion at the interface's next update.
        HostileCase{"DebugInterfaceSizeFarOff",
                    "local ui = RUDOImGui.new(); ui:init()\n"
                    "for _, s in ipairs({{1 / 0, 480}, {640, 0 / 0}, {1e300, 480}, {640, 1e30}, {3e9, 3e9}}) do\n"
                    "  ui:setSize(s[1], s[2]); ui:update(); ui:forceUpdate()\n"
                    "end\n"
                    "ui:setSize(640, 480); ui:update(); ui:forceUpdate(); print('sized ok')",
                    {"setSize: width inf refused: a finite number", "setSize: height -nan refused",
                     "setSize: width 1.0000000000000001e+300 refused", "sized ok"}},
        HostileCase{"LibraryExceptionNamesTheMethod",
                    "print('raised', pcall(RUDOTestEmitter.new().failInside, RUDOTestEmitter.new()))",
                    {"raised\tfalse\tfailInside: the engine could not complete the call (std::bad_alloc)"}}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });
