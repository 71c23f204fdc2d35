// A game maker's mistakes as the host meets them: each game below (its
// main.lua written by the test, run by the host with the real system
// package) makes one mistake a newcomer makes, and the log must say what
// is wrong, once, naming the class, the call and what to call instead.
//
// Sections: running a game; set-up a game forgot; argument reports; the
// start script's failure; errors that repeat every step; label markup;
// sound reports; banks made from a folder of sounds.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cctype>
#include <string>
#include <vector>

#include "testing/JBTestDisplay.h"
#include "testing/JBTestSupport.h"

// Named: the test programs are built in unity batches, beside helpers of
// the same names.
namespace host_mistakes {

// ---------------------------------------------------------------------------
// Running a game

std::string ReadText(const std::string& path) {
    // Building the string from the two iterators keeps zero bytes, which a C string conversion
    // would cut the text at.
    std::vector<uint8_t> bytes = jbtest::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Counts matches that do not overlap, since the search resumes after the whole match: "aa" is
// found twice in "aaaa". The part must hold at least one character, as the step to the next search
// is its length. The tests rely on the exact number: "said once" is a count of 1, not merely a
// match.
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// What one run leaves behind. The code stays -1 until the command has run, a value no test
// expects, and the two streams are kept apart because a failed start script is looked for in err
// while the reports are looked for in out. The game's folder is kept for tests whose expected
// message holds a full path.
struct Played {
    int code = -1;
    std::string out, err;
    std::string game;  // the game's folder
};

// content/game of dir with the real system package and this main.lua.
std::string MakeGame(const jbtest::TempDir& dir, const std::string& mainLua) {
    // mkdir makes one level at a time, so content comes before content/game. Both must be new, as
    // mkdir fails on a folder that exists: each game needs a temporary folder of its own. The
    // checks are EXPECT and not ASSERT because gtest's ASSERT macros return without a value, which
    // a function returning a string cannot do.
    const std::string game = dir.file("content/game");
    EXPECT_EQ(mkdir(dir.file("content").c_str(), 0755), 0);
    EXPECT_EQ(mkdir(game.c_str(), 0755), 0);
    EXPECT_TRUE(jbtest::WriteFileBytes(game + "/_system.g", jbtest::ReadFileBytes(RUDO_SYSTEM_PACKAGE)));
    EXPECT_TRUE(jbtest::WriteFileText(game + "/main.lua", mainLua));
    return game;
}

// The host run in dir to its end, stdout and stderr apart. `window`: on
// the X display (else SDL's dummy video driver: no window, no steps). The
// timeout only guards against a hang: each game stops itself.
Played Play(const jbtest::TempDir& dir, const std::string& mainLua, bool window, const std::string& args = "") {
    Played p;
    p.game = MakeGame(dir, mainLua);
    // The dummy audio driver lets the games run on a machine with no sound device. The LSAN option
    // stops the leak checker from listing the suppressions it used, which would otherwise land
    // among the output the tests read.
    std::string env = "SDL_AUDIODRIVER=dummy LSAN_OPTIONS=print_suppressions=0";
    if (!window) env += " SDL_VIDEODRIVER=dummy";
    // No game path is passed, so the cd is what leads the host to content/game, and it also puts
    // host.out and host.err into the temporary folder. The args go in unquoted on purpose: "--gfx
    // gl" has to reach the host as two words. If the time runs out, timeout exits with 124, which
    // differs from the codes the tests expect.
    const std::string cmd = "cd " + jbtest::ShellQuote(dir.path()) + " && env " + env + " timeout --verbose 600 " +
                            RUDO_HOST_PROGRAM + " " + args + " > host.out 2> host.err < /dev/null";
    // The command has to finish before the two files are read, or the texts would be cut short.
    p.code = jbtest::RunCommand(cmd);
    p.out = ReadText(dir.file("host.out"));
    p.err = ReadText(dir.file("host.err"));
    return p;
}

// A window with one layer drawn, and a step listener that calls the game's
// global `step(n)` (when it defines one) and stops the game after `steps`.
std::string WindowGame(const std::string& body, int steps = 90) {
    // The body comes last and in the same chunk, so it can use `viewport` and `layer`, and its
    // setAsync call still runs before main.lua returns. The listener looks up the global `step` at
    // each call, which is why a body may define it after the listener was set. The stopping step
    // returns before calling it: with 90 steps, step(n) sees 1 to 89. The printed "game: stopped"
    // shows that the game reached its own end.
    return "RUDOSim.openWindow('mistake', 160, 120)\n"
           "local viewport = RUDOViewport.new()\n"
           "viewport:setSize(160, 120)\n"
           "viewport:setScale(160, 120)\n"
           "layer = RUDOPartitionViewLayer.new()\n"
           "layer:setViewport(viewport)\n"
           "RUDORenderMgr.setRender({layer})\n"
           "local steps = 0\n"
           "RUDOSim.setListener(RUDOSim.EVENT_STEP, function()\n"
           "    steps = steps + 1\n"
           "    if steps == " +
           std::to_string(steps) +
           " then print('game: stopped') RUDOSim.stop() return end\n"
           "    if step then step(steps) end\n"
           "end)\n" +
           body;
}

// One way to run the same game. `args` is appended to the host's command line, while `async` is
// Lua source text pasted into main.lua, so it must read as a Lua boolean.
struct Loop {
    const char* name;
    const char* args;
    const char* async;  // what main.lua gives setAsync
};
// The names also become the test suffixes once everything but letters and digits is dropped, so
// they must still differ after that: "dx10, one thread" turns into "dx10onethread".
const Loop kLoops[] = {{"dx10, one thread", "", "false"},
                       {"gl, one thread", "--gfx gl", "false"},
                       {"dx10, two threads", "", "true"},
                       {"gl, two threads", "--gfx gl", "true"}};

// This is a macro because GTEST_SKIP returns from the function it stands in: inside a helper it
// would leave only the helper and the test would run on. The do-while makes it a single statement
// that takes a semicolon.
#define REQUIRE_DISPLAY()                                        \
    do {                                                         \
        std::string why_;                                        \
        if (!jbtest::EnsureDisplay(&why_)) GTEST_SKIP() << why_; \
    } while (0)

// ---------------------------------------------------------------------------
// Set-up a game forgot: one line once, at the call or frame that meets it

// One program per loop and backend: each plays every case, and the four
// run side by side.
class HostMistakesInLoop : public testing::TestWithParam<Loop> {};

// Plays every case under the loop and backend of the parameter, each as a separate run of the
// host, and checks the log for the one line that case should or should not bring.
TEST_P(HostMistakesInLoop, MissingSetUpIsSaidOnceNamingTheCallThatProvidesIt) {
    REQUIRE_DISPLAY();
    const Loop& loop = GetParam();
    // A case sets either `line`, which must appear exactly once, or `absent`, which must not
    // appear at all; the other is null and its check is skipped. The started world is the
    // counterpart of the one never started: it shows that the report stays away when the set-up is
    // right. Expected lines that end in a newline also pin down the end of the message.
    struct Case {
        const char* what;
        const char* body;
        const char* line;  // said exactly once; null: no line of `absent`
        const char* absent;
    } cases[] = {
        {"a world never started",
         "local world = RUDOBox2DWorld.new()\n"
         "world:addBody(RUDOBox2DBody.DYNAMIC, 0, 20)\n"
         "world:addBody(RUDOBox2DBody.STATIC, 0, -50)\n",
         "RUDOBox2DWorld: 2 bodies, but the world was never started, so nothing moves: call world:start()\n", nullptr},
        {"a world started",
         "local world = RUDOBox2DWorld.new()\nworld:addBody(RUDOBox2DBody.DYNAMIC, 0, 20)\n"
         "world:start()\n",
         nullptr, "RUDOBox2DWorld:"},
        {"a path finder without a graph",
         "local finder = RUDOPathFinder.new()\nfinder:init(1, 2)\nfunction step(n) finder:findPath() end\n",
         "RUDOPathFinder: findPath without a graph finds no path: call finder:setGraph(graph or grid) first\n",
         nullptr},
        {"a debug interface never set up", "local ui = RUDOImGui.new()\nui:start()\n",
         "RUDOImGui: started, but the interface was never set up, so it shows nothing: call ui:init() before "
         "anything else\n",
         nullptr},
        {"a particle system without sprites",
         "local state = RUDOParticleState.new()\nstate:setTerm(1000)\n"
         "local system = RUDOParticleSystem.new()\nsystem:reserveParticles(8, 0)\nsystem:reserveStates(1)\n"
         "system:setState(1, state)\nsystem:setPartition(layer:getLayerPartition())\nsystem:start()\n"
         "for i = 1, 4 do system:pushParticle(i, 0, 0, 0, 1) end\n",
         "RUDOParticleSystem: started with live particles, but no sprites are reserved, so none is drawn: call "
         "system:reserveSprites(count) first\n",
         nullptr},
        {"the loop switched after the first frame",
         "local before = RUDORenderMgr.isAsync()\n"
         "function step(n)\n"
         "    if n == 3 or n == 4 then RUDORenderMgr.setAsync(not before) end\n"
         "    if n == 5 then print('game: async kept ' .. tostring(RUDORenderMgr.isAsync() == before)) end\n"
         "end\n",
         " loop was chosen when main.lua returned and stays: call RUDORenderMgr.setAsync(", nullptr},
        {"the loop switch given a string", "RUDORenderMgr.setAsync('yes')\n",
         "Param type mismatch at position 1: expected a 'boolean' but got a 'string' (RUDORenderMgr.setAsync, "
         "argument 1, which wants a boolean)\n",
         nullptr},
        // An argument report of the debug interface's calls (made every
        // frame, printed once and then counted).
        {"a debug interface call given nil",
         "local ui = RUDOImGui.new()\nui:init()\nui:setSize(160, 120)\n"
         "ui:setCallback(function(u) u.Begin('x') u.SliderFloat('Volume', nil, 0, 1) u.End() end)\nui:start()\n",
         "bad argument #2 to 'SliderFloat' (number expected, got nil) (RUDOImGui.SliderFloat, argument 2, which wants "
         "a number)\n",
         nullptr},
        {"the render table cleared", "RUDORenderMgr.setRender(nil)\nRUDORenderMgr.setRender(nil)\n",
         "RUDORenderMgr.setRender(nil) clears what each frame draws: the window shows nothing until setRender is "
         "given what to draw, such as a table of layers ({layer})\n",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + loop.name);
        jbtest::TempDir dir;
        // The loop is chosen ahead of the case's own code, so a case that reads isAsync() or calls
        // setAsync again does so after the parameter's choice was made.
        const std::string body = std::string("RUDORenderMgr.setAsync(") + loop.async + ")\n" + c.body;
        Played p = Play(dir, WindowGame(body), true, loop.args);
        EXPECT_EQ(p.code, 0) << p.out << p.err;
        // An exit code of 0 alone would also fit a game that ended early; this line proves the
        // step listener ran through to its last step.
        EXPECT_NE(p.out.find("game: stopped\n"), std::string::npos) << p.out;
        // Once means once however often the mistake is made: the path finder case calls findPath
        // in each of steps 1 to 89, and the render table is cleared twice in a row, yet one line
        // is expected from each.
        if (c.line) EXPECT_EQ(Count(p.out, c.line), 1u) << p.out;
        if (c.absent) EXPECT_EQ(Count(p.out, c.absent), 0u) << p.out;
        // Only the case with "switched" in its title prints this line, at step 5, after trying to
        // flip the loop at steps 3 and 4. It shows that the refused calls left isAsync() as it
        // was, beyond merely being reported.
        if (std::string(c.what).find("switched") != std::string::npos)
            EXPECT_NE(p.out.find("game: async kept true\n"), std::string::npos) << p.out;
    }
}

INSTANTIATE_TEST_SUITE_P(LoopsAndBackends, HostMistakesInLoop, testing::ValuesIn(kLoops),
                         [](const testing::TestParamInfo<Loop>& info) {
                             // gtest accepts only letters, digits and underscores in a parameter
                             // name, so the commas and spaces of the loop's name are dropped.
                             std::string name;
                             // The cast matters because isalnum is undefined for a negative char
                             // other than EOF.
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

// ---------------------------------------------------------------------------
// Argument reports: the class and method, the argument as the reference
// counts it, what it wants

TEST(HostMistakes, ArgumentReportsNameTheMethodTheArgumentAndWhatItWants) {
    // The two numbers in a report count differently. "Position" includes the object that a colon
    // call passes first, "argument" does not: in world:addBody('dynamic', 0, 0) the string is
    // position 2 but argument 1. Called with a dot, world.addBody(0, 0, 0) puts a number at
    // position 1, where the object belongs, so the report suggests the colon form.
    struct Case {
        const char* call;
        const char* line;
    } cases[] = {
        {"world:addBody('dynamic', 0, 0)",
         "Param type mismatch at position 2: expected a 'number' but got a 'string' (RUDOBox2DWorld:addBody, "
         "argument 1, which wants a number)\n"},
        {"world.addBody(0, 0, 0)",
         "Param type mismatch at position 1: expected a 'userdata' but got a 'number' (RUDOBox2DWorld:addBody, the "
         "object itself, which wants a userdata: call it as object:addBody(...))\n"},
        {"system:setState(1, RUDOParticleScript.new())",
         "Bad cast at position 3: unexpected 'RUDOParticleScript' (RUDOParticleSystem:setState, argument 2, which "
         "wants a RUDOParticleState)\n"},
        {"world.addBody(system, 0, 0, 0)",
         "Bad cast at position 1: unexpected 'RUDOParticleSystem' (RUDOBox2DWorld:addBody, the object itself, which "
         "wants a RUDOBox2DWorld: call it as object:addBody(...))\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        jbtest::TempDir dir;
        const std::string script = std::string(
                                       "local world = RUDOBox2DWorld.new()\n"
                                       "local system = RUDOParticleSystem.new()\n"
                                       "system:reserveStates(1)\n") +
                                   c.call + "\n";
        Played p = Play(dir, script, false);
        // The refused call is reported but does not end the script, so the host still exits with
        // 0.
        EXPECT_EQ(p.code, 0) << p.out << p.err;
        EXPECT_EQ(Count(p.out, c.line), 1u) << p.out;
        // The report's traceback names the script line.
        EXPECT_NE(p.out.find("main.lua:4"), std::string::npos) << p.out;
    }
}

// ---------------------------------------------------------------------------
// The start script's failure names the refused call before it

TEST(HostMistakes, AFailedStartScriptNamesTheLastRefusedCall) {
    jbtest::TempDir dir;
    Played p = Play(dir,
                    "local world = RUDOBox2DWorld.new()\n"
                    "local player = world:addBody('dynamic', 0, 0)\n"
                    "player:setLinearVelocity(1, 0)\n",
                    false);
    EXPECT_EQ(p.code, 1) << p.out << p.err;
    EXPECT_NE(p.err.find("error: the start script failed: main.lua:3: attempt to index local 'player' (a nil value)"),
              std::string::npos)
        << p.err;
    EXPECT_NE(p.err.find("the last refused call before it: addBody at main.lua:2: Param type mismatch at position 2: "
                         "expected a 'number' but got a 'string' (RUDOBox2DWorld:addBody, argument 1, which wants a "
                         "number)\n"),
              std::string::npos)
        << p.err;
}

// The counterpart of the test above: the same failure on a nil `player`, but with no refused call
// before it.
TEST(HostMistakes, AFailedStartScriptWithoutARefusalSaysOnlyItsError) {
    jbtest::TempDir dir;
    Played p = Play(dir, "local player\nplayer:setLinearVelocity(1, 0)\n", false);
    EXPECT_EQ(p.code, 1) << p.out << p.err;
    EXPECT_NE(p.err.find("error: the start script failed: main.lua:2: attempt to index local 'player'"),
              std::string::npos)
        << p.err;
    // Without a refusal the hint must be left out altogether, not printed with an empty or
    // unrelated call.
    EXPECT_EQ(p.err.find("refused"), std::string::npos) << p.err;
}

// ---------------------------------------------------------------------------
// An error in a per-step callback: printed once, then counted

TEST(HostMistakes, AnErrorEveryStepIsPrintedOnceThenCounted) {
    REQUIRE_DISPLAY();
    for (const Loop& loop : kLoops) {
        SCOPED_TRACE(loop.name);
        jbtest::TempDir dir;
        // 200 steps fail the same way, then the game goes on without error.
        const std::string body = std::string("RUDORenderMgr.setAsync(") + loop.async +
                                 ")\n"
                                 "local missing\n"
                                 "function step(n) if n <= 200 then return missing + n end end\n";
        // The game stops at step 230, so the steps from 201 to 229 run without the error and the
        // count can be settled while the game still goes on.
        Played p = Play(dir, WindowGame(body, 230), true, loop.args);
        EXPECT_EQ(p.code, 0) << p.out << p.err;
        const std::string error = "attempt to perform arithmetic on upvalue 'missing' (a nil value)";
        const std::string repeated = " ... repeated ";
        size_t full = 0, counted = 0, countLines = 0;
        // Walks the output line by line and sorts the lines holding the error: those without the
        // repeat mark are full reports, the others carry a count. A last line without a newline
        // ends at the end of the text.
        for (size_t at = 0; at < p.out.size();) {
            size_t end = p.out.find('\n', at);
            if (end == std::string::npos) end = p.out.size();
            const std::string line = p.out.substr(at, end - at);
            at = end + 1;
            if (line.find(error) == std::string::npos) continue;
            const size_t r = line.find(repeated);
            if (r == std::string::npos) {
                ++full;
                continue;
            }
            ++countLines;
            // strtoul starts just after the mark and stops at the first character that is no
            // digit, so the number is read without cutting out the " times" behind it.
            counted += std::strtoul(line.c_str() + r + repeated.size(), nullptr, 10);
            EXPECT_EQ(line.substr(line.size() - 6), " times") << line;
        }
        EXPECT_EQ(full, 1u) << p.out;
        // One full report and 199 counted repeats make up the 200 failing steps, so no failure is
        // lost or counted twice, however the counts are split over the lines.
        EXPECT_EQ(counted, 199u) << p.out;
        // About once a second of the 200 steps (60 a second), and the rest
        // when the run ends.
        EXPECT_GE(countLines, 3u) << p.out;
        // At 60 steps a second, 200 steps last about 3.3 seconds: some three timed counts and one
        // for the rest, with one line of leeway either way.
        EXPECT_LE(countLines, 5u) << p.out;
        EXPECT_EQ(Count(p.out, "stack traceback:"), 1u) << p.out;
    }
}

// ---------------------------------------------------------------------------
// Label markup the label cannot read: said once per text

TEST(HostMistakes, UnreadableMarkupIsSaidOncePerText) {
    REQUIRE_DISPLAY();
    for (const Loop& loop : kLoops) {
        SCOPED_TRACE(loop.name);
        jbtest::TempDir dir;
        // The first label holds two mistakes, an unknown style and an unreadable colour. The
        // second is the well-formed control, with an escaped <<, a valid colour and a lone <
        // before a space. At step 30 the first label gets a new text with the same unknown style,
        // which has to be reported anew because reports go by text.
        const std::string body = std::string("RUDORenderMgr.setAsync(") + loop.async +
                                 ")\n"
                                 "local font = RUDOFont.new()\n"
                                 "font:load('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf')\n"
                                 "local style = RUDOTextStyle.new()\n"
                                 "style:setFont(font)\n"
                                 "style:setSize(12)\n"
                                 "local function label(text, y)\n"
                                 "    local l = RUDOTextLabel.new()\n"
                                 "    l:setStyle(style)\n"
                                 "    l:setRect(-80, y - 10, 80, y + 10)\n"
                                 "    l:setPartition(layer:getLayerPartition())\n"
                                 "    l:setText(text)\n"
                                 "    return l\n"
                                 "end\n"
                                 "local score = label('Score <big>10</> <c:zz>red</>', 30)\n"
                                 "label('a << b, <c:f00>red</>, 3 < 4', -30)\n"
                                 "function step(n) if n == 30 then score:setText('Score <big>20</>') end end\n";
        Played p = Play(dir, WindowGame(body), true, loop.args);
        EXPECT_EQ(p.code, 0) << p.out << p.err;
        // Both texts of the score label name the unknown style, each once.
        EXPECT_EQ(Count(p.out,
                        "RUDOTextLabel: the text \"Score <big>10</> <c:zz>red</>\" selects the style <big>, "
                        "which this label has not got, so the default style shows instead: call "
                        "label:setStyle(\"big\", style) first (write << for a literal <)\n"),
                  1u)
            << p.out;
        // The prefix is enough here, as the quoted text tells this report from the one for the
        // label's first text. With the colour report these make the three lines that the last
        // check allows.
        EXPECT_EQ(Count(p.out, "RUDOTextLabel: the text \"Score <big>20</>\" selects the style <big>"), 1u) << p.out;
        EXPECT_EQ(Count(p.out,
                        "RUDOTextLabel: the text \"Score <big>10</> <c:zz>red</>\" has the colour tag <c:zz>, "
                        "which is no colour, so it is shown as written: write <c:f00> (3, 4, 6 or 8 hex "
                        "digits), or << for a literal <\n"),
                  1u)
            << p.out;
        // Well-formed markup is never reported.
        EXPECT_EQ(Count(p.out, "RUDOTextLabel:"), 3u) << p.out;
    }
}

// ---------------------------------------------------------------------------
// Sound reports: what was asked for, and the script line that asked

TEST(HostMistakes, SoundErrorsNameThePathOrEventAndTheScriptLine) {
    jbtest::TempDir dir;
    Played p = Play(dir,
                    "local studio = RUDOFMODStudioMgr.createSystem()\n"
                    "local bank = studio:loadBankFile('missing.bank', true)\n"
                    "local jump = studio:getEvent('event:/jump')\n"
                    "local bus = studio:getBus('bus:/music')\n"
                    "studio:setParameterByName('Danger', 1)\n",
                    false);
    // Sound errors are reports and not script failures: the script runs through all its calls and
    // the host exits with 0.
    EXPECT_EQ(p.code, 0) << p.out << p.err;
    // The script gave only 'missing.bank'; the report must show the full path that was tried,
    // inside the game's folder.
    EXPECT_EQ(Count(p.out, "FMOD Error: 18 - File not found. (bank file \"" + p.game +
                               "/missing.bank\", asked at main.lua:2)\n"),
              1u)
        << p.out;
    EXPECT_EQ(Count(p.out,
                    "FMOD Error: 74 - The requested event, parameter, bus or vca could not be found. (event "
                    "\"event:/jump\", asked at main.lua:3)\n"),
              1u)
        << p.out;
    EXPECT_EQ(Count(p.out, "(bus \"bus:/music\", asked at main.lua:4)\n"), 1u) << p.out;
    EXPECT_EQ(Count(p.out, "(parameter \"Danger\", asked at main.lua:5)\n"), 1u) << p.out;
}

// The run command plays a game from its own folder: the paths the game
// meets name that folder, not the command's scratch folder.
TEST(HostMistakes, TheRunCommandsPathsNameTheGameFolder) {
    // The folder holds nothing but main.lua, unlike one from MakeGame: here the run command is
    // told where the system package is through its environment.
    jbtest::TempDir dir;
    const std::string game = dir.file("mygame");
    ASSERT_EQ(mkdir(game.c_str(), 0755), 0);
    ASSERT_TRUE(jbtest::WriteFileText(game + "/main.lua",
                                      "local studio = RUDOFMODStudioMgr.createSystem()\n"
                                      "studio:loadBankFile('missing.bank', true)\n"));
    // Both display variables are removed and the dummy video driver set, so the run needs no
    // screen. Output and errors go into one file, so the checks below do not depend on which
    // stream a line was written to.
    const std::string cmd = "cd " + jbtest::ShellQuote(dir.path()) +
                            " && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy"
                            " LSAN_OPTIONS=print_suppressions=0 JB_RUN_HOST=" +
                            jbtest::ShellQuote(RUDO_HOST_PROGRAM) +
                            " JB_RUN_SYSTEM_PACKAGE=" + jbtest::ShellQuote(RUDO_SYSTEM_PACKAGE) + " timeout --verbose 600 " +
                            jbtest::ShellQuote(jbtest::SourceRoot() + "/scripts/run.sh") + " mygame > run.out 2>&1";
    EXPECT_EQ(jbtest::RunCommand(cmd), 0);
    const std::string out = ReadText(dir.file("run.out"));
    EXPECT_NE(out.find("starting in: " + game + "/\n"), std::string::npos) << out;
    EXPECT_NE(out.find("(bank file \"" + game + "/missing.bank\", asked at main.lua:2)\n"), std::string::npos) << out;
    // The two checks above would still pass if some other line named the scratch folder, so its
    // name is ruled out for the whole output.
    EXPECT_EQ(out.find("rudo-run."), std::string::npos) << out;
}

// ---------------------------------------------------------------------------
// Banks made from a folder of sounds, by the documented command

TEST(HostMistakes, AFolderOfSoundsBecomesABankWithAnEventPerFile) {
    jbtest::TempDir dir;
    // Play is not used because the bank has to be made between writing the game and running it.
    // The assert turns a bank that fails to load into a failed start script. An event prints true
    // only if it was found and is a one-shot; a missing one gives false without a call on nil.
    const std::string game = MakeGame(dir,
                                      "local studio = RUDOFMODStudioMgr.createSystem()\n"
                                      "local bank = assert(studio:loadBankFile('sounds.bank', true))\n"
                                      "print('bank: events ' .. bank:getEventCount())\n"
                                      "for _, path in ipairs({'event:/coin', 'event:/ui/click', 'event:/notes'}) do\n"
                                      "    local e = studio:getEvent(path)\n"
                                      "    print('bank: ' .. path .. ' ' .. tostring(e ~= nil and e:isOneshot()))\n"
                                      "end\n");
    // Two WAV files (Python's wave module), one in a subfolder, and a file
    // that is no sound.
    const std::string code =
        "import os, sys, wave\n"
        "root = sys.argv[1]\n"
        "os.makedirs(os.path.join(root, 'ui'))\n"
        "for name in ('coin.wav', 'ui/click.wav'):\n"
        "    with wave.open(os.path.join(root, name), 'wb') as w:\n"
        "        w.setnchannels(1); w.setsampwidth(2); w.setframerate(22050)\n"
        "        w.writeframes(b'\\x00\\x10' * 2205)\n"
        "open(os.path.join(root, 'notes.txt'), 'w').write('not a sound')\n";
    // The script makes the sounds folder itself, together with its ui subfolder. Each WAV holds
    // 2205 frames of 16-bit mono at 22050 a second, a tenth of a second of sound.
    ASSERT_EQ(jbtest::RunPythonCode(code, {game + "/sounds"}), 0);
    const std::string command = "JB_STUDIOBANK=" + jbtest::ShellQuote(RUDO_STUDIOBANK_PROGRAM) + " " +
                                jbtest::ShellQuote(jbtest::SourceRoot() + "/scripts/make-bank.sh");
    std::string said;
    // This must succeed before anything else is tried, as the game below loads the bank it writes;
    // the captured text explains a failure.
    ASSERT_EQ(jbtest::RunCommand(command + " " + jbtest::ShellQuote(game + "/sounds") + " " +
                                     jbtest::ShellQuote(game + "/sounds.bank") + " 2>&1",
                                 &said),
              0)
        << said;
    const std::string cmd = "cd " + jbtest::ShellQuote(dir.path()) +
                            " && env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy LSAN_OPTIONS=print_suppressions=0"
                            " timeout --verbose 600 " +
                            std::string(RUDO_HOST_PROGRAM) + " > host.out 2> host.err < /dev/null";
    EXPECT_EQ(jbtest::RunCommand(cmd), 0);
    const std::string out = ReadText(dir.file("host.out"));
    // Two events from three files: notes.txt is passed over without failing the command. An
    // event's path is the file's path below the folder without its ending, so ui/click.wav becomes
    // event:/ui/click.
    EXPECT_NE(out.find("bank: events 2\n"), std::string::npos) << out;
    EXPECT_NE(out.find("bank: event:/coin true\n"), std::string::npos) << out;
    EXPECT_NE(out.find("bank: event:/ui/click true\n"), std::string::npos) << out;
    EXPECT_NE(out.find("bank: event:/notes false\n"), std::string::npos) << out;
    // What the command refuses, with its exit code.
    ASSERT_EQ(mkdir((game + "/empty").c_str(), 0755), 0);
    // The folder called empty does hold a file, so the refusal is about finding no sound in it and
    // not about finding nothing at all.
    ASSERT_TRUE(jbtest::WriteFileText(game + "/empty/readme.txt", "no sounds here"));
    const std::string bank = " " + jbtest::ShellQuote(dir.file("x.bank"));
    // `args` is shell text, quoted already where needed. In the last case the quoted folder is
    // followed directly by plain notes.txt, which the shell joins into one word, giving a file
    // where a folder is wanted. Wrong usage exits with 2, an input that cannot be used with 1.
    struct Refusal {
        std::string args;
        int code;
        const char* says;
    } refusals[] = {
        {"", 2, "usage: scripts/make-bank.sh"},
        {jbtest::ShellQuote(game + "/sounds/none") + bank, 1, "sounds/none"},
        {jbtest::ShellQuote(game + "/empty") + bank, 1, "no .wav or .ogg file in the folder"},
        {jbtest::ShellQuote(game + "/sounds/") + "notes.txt" + bank, 1, "notes.txt"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.args);
        std::string text;
        EXPECT_EQ(jbtest::RunCommand(command + " " + r.args + " 2>&1", &text), r.code) << text;
        EXPECT_NE(text.find(r.says), std::string::npos) << text;
    }
    struct stat st;
    // Looked at once after all the refusals, three of which named this file as their output: none
    // may leave a bank behind.
    EXPECT_NE(stat(dir.file("x.bank").c_str(), &st), 0) << "a refused bank was written";
}

}  // namespace host_mistakes
