// The host program under an X server: the start script opens the window,
// frames are presented in it (a screenshot of the screen shows the clear
// colour, black, inside the window), and resizing the window from outside reaches
// the script's EVENT_RESIZE listener.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "testing/JBTestDisplay.h"
#include "testing/JBTestSupport.h"

namespace {

std::string Shell(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

bool HaveTool(const char* path) { return access(path, X_OK) == 0; }

// Polls `done` every 50 ms for up to `seconds`: a loaded machine may take a
// while to present a frame or to deliver an event (the callers' limits are
// minutes, which only a hang reaches).
template <class F>
bool WaitFor(F done, double seconds) {
    for (int i = 0; i < int(seconds * 20); ++i) {
        if (done()) return true;
        usleep(50 * 1000);
    }
    return done();
}

const char kScript[] = R"(
RUDOGfxMgr.setListener(RUDOGfxMgr.EVENT_RESIZE, function(width, height)
    print(string.format("resized to %d x %d", width, height))
end)
RUDOSim.openWindow("rudo host window test", 320, 240)
print("graphics: " .. tostring(RUDOEnvironment.GraphicsAPI))
print("modes: " .. tostring(RUDOEnvironment.currentDisplayMode))
)";

TEST(HostWindow, PresentsClearedFramesAndReportsResizes) {
    std::string why;
    if (!jbtest::EnsureDisplay(&why)) GTEST_SKIP() << why;
    if (!HaveTool("/usr/bin/import") || !HaveTool("/usr/bin/convert") || !HaveTool("/usr/bin/xdotool"))
        GTEST_SKIP() << "imagemagick and xdotool are needed (scripts/deps.sh)";
    jbtest::TempDir dir;
    ASSERT_EQ(mkdir(dir.file("content").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("content/game").c_str(), 0755), 0);
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("content/game/main.lua"), kScript));
    ASSERT_EQ(std::system(("cp " RUDO_SYSTEM_PACKAGE " " + dir.file("content/game/_system.g")).c_str()), 0);

    // The default backend: Direct3D 10 (over the layer on OpenGL).
    std::string log = dir.file("host.log");
    std::string start =
        "cd " + dir.path() + " && { " + RUDO_HOST_PROGRAM + " > " + log + " 2>&1 < /dev/null & echo $!; }";
    std::string pid = Shell(start);
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
    ASSERT_FALSE(pid.empty());
    std::string window;
    for (int i = 0; i < 6000 && window.empty(); ++i) {  // up to five minutes
        usleep(50 * 1000);
        window = Shell("/usr/bin/xdotool search --name 'rudo host window test' 2>/dev/null | head -1");
    }
    ASSERT_FALSE(window.empty()) << "no window appeared:\n" << Shell("cat " + log);
    while (!window.empty() && (window.back() == '\n' || window.back() == ' ')) window.pop_back();
    // Frames presented: the screenshot shows the clear colour.
    std::string shot = dir.file("shot.png"), pixels;
    WaitFor(
        [&] {
            if (std::system(("/usr/bin/import -window " + window + " " + shot + " 2>/dev/null").c_str()) != 0)
                return false;
            pixels = Shell("/usr/bin/convert " + shot + " -format '%w %h %[pixel:p{10,10}] %[pixel:p{300,220}]' info:");
            return pixels == "320 240 gray(0) gray(0)";
        },
        300);
    EXPECT_EQ(pixels, "320 240 gray(0) gray(0)") << Shell("cat " + log);

    ASSERT_EQ(std::system(("/usr/bin/xdotool windowsize " + window + " 400 300").c_str()), 0);
    WaitFor([&] { return Shell("cat " + log).find("resized to 400 x 300\n") != std::string::npos; }, 300);
    // SIGTERM is a quit request: the loop ends and the host says goodbye.
    Shell("kill -TERM " + pid + "; for i in $(seq 3000); do kill -0 " + pid + " 2>/dev/null || break; sleep 0.1; done");
    std::string out = Shell("cat " + log);
    EXPECT_NE(out.find("graphics backend: DX10\n"), std::string::npos) << out;
    EXPECT_NE(out.find("graphics: D3D10\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("fallback to GL3 backend"), std::string::npos) << out;
    EXPECT_EQ(out.find("Failed to create D3D device"), std::string::npos) << out;
    EXPECT_NE(out.find("resized to 320 x 240\n"), std::string::npos) << out;
    EXPECT_NE(out.find("resized to 400 x 300\n"), std::string::npos) << out;
    EXPECT_NE(out.find("bye!!\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("NO Window created"), std::string::npos) << out;
}

// A wire deck under the default shader, drawn by a prop coloured yellow,
// on each backend: the frame grabbed from the window holds the ribbon
// (pen 6 pixels wide along three chords of about 72 pixels) and every lit
// pixel is the prop's colour, (1, 1, 0), with nothing of the ribbon's
// shading colours.
TEST(HostWindow, AWireDeckDrawsInItsPropsColourOnBothBackends) {
    std::string why;
    if (!jbtest::EnsureDisplay(&why)) GTEST_SKIP() << why;
    const char* script = R"(
local W, H = 160, 120
RUDOSim.openWindow("wire deck", W, H)
local vp = RUDOViewport.new() vp:setSize(W, H) vp:setScale(W, H)
local layer = RUDOPartitionViewLayer.new() layer:setViewport(vp) layer:setClearColor(0, 0, 0, 1)
local pts = {{-60, -30}, {-20, 30}, {20, -30}, {60, 30}}
local wire = DQWireDeck.new() wire:reserve(#pts) wire:setPenWidth(6)
for i, p in ipairs(pts) do wire:setVert(i, p[1], p[2], 0) end
local prop = RUDOGraphicsProp.new() prop:setDeck(wire) prop:setColor(1, 1, 0, 1)
prop:setPartition(layer:getLayerPartition())
RUDORenderMgr.setRender({layer})
local n = 0
RUDOSim.setListener(RUDOSim.EVENT_STEP, function()
  n = n + 1
  if n == 10 then
    local g = RUDOImage.new()
    RUDOGfxMgr.getFrameBuffer():grabNextFrame(g, true, function(i)
      i = i or g
      local prop, other = 0, 0
      for y = 0, H - 1 do for x = 0, W - 1 do
        local r, gg, b = i:getRGBA(x, y)
        if r > 0.1 or gg > 0.1 or b > 0.1 then
          if r > 0.9 and gg > 0.9 and b < 0.1 then prop = prop + 1 else other = other + 1 end
        end
      end end
      print(("WIRE prop %d other %d"):format(prop, other))
      RUDOSim.stop()
    end)
  end
  if n > 300 then RUDOSim.stop() end
end)
)";
    for (const char* backend : {"", " --gfx gl"}) {
        SCOPED_TRACE(*backend ? backend : "default backend");
        jbtest::TempDir dir;
        ASSERT_EQ(mkdir(dir.file("content").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(dir.file("content/game").c_str(), 0755), 0);
        ASSERT_TRUE(jbtest::WriteFileText(dir.file("content/game/main.lua"), script));
        ASSERT_EQ(std::system(("cp " RUDO_SYSTEM_PACKAGE " " + dir.file("content/game/_system.g")).c_str()), 0);
        const std::string out = Shell("cd " + dir.path() + " && timeout --verbose 600 " + RUDO_HOST_PROGRAM + backend + " 2>&1");
        int prop = -1, other = -1;
        const size_t at = out.find("WIRE prop ");
        ASSERT_NE(at, std::string::npos) << out;
        ASSERT_EQ(std::sscanf(out.c_str() + at, "WIRE prop %d other %d", &prop, &other), 2) << out;
        // Antialiasing is off: no blend of the ribbon with the black clear.
        EXPECT_EQ(other, 0) << out;
        EXPECT_GE(prop, 3 * 72 * 6 / 2) << out;
        EXPECT_LE(prop, 3 * 90 * 6 * 2) << out;
    }
}

TEST(HostWindow, WithoutAWindowTheHostQuits) {
    std::string why;
    if (!jbtest::EnsureDisplay(&why)) GTEST_SKIP() << why;
    jbtest::TempDir dir;
    ASSERT_EQ(mkdir(dir.file("content").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("content/game").c_str(), 0755), 0);
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("content/game/main.lua"), "print('no window')\n"));
    ASSERT_EQ(std::system(("cp " RUDO_SYSTEM_PACKAGE " " + dir.file("content/game/_system.g")).c_str()), 0);
    std::string out = Shell("cd " + dir.path() + " && " + RUDO_HOST_PROGRAM + " --gfx gl 2>&1");
    EXPECT_NE(out.find("graphics backend: GL\n"), std::string::npos) << out;
    EXPECT_NE(out.find("NO Window created, quit\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("OpenGL version"), std::string::npos) << out;
}

}  // namespace
