// The asynchronous image load through the script face: from a file and
// from a data buffer the callback runs at the drain with the filled image;
// a missing file calls back with an empty image.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "rudo-data/RUDODataBuffer.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-image/RUDOImageModule.h"
#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-task/RUDOTaskQueue.h"

namespace {

class ImageLoadTaskTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDOMainThreadTaskSubscriber::Affirm();
        RUDOImageInitContext();
        RUDORegisterLuaClasses<RUDODataBuffer, RUDOTaskQueue>();
        // A 3 x 2 RGBA PNG written by the engine itself.
        RUDOImage image;
        image.Init(3, 2, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR);
        image.SetColor(2, 1, 0x80FF0102u);
        png = dir.file("a.png");
        std::string code =
            "local i = RUDOImage.new() i:init(3, 2) i:setColor32(2, 1, 0x80FF0102) assert(i:write('" + png + "'))";
        ASSERT_EQ(Run(code.c_str()), 0);
        ASSERT_EQ(Run("calls = {} q = RUDOTaskQueue.new()\n"
                      "function onDone(img) calls[#calls + 1] = {img = img, w = img:getSize(), c = img:getColor32(2, "
                      "1)} end"),
                  0);
    }
    bool DrainUntil(int calls) {
        for (int i = 0; i < 2500; ++i) {
            RUDOMainThreadTaskSubscriber::Drain();
            Eval("return #calls");
            int n = int(lua_tonumber(L, -1));
            lua_pop(L, 1);
            if (n >= calls) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    std::string Text(const char* code) {
        Eval(code);
        std::string v = lua_tostring(L, -1) ? lua_tostring(L, -1) : "nil";
        lua_pop(L, 1);
        return v;
    }
    std::string png;
};

TEST_F(ImageLoadTaskTest, FileBufferAndMissingFile) {
    std::string code = "target = RUDOImage.new() target:loadAsync('" + png +
                       "', q, onDone)\n"
                       "buf = RUDODataBuffer.new() buf:load('" +
                       png +
                       "')\n"
                       "target2 = RUDOImage.new() target2:loadAsync(buf, q, onDone)\n"
                       "target3 = RUDOImage.new() target3:init(4, 4) target3:loadAsync('" +
                       dir.file("missing.png") + "', q, onDone)\n";
    ASSERT_EQ(Run(code.c_str()), 0);
    // Nothing is delivered before the drain.
    EXPECT_EQ(Text("return tostring(#calls)"), "0");
    ASSERT_TRUE(DrainUntil(3));
    // Queue order: file, buffer, missing file.
    EXPECT_EQ(Text("return tostring(calls[1].img == target)"), "true");
    EXPECT_EQ(Text("return tostring(calls[1].w)"), "3");
    EXPECT_EQ(Text("return string.format('%x', calls[1].c)"), "80ff0102");
    EXPECT_EQ(Text("return tostring(calls[2].img == target2)"), "true");
    EXPECT_EQ(Text("return string.format('%x', calls[2].c)"), "80ff0102");
    EXPECT_EQ(Text("return tostring(calls[3].img == target3)"), "true");
    EXPECT_EQ(Text("return tostring(calls[3].w)"), "0");
    EXPECT_EQ(Text("return tostring(#target3:getData())"), "0");
    // Without a queue nothing happens.
    ASSERT_EQ(Run("RUDOImage.new():loadAsync('x.png', nil, onDone)"), 0);
}

}  // namespace
