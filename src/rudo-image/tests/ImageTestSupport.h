// Shared by the image tests: a context with the engine's image formats, the
// fixture folder made by make_fixtures.py, and byte helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "jb-core/JBContext.h"
#include "jb-stream/JBByteStream.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-image/RUDOImageFormat.h"
#include "testing/JBTestSupport.h"

namespace imagetest {

// One line of manifest.txt, its fields in this order. bpp counts bytes per pixel, as Rows takes
// it; kind names a colour format such as RGB_888, or is INDEX or PALETTE, which the decoder
// comparison skips.
struct Fixture {
    std::string name;
    uint32_t width = 0, height = 0, bpp = 0;
    std::string kind;
};

// Generates the fixtures once per test program.
inline const std::string& FixtureDir() {
    static std::string dir;
    static bool tried = false;
    // Without numpy or Pillow dir stays empty. It also stays empty when the script fails, and
    // tried then prevents a second run.
    if (!tried && jbtest::PythonHas("numpy PIL")) {
        tried = true;
        // Static, so the folder outlives this call and the path kept in dir stays usable.
        static jbtest::TempDir holder;
        std::string out;
        std::string path = holder.file("fx");
        if (jbtest::RunPython(jbtest::SourceRoot() + "/src/rudo-image/tests/make_fixtures.py", {path}, &out) == 0)
            dir = path;
        else ADD_FAILURE() << "make_fixtures.py failed: " << out;
    }
    return dir;
}

inline std::map<std::string, Fixture> Manifest() {
    std::map<std::string, Fixture> m;
    std::ifstream in(FixtureDir() + "/manifest.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        Fixture f;
        s >> f.name >> f.width >> f.height >> f.bpp >> f.kind;
        // A blank line leaves the name empty and is dropped; a repeated name keeps its last line.
        if (!f.name.empty()) m[f.name] = f;
    }
    return m;
}

inline std::vector<uint8_t> Bytes(const std::string& name) { return jbtest::ReadFileBytes(FixtureDir() + "/" + name); }

// The image's rows without padding, width x bytes per pixel each.
inline std::vector<uint8_t> Rows(const RUDOImage& image, uint32_t width, uint32_t height, uint32_t bpp) {
    std::vector<uint8_t> out;
    for (uint32_t y = 0; y < height; ++y) {
        const auto* row = static_cast<const uint8_t*>(image.GetRowAddr(y));
        // Copies only the asked width, so a padded image can be compared with its source: 100
        // pixels of 3 bytes take 300 bytes from each row of a 128-wide image.
        out.insert(out.end(), row, row + size_t(width) * bpp);
    }
    return out;
}

inline bool LoadBytes(RUDOImage& image, const std::vector<uint8_t>& bytes, uint32_t transform = 0) {
    JBByteStream stream(bytes.data(), bytes.size(), bytes.size());
    return image.Load(stream, transform);
}

class ImageContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        jb_vfs_init();
        context = JBContextMgr::Create();
        JBContextMgr::SetCurrent(context);
        RUDOImageFormatPngInstall();
        RUDOImageFormatJpgInstall();
        RUDOImageFormatWebPInstall();
        RUDOImageFormatHmgInstall();
    }
    void TearDown() override {
        // Cleared first, so the current context never points at a deleted one.
        JBContextMgr::SetCurrent(nullptr);
        JBContextMgr::Delete(context);
    }
    JBContext* context = nullptr;
    jbtest::TempDir dir;
};

// GTEST_SKIP returns from the function it stands in, so use this directly in the test body; inside
// a helper the test would carry on.
#define IMAGETEST_REQUIRE_FIXTURES()                                               \
    do {                                                                           \
        if (imagetest::FixtureDir().empty()) GTEST_SKIP() << "no Pillow or numpy"; \
    } while (0)

}  // namespace imagetest
