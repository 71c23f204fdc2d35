// "draw" puts a render table into the frame at once, outside the render
// manager's frame: a rectangle drawn by a function of the table is read
// back from the window at the pixels the projection puts it on.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "../../rudo-render/tests/RenderGLTest.h"
#include "kesp-game/KESPHelper.h"
#include "rudo-render/RUDODraw.h"
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int kSize = 32;

class HelperDrawTest : public RenderGLTest {
protected:
    void SetUp() override {
        OpenRenderGL("helper draw", kSize, kSize);
        if (IsSkipped() || HasFatalFailure()) return;
        RUDORegisterLuaClasses<KESPHelper, RUDODraw, RUDORenderMgr>();
    }
    std::array<uint8_t, 4> Pixel(int x, int y) {
        std::array<uint8_t, 4> rgba{};
        glFinish();
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }
};

TEST_F(HelperDrawTest, DrawsARenderTableAtOnce) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Pixels from the bottom left, y up: a white rectangle over x 8..24,
    // y 4..12 on a blue clear.
    ASSERT_EQ(Run(R"(
        drawn = 0
        KESPHelper.draw({function()
            drawn = drawn + 1
            RUDODraw.setViewRect()
            RUDODraw.setClearColor(0, 0, 1, 1)
            RUDODraw.clear()
            RUDODraw.setMatrix(RUDODraw.VIEW_MATRIX, 1, 0, 0, 0, 1, 0)
            RUDODraw.setMatrix(RUDODraw.PROJ_MATRIX, 1 / 16, 0, -1, 0, 1 / 16, -1)
            RUDODraw.setMatrix(RUDODraw.WORLD_MATRIX, 1, 0, 0, 0, 1, 0)
            RUDODraw.bind()
            RUDODraw.setPenColor(1, 1, 1, 1)
            RUDODraw.fillRect(8, 4, 24, 12)
        end}))"),
              0);
    EXPECT_EQ(Number("return drawn"), 1);
    const std::array<uint8_t, 4> white{255, 255, 255, 255}, blue{0, 0, 255, 255};
    EXPECT_EQ(Pixel(16, 8), white);
    EXPECT_EQ(Pixel(9, 5), white);
    EXPECT_EQ(Pixel(23, 11), white);
    EXPECT_EQ(Pixel(7, 8), blue);
    EXPECT_EQ(Pixel(16, 13), blue);
    EXPECT_EQ(Pixel(2, 30), blue);
}

}  // namespace
