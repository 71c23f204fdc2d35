// The debug interface misused the ways a game can, through the host program
// on both backends, a window under an X display: a library function called
// from a step listener, calls on another prop from inside a callback, a font
// file that is not a font, thousands of items left open. The game runs on
// to its end (exit 0) and says what it saw; the log says what was refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "testing/JBTestDisplay.h"
#include "testing/JBTestSupport.h"

namespace {

// One game that does each misuse in turn, the frame callback's in frames 2
// to 5, the step listener's in step 10; it ends after step 20.
const char kUiMisuseGame[] = R"(
RUDOSim.openWindow('debug interface misuse', 320, 240)
UI = RUDOImGui.new() UI:init() UI:setSize(320, 240)
OTHER = RUDOImGui.new() OTHER:init() OTHER:setSize(320, 240)
RUDORenderMgr.setRender({UI})
local f = io.open('text.ttf', 'w') f:write('plain text, not a font') f:close()
print('setFont: ' .. tostring(pcall(function() UI:setFont('text.ttf', 16) end)))
local frames, after, keep = 0, 0, nil
local calls = {
  [2] = function() local o = RUDOImGui.new() o:init() keep = o end,
  [3] = function() OTHER:themeDark() end,
  [4] = function() OTHER:setStyleColor(1, 1, 0, 0, 1) end,
}
UI:setCallback(function(u)
  frames = frames + 1
  u.Begin('w')
  if calls[frames] then calls[frames]() end
  u.Text('after the call')
  after = after + 1
  if frames == 5 then
    print('PopFont: ' .. tostring(select(2, pcall(u.PopFont))))
    print('PushStyleVar: ' .. tostring(select(2, pcall(u.PushStyleVar, 99999, 1))))
    for i = 1, 10000 do u.PushID('id' .. i) end
  end
  u.End()
end)
UI:start()
local n = 0
RUDOSim.setListener(RUDOSim.EVENT_STEP, function()
  n = n + 1
  if n == 10 then print('outside: ' .. tostring(select(2, pcall(UI.Text, 'x')))) end
  if n == 20 then print(('steps: %d, frames: %d, widgets after the calls: %d'):format(n, frames, after)) RUDOSim.stop() end
end)
)";

class HostDebugUi : public testing::TestWithParam<const char*> {};

TEST_P(HostDebugUi, MisuseIsRefusedAndTheGameRunsToItsEnd) {
    std::string why;
    if (!jbtest::EnsureDisplay(&why)) GTEST_SKIP() << why;
    jbtest::TempDir dir;
    ASSERT_EQ(mkdir(dir.file("content").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("content/game").c_str(), 0755), 0);
    ASSERT_TRUE(jbtest::WriteFileBytes(dir.file("content/game/_system.g"), jbtest::ReadFileBytes(RUDO_SYSTEM_PACKAGE)));
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("content/game/main.lua"), kUiMisuseGame));
    std::string out;
    const int code = jbtest::RunCommand(
        "cd " + jbtest::ShellQuote(dir.path()) + " && " + RUDO_HOST_PROGRAM + " " + GetParam() + " 2>&1 < /dev/null",
        &out);
    const std::string shown = out.size() > 6000 ? out.substr(0, 3000) + "\n...\n" + out.substr(out.size() - 3000) : out;
    EXPECT_EQ(code, 0) << shown;
    for (const char* expected : {
             "setFont: true\n",
             "RUDOImGui:setFont: text.ttf refused: ",
             "PopFont: PopFont: no open font to close\n",
             "PushStyleVar: PushStyleVar: unknown style variable 99999\n",
             "End: closing the 10000 identifier entries left open inside it\n",
             "outside: Text: called outside the debug interface callback\n",
             "steps: 20, frames: 19, widgets after the calls: 19\n",
         })
        EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << shown;
    // One line for the ten thousand identifiers, one for the font.
    for (const char* once : {"identifier", "text.ttf refused"}) {
        size_t n = 0;
        for (size_t at = out.find(once); at != std::string::npos; at = out.find(once, at + 1)) ++n;
        EXPECT_EQ(n, 1u) << once;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, HostDebugUi, testing::Values("", "--gfx gl"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param[0] ? "GL" : "DX10");
                         });

}  // namespace
