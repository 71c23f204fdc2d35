// Textures and render targets against a recording interface: what they
// upload (compared with Pillow's decode of the same files), the memory
// report, reloads and error states, region updates, frame-buffer
// creation, shared depth, render buffers and the multiple-render-target
// rebuild rules, and the script faces' argument rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GfxStateTestSupport.h"
#include "jb-stream/JBByteStream.h"
#include "jb-vfs/JBFileSys.h"
#include "rudo-data/RUDODataBuffer.h"
#include "rudo-data/RUDOStreams.h"
#include "rudo-gfx/textures/RUDOColorBufferTexture.h"
#include "rudo-gfx/textures/RUDOFrameBufferTexture.h"
#include "rudo-gfx/textures/RUDOImageTexture.h"
#include "rudo-gfx/materials/RUDOMaterialBatch.h"
#include "rudo-gfx/textures/RUDOMRTFrameBuffer.h"
#include "rudo-gfx/textures/RUDORenderBuffer.h"
#include "rudo-gfx/textures/RUDOTexture.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-image/RUDOImageFormat.h"
#include "rudo-lua/serial/RUDODeserializer.h"
#include "rudo-lua/serial/RUDOSerializer.h"
#include "testing/JBTestSupport.h"

using namespace gfxtest;

namespace {

// The fixture files, made once per program by make_texture_fixtures.py.
const std::string& TexFixtureDir() {
    // Both statics live as long as the program, so the script runs once and later calls return the
    // stored path. An empty string means there are no fixtures. When numpy or Pillow is missing,
    // `tried` stays false and the check is made again on the next call.
    static std::string dir;
    static bool tried = false;
    if (!tried && jbtest::PythonHas("numpy PIL")) {
        tried = true;
        // The holder is static because the files are read by every later test; a local one would
        // go out of scope with this call while `dir` still pointed into it.
        static jbtest::TempDir holder;
        std::string out, path = holder.file("tex");
        // `dir` is set only when the script exits with 0. After a failure it stays empty while
        // `tried` is already true, so the failure is reported once and SetUp skips from then on.
        if (jbtest::RunPython(jbtest::SourceRoot() + "/src/rudo-gfx/tests/make_texture_fixtures.py", {path}, &out) == 0)
            dir = path;
        else ADD_FAILURE() << "make_texture_fixtures.py failed: " << out;
    }
    return dir;
}

// Reads whole files into memory. The ".rgba" and ".grey" fixtures are bare pixel rows without a
// header, so a byte offset follows directly from x, y and the row width.
std::vector<uint8_t> TexFixture(const std::string& name) { return jbtest::ReadFileBytes(TexFixtureDir() + "/" + name); }

// RGBA rows to RGB rows.
std::vector<uint8_t> TexDropAlpha(const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> rgb;
    // Writing the bound as `i + 3 < size` avoids an unsigned underflow on empty input and drops an
    // incomplete last pixel. With 8 bytes the loop runs for i = 0 and 4 and yields 6 bytes.
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        rgb.insert(rgb.end(), rgba.begin() + long(i), rgba.begin() + long(i) + 3);
    return rgb;
}

// The bytes of a recorded data argument ("D3" in a line).
std::vector<uint8_t> TexData(Recorder& recorder, const std::string& line) {
    // The search runs from the end, so the last data argument of the line is taken; for "... D3"
    // the number parsed is 3. A line without one gives an empty vector, which then fails the
    // caller's size or content check.
    const size_t at = line.rfind(" D");
    if (at == std::string::npos) return {};
    const int id = std::stoi(line.substr(at + 2));
    // The number is an index into the data list of a fresh decode of the recorder. The tests pass
    // lines that Take() has already handed out, so the numbering has to stay valid after a Take().
    Decoded d = Decode(recorder);
    JBSharedConstBuffer* b = d.data[size_t(id)];
    const uint8_t* p = static_cast<const uint8_t*>(b->GetConstBuffer());
    return std::vector<uint8_t>(p, p + b->GetSize());
}

// Matches by prefix and keeps the recorded order, so the size of the result is a call count. A
// longer prefix narrows it to one object, as in "FramebufferTexture2D " plus the frame buffer's
// name.
std::vector<std::string> TexMatching(const Lines& lines, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
    return out;
}

// Common ground of the tests below: scripts can create the texture classes, the PNG format is
// installed, the manager has seen its context, and the recorder is drained. A test can therefore
// count calls from zero.
class TextureTest : public GfxStateTest {
protected:
    void SetUp() override {
        GfxStateTest::SetUp();
        // GTEST_SKIP returns from SetUp and gtest then leaves out the test body, so no test runs
        // with an empty fixture directory.
        if (TexFixtureDir().empty()) GTEST_SKIP() << "no Pillow and numpy for the fixtures";
        RUDOImageFormatPngInstall();
        RUDORegisterLuaClasses<RUDOTexture, RUDOImage, RUDOImageTexture, RUDOFrameBuffer, RUDOFrameBufferTexture,
                               RUDORenderBuffer, RUDOColorBufferTexture, RUDOMRTFrameBuffer>();
        // Context detection is wrapped in a capture to keep its log output out of the test run.
        BeginCapture();
        mgr->OnContextDetected();
        EndCapture();
        // Throws away what context detection recorded; otherwise those calls would be counted with
        // the test's own.
        Take();
    }
    std::string Path(const char* name) { return TexFixtureDir() + "/" + name; }
    // The path goes to the script as a global and not as part of the script text, so separators or
    // quotes in it need no escaping. Lua copies the string, so the local may die on return.
    void SetPath(const char* global, const char* file) {
        const std::string p = Path(file);
        lua_pushstring(L, p.c_str());
        lua_setglobal(L, global);
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Uploads and the memory report

TEST_F(TextureTest, FileTextureUploadsWhatPillowDecodes) {
    JBStrongPtr<RUDOTexture> t(new RUDOTexture());
    t->InitFromFile(Path("pattern.png").c_str(), RUDOImage::TRUECOLOR, nullptr);
    // InitFromFile has already decoded the file, which is why the size is known before Affirm.
    // Only the device side is left for Affirm to do.
    EXPECT_EQ(t->GetState(), STATE_READY_FOR_GPU_CREATE);  // decoded at once
    EXPECT_EQ(t->GetWidth(), 64u);
    ASSERT_TRUE(t->Affirm());
    Lines lines = Take();
    std::vector<std::string> alloc = TexMatching(lines, "AllocateTexture");
    ASSERT_EQ(alloc.size(), 1u);
    EXPECT_NE(alloc[0].find("0x7000005C 0x70000076"), std::string::npos) << alloc[0];  // RGB, unsigned byte
    // The fixture holds Pillow's RGBA rows, while this image goes up with three bytes a pixel, so
    // the alpha byte is dropped before the comparison.
    EXPECT_EQ(TexData(*recorder, alloc[0]), TexDropAlpha(TexFixture("pattern.rgba")));
    // The CPU data is gone after the upload; the path stays for reloads.
    EXPECT_EQ(t->GetImage(), nullptr);
    EXPECT_EQ(t->GetPath(), JBFileSys::GetAbsoluteFilePath(Path("pattern.png").c_str()));
}

TEST_F(TextureTest, MemoryLinesAndSums) {
    // Two textures of the same 256 x 256 file that differ only in their filter, so any difference
    // in the charge comes from the mipmap levels. Before a file is loaded the charge is zero.
    JBStrongPtr<RUDOTexture> plain(new RUDOTexture()), mipped(new RUDOTexture());
    EXPECT_EQ(plain->GetMemoryUsage(), 0u);
    BeginCapture();
    plain->InitFromFile(Path("square.png").c_str(), RUDOImage::TRUECOLOR, "plain");
    ASSERT_TRUE(plain->Affirm());
    // The filter is set before the texture is made, so its single allocation already carries the
    // whole chain of levels. Setting it later would add an upload and break the count of two
    // allocations below.
    mipped->SetFilter(JGL_SAMPLE_LINEAR_MIPMAP_LINEAR, JGL_SAMPLE_LINEAR);
    mipped->InitFromFile(Path("square.png").c_str(), RUDOImage::TRUECOLOR, "mipped");
    ASSERT_TRUE(mipped->Affirm());
    EXPECT_EQ(plain->GetMemoryUsage(), 262144u);
    // 4 bytes times the pixels of every level, 256 x 256 down to 1 x 1.
    uint64_t levels = 0;
    // Nine levels, from 256 down to 1; the loop ends because 1 / 2 is 0. The sum is 4 x (65536 +
    // 16384 + ... + 1) = 4 x 87381 = 349524 bytes.
    for (uint64_t s = 256; s >= 1; s /= 2) levels += s * s * 4;
    EXPECT_EQ(levels, 349524u);
    EXPECT_EQ(mipped->GetMemoryUsage(), levels);
    EXPECT_EQ(mgr->GetTextureMemory(), 262144u + levels);
    plain->Clear();
    EXPECT_EQ(mgr->GetTextureMemory(), levels);
    mipped->Clear();
    EXPECT_EQ(mgr->GetTextureMemory(), 0u);
    const std::string log = EndCapture();
    // The first figure is the texture's own charge and the second the total after the change.
    // 262144 bytes are 256k and 349524 are 341k; together they are 611668 bytes, or 0.58MB, and
    // 0.33MB remain once "plain" is released.
    for (const char* line :
         {"TEXTURE: '+'        256k =   0.25MB < plain", "TEXTURE: '+'        341k =   0.58MB < mipped",
          "TEXTURE: '-'        256k =   0.33MB < plain", "TEXTURE: '-'        341k =   0.00MB < mipped"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;

    // The levels follow level 0 in one block; level 1 is the 2 x 2 average.
    Lines lines = Take();
    std::vector<std::string> alloc = TexMatching(lines, "AllocateTexture");
    ASSERT_EQ(alloc.size(), 2u);
    const std::vector<uint8_t> data = TexData(*recorder, alloc[1]);
    ASSERT_EQ(data.size(), levels);
    const std::vector<uint8_t> src = TexFixture("square.rgba");
    // The range compared is as long as `src`, so this covers level 0 alone; `data` goes on with
    // the smaller levels behind it.
    EXPECT_TRUE(std::equal(src.begin(), src.end(), data.begin()));
    int worst = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            for (int c = 0; c < 4; ++c) {
                // Reads channel c of one source pixel. The source row is 256 pixels wide, while
                // the level being checked has rows of 128.
                auto at = [&](int sx, int sy) { return int(src[size_t((sy * 256 + sx) * 4 + c)]); };
                const double avg =
                    (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1)) / 4.0;
                // Level 1 starts right after the 262144 bytes of level 0 and is tightly packed, so
                // pixel (x, y) lies (y * 128 + x) * 4 bytes further on.
                const int got = data[262144 + size_t((y * 128 + x) * 4 + c)];
                // The added 0.5 rounds the difference to the nearest integer before it is kept.
                // The average moves in steps of 0.25, so a difference of 1.25 still counts as 1
                // and one of 1.5 counts as 2 and fails.
                worst = std::max(worst, int(std::abs(got - avg) + 0.5));
            }
    EXPECT_LE(worst, 1);
}

// A failed re-creation in an update must give the charge and the native
// object back once, not again at the later release.
TEST_F(TextureTest, FailedRecreationReleasesOnce) {
    JBStrongPtr<RUDOTexture> t(new RUDOTexture());
    t->InitFromFile(Path("square.png").c_str(), RUDOImage::TRUECOLOR, "once");
    ASSERT_TRUE(t->Affirm());
    // The record is kept as a plain pointer because the texture gives up its handle during the
    // failed update, and the delete line has to be matched to this one object afterwards.
    const JBGfxResource* record = t->GetTextureHandle().Get();
    EXPECT_EQ(mgr->GetTextureMemory(), 262144u);
    RUDOImage empty;  // another size and no pixels: the re-creation fails
    BeginCapture();
    // The rectangle lists xMin, xMax, yMin, yMax. The update returns false, and the charge must be
    // gone at that moment, before Clear is called.
    EXPECT_FALSE(t->UpdateTextureFromImage(empty, JBMetaRect<int32_t>{0, 1, 0, 1}));
    EXPECT_EQ(mgr->GetTextureMemory(), 0u);
    t->Clear();
    EndCapture();
    EXPECT_EQ(mgr->GetTextureMemory(), 0u);  // not wrapped below zero
    // Native deletes are queued by the release and carried out here. Without this flush no delete
    // would be recorded yet, and the count below could not show whether there was one or two.
    mgr->GetResourceClerk().DeleteQueuedHandles();
    Lines lines = Take();
    const std::string name = R(*record);
    EXPECT_EQ(TexMatching(lines, "Delete " + name).size(), 1u);
}

TEST_F(TextureTest, PowerOfTwoAndLoadArguments) {
    SetPath("odd", "odd.png");
    ASSERT_EQ(Run("t = RUDOTexture.new(); t:load(odd, 1); w, h = t:getSize()\n"
                  "u = RUDOTexture.new(); u:load(odd, 'named'); uw, uh = u:getSize()\n"
                  "v = RUDOTexture.new(); v:load(odd, 0)"),
              0);
    // The first load passes a number as second argument, and the 100 x 60 image grows to the next
    // powers of two, 128 x 64. The second passes a string, which is taken as the debug name, and
    // the size stays 100 x 60.
    EXPECT_EQ(Global("w"), 128);
    EXPECT_EQ(Global("h"), 64);
    EXPECT_EQ(Global("uw"), 100);
    EXPECT_EQ(Global("uh"), 60);
    RUDOTexture* u = Global<RUDOTexture>("u");
    RUDOTexture* v = Global<RUDOTexture>("v");
    ASSERT_TRUE(u && v);
    EXPECT_EQ(u->mDebugName, "named");
    // Naming the texture without giving a transform leaves the default, 12. An explicit 0 is kept
    // as 0 and not replaced by that default.
    EXPECT_EQ(u->mTransform, 12u);
    EXPECT_EQ(v->mTransform, 0u);
    // With no name given, the path serves as the debug name, in the form the script passed.
    EXPECT_EQ(v->mDebugName, Path("odd.png"));
    // Without premultiplying, the alpha texels are the file's.
    ASSERT_TRUE(v->Affirm());
    std::vector<std::string> alloc = TexMatching(Take(), "AllocateTexture");
    ASSERT_EQ(alloc.size(), 1u);
    EXPECT_EQ(TexData(*recorder, alloc[0]), TexFixture("odd.rgba"));
}

TEST_F(TextureTest, GreyImagesGoUpAsRGBAWithTheirAlpha) {
    JBStrongPtr<RUDOTexture> t(new RUDOTexture());
    t->InitFromFile(Path("grey.png").c_str(), RUDOImage::TRUECOLOR, nullptr);
    ASSERT_TRUE(t->Affirm());
    std::vector<std::string> alloc = TexMatching(Take(), "AllocateTexture");
    ASSERT_EQ(alloc.size(), 1u);
    EXPECT_NE(alloc[0].find("0x70000064 0x70000076"), std::string::npos) << alloc[0];
    // The grey fixture has one byte a pixel and the upload four, hence the factor in the size
    // check. Byte 3 of each uploaded pixel, the alpha, must be the grey value.
    const std::vector<uint8_t> data = TexData(*recorder, alloc[0]), grey = TexFixture("grey.grey");
    ASSERT_EQ(data.size(), grey.size() * 4);
    for (size_t i = 0; i < grey.size(); ++i) ASSERT_EQ(data[i * 4 + 3], grey[i]) << i;
    // The charge follows what was uploaded, four bytes a pixel, and not the single byte a pixel of
    // the source.
    EXPECT_EQ(t->GetMemoryUsage(), grey.size() * 4);
}

// ---------------------------------------------------------------------------
// Reloads and error states

TEST_F(TextureTest, SoftReleaseReloadsTheFile) {
    jbtest::TempDir dir;
    // The test overwrites its file, so it works on a copy in its own directory; changing the
    // shared fixture would upset the tests that run later.
    const std::string file = dir.file("live.png");
    ASSERT_TRUE(jbtest::WriteFileBytes(file, TexFixture("pattern.png")));
    JBStrongPtr<RUDOTexture> t(new RUDOTexture());
    t->InitFromFile(file.c_str(), RUDOImage::TRUECOLOR, nullptr);
    ASSERT_EQ(t->Bind(), STATE_READY_TO_BIND);
    // Drops the first upload, so that the one allocation counted below can only be the reload.
    Take();
    ASSERT_TRUE(jbtest::WriteFileBytes(file, TexFixture("pattern_b.png")));
    ASSERT_TRUE(t->SoftRelease(0));
    // The release throws the texture back to before decoding, not just before upload. That is why
    // the next Bind reads the file again and sees the replaced content.
    EXPECT_EQ(t->GetState(), STATE_READY_FOR_CPU_CREATE);
    EXPECT_EQ(t->Bind(), STATE_READY_TO_BIND);
    std::vector<std::string> alloc = TexMatching(Take(), "AllocateTexture");
    ASSERT_EQ(alloc.size(), 1u);
    EXPECT_EQ(TexData(*recorder, alloc[0]), TexDropAlpha(TexFixture("pattern_b.rgba")));
}

TEST_F(TextureTest, ImageAndStreamTexturesEndInErrorAfterRelease) {
    const std::vector<uint8_t> png = TexFixture("pattern.png");
    JBStrongPtr<RUDOImage> image(new RUDOImage());
    JBByteStream bytes(png.data(), png.size(), png.size());
    ASSERT_TRUE(image->Load(bytes, 0));
    JBStrongPtr<RUDOTexture> fromImage(new RUDOTexture()), fromStream(new RUDOTexture());
    // The last argument hands the image over to the texture, which is why its pixels may be
    // dropped by the upload; the check at the end of the test relies on this.
    ASSERT_TRUE(fromImage->InitFromImage(image, "image", true));
    JBByteStream stream(png.data(), png.size(), png.size());
    ASSERT_TRUE(fromStream->InitFromStream(stream, 12, "stream"));
    // The first Bind succeeds from the decoded pixels. These are gone after the upload, and
    // neither texture has a path to read from again, so the Bind after the release has to end in
    // STATE_ERROR.
    for (RUDOTexture* t : {fromImage.Get(), fromStream.Get()}) {
        ASSERT_EQ(t->Bind(), STATE_READY_TO_BIND) << t->mDebugName;
        ASSERT_TRUE(t->SoftRelease(0));
        EXPECT_EQ(t->Bind(), STATE_ERROR) << t->mDebugName;
    }
    // The owned image's pixels went with the upload.
    EXPECT_FALSE(image->IsOK());
}

TEST_F(TextureTest, MissingOrCorruptFileIsAnErrorAndDrawsNothing) {
    // `logged` is the part of the message that tells the two failures apart; the file name must
    // appear in the log as well.
    struct Case {
        const char* file;
        const char* logged;
    };
    for (const Case& c : {Case{"missing.png", "File not found: "}, Case{"corrupt.png", "is not an image"}}) {
        SCOPED_TRACE(c.file);
        SetPath("p", c.file);
        BeginCapture();
        ASSERT_EQ(Run("t = RUDOTexture.new(); t:load(p); s = t:getResourceState()"), 0);
        const std::string log = EndCapture();
        // The error state is there as soon as load returns, with no Affirm in between, so a script
        // can ask for it straight away.
        EXPECT_EQ(Global("s"), STATE_ERROR);
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_NE(log.find(c.file), std::string::npos) << log;
        RUDOTexture* t = Global<RUDOTexture>("t");
        ASSERT_NE(t, nullptr);
        // Drawing with it binds no texture of its own.
        state->SetTexture(t, 0);
        // Applying the state is what would make the texture on the device. For one in error no
        // allocation may be recorded, and its handle must stay empty.
        state->ApplyStateChanges();
        Lines lines = Take();
        EXPECT_TRUE(TexMatching(lines, "AllocateTexture").empty());
        EXPECT_FALSE(t->GetTextureHandle());
        // Clears the unit and applies that, so the next case starts from a state that no longer
        // refers to this texture.
        state->SetTexture(nullptr, 0);
        state->ApplyStateChanges();
    }
}

TEST_F(TextureTest, AffirmTextureTakesTexturesAndSources) {
    SetPath("p", "pattern.png");
    ASSERT_EQ(Run("ft = RUDOFrameBufferTexture.new(); t = RUDOTexture.new()"), 0);
    RUDOLuaState s(L);
    lua_getglobal(L, "ft");
    // An argument that already is a texture comes back as the same object. The call takes a stack
    // index, so the value has to stay on the stack until it returns and is popped after that.
    EXPECT_EQ(RUDOTexture::AffirmTexture(s, lua_gettop(L)), Global<RUDOFrameBufferTexture>("ft"));
    lua_pop(L, 1);
    lua_pushstring(L, "no-such-file.png");
    BeginCapture();
    // A string makes a new texture, and the strong pointer holds it for the rest of the test. A
    // missing file still gives an object, only one in STATE_ERROR; null is kept for arguments that
    // are no source, such as the number 3 below.
    JBStrongPtr<RUDOTextureBase> made(RUDOTexture::AffirmTexture(s, lua_gettop(L)));
    EndCapture();
    lua_pop(L, 1);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetState(), STATE_ERROR);
    lua_pushnumber(L, 3);
    EXPECT_EQ(RUDOTexture::AffirmTexture(s, lua_gettop(L)), nullptr);
    lua_pop(L, 1);
}

// A material batch's setTexture takes a texture or a source to make one
// from: each source becomes a texture that uploads what Pillow decodes of
// the same file; an object of another class is a bad cast and stores none.
TEST_F(TextureTest, MaterialBatchSetTextureMakesTexturesFromSources) {
    // These two classes are not in the fixture's own list, and the scripts below need both.
    RUDORegisterLuaClasses<RUDOMaterialBatch, RUDODataBuffer>();
    const std::vector<uint8_t> png = TexFixture("pattern.png");
    RUDOLuaState s(L);
    JBStrongPtr<RUDOImage> image(new RUDOImage());
    JBByteStream bytes(png.data(), png.size(), png.size());
    ASSERT_TRUE(image->Load(bytes, 0));
    static_cast<RUDOLuaObject*>(image.Get())->PushLuaUserdata(s);
    lua_setglobal(L, "img");
    JBStrongPtr<RUDODataBuffer> buffer(new RUDODataBuffer());
    ASSERT_TRUE(buffer->Load(png.data(), png.size()));
    static_cast<RUDOLuaObject*>(buffer.Get())->PushLuaUserdata(s);
    lua_setglobal(L, "buf");
    SetPath("p", "pattern.png");
    const std::string rgb = [&] {
        const std::vector<uint8_t> v = TexDropAlpha(TexFixture("pattern.rgba"));
        return std::string(v.begin(), v.end());
    }();
    // The getter repeats the leading numbers of the setter, so each case reads back the very place
    // it wrote to.
    struct Case {
        const char* source;
        const char* call;  // on batch b; its result goes to r
        const char* get;   // what b answers afterwards
        bool fromFile;
    } const cases[] = {
        {"file name", "r = b:setTexture(p)", "b:getTexture()", true},
        {"file name, unit 2 of material 3", "r = b:setTexture(3, 2, p)", "b:getTexture(3, 2)", true},
        {"image", "r = b:setTexture(img)", "b:getTexture()", false},
        {"data buffer", "r = b:setTexture(2, buf)", "b:getTexture(2)", false},
    };
    // Every case makes its own batch, so what the getter returns can only come from this one call.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        ASSERT_EQ(Run((std::string("b = RUDOMaterialBatch.new(); ") + c.call + "; g = " + c.get).c_str()), 0);
        RUDOTexture* made = Global<RUDOTexture>("g");
        ASSERT_NE(made, nullptr);
        // setTexture returns the texture it made or was given, and the batch stores that same
        // object.
        EXPECT_EQ(Global<RUDOTexture>("r"), made);
        // Only a texture made from a file name has a path, stored in absolute form. For the image
        // and the data buffer it is empty.
        if (c.fromFile) EXPECT_EQ(made->GetPath(), JBFileSys::GetAbsoluteFilePath(Path("pattern.png").c_str()));
        else EXPECT_EQ(made->GetPath(), "");
        // Empties the recorder before the upload, so that the single allocation expected below
        // belongs to this texture.
        Take();
        ASSERT_TRUE(made->Affirm());
        EXPECT_EQ(made->GetWidth(), 64u);
        std::vector<std::string> alloc = TexMatching(Take(), "AllocateTexture");
        ASSERT_EQ(alloc.size(), 1u);
        const std::vector<uint8_t> up = TexData(*recorder, alloc[0]);
        EXPECT_EQ(std::string(up.begin(), up.end()), rgb);
    }
    // A texture given as itself is stored as it is.
    ASSERT_EQ(Run("t = RUDOTexture.new(); b = RUDOMaterialBatch.new(); same = b:setTexture(t) == t and "
                  "b:getTexture() == t"),
              0);
    EXPECT_TRUE(Bool("return same"));
    // An object of another class: the bad-cast report, nothing stored, nil back.
    BeginCapture();
    ASSERT_EQ(Run("b = RUDOMaterialBatch.new(); b:setTexture(t); r = b:setTexture(1, 2, b); "
                  "n = select('#', r); kept = b:getTexture() == t; unit = b:getTexture(1, 2)"),
              0);
    const std::string log = EndCapture();
    // Position 4 counts the batch itself: `b:setTexture(1, 2, b)` passes self as argument 1, the
    // two numbers as 2 and 3, and the wrong object as 4.
    EXPECT_NE(log.find("Bad cast at position 4: unexpected 'RUDOMaterialBatch'"), std::string::npos) << log;
    // The texture set before the bad call sits in another place and must survive it, while the
    // place named in the bad call stays nil.
    EXPECT_TRUE(Bool("return kept"));
    lua_getglobal(L, "r");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_getglobal(L, "unit");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 2);
}

// ---------------------------------------------------------------------------
// Image textures and region updates

TEST_F(TextureTest, UpdateRegionUploadsThatRectangle) {
    SetPath("p", "pattern.png");
    ASSERT_EQ(Run("it = RUDOImageTexture.new(); it:load(p, 4); it:affirm()"), 0);
    RUDOImageTexture* it = Global<RUDOImageTexture>("it");
    ASSERT_NE(it, nullptr);
    ASSERT_EQ(it->GetState(), STATE_READY_TO_BIND);
    // The affirm in the script has uploaded the whole image; dropping that leaves only the region
    // uploads to be counted.
    Take();
    struct Case {
        const char* script;
        int x, y, w, h;
    };
    // The script passes two corners, not a corner and a size: (10, 20, 30, 40) is 20 x 20 at (10,
    // 20). Two updates before one Affirm merge: x runs from 5 to 44 and y from 5 to 52, giving 39
    // x 47. For (-10, 60, 4, 90) the clamp leaves x 0 to 4 and y 60 to 64.
    const Case cases[] = {
        {"it:updateRegion(10, 20, 30, 40)", 10, 20, 20, 20},
        {"it:updateRegion(30, 20, 10, 40)", 10, 20, 20, 20},                           // corners swapped
        {"it:updateRegion(5, 5, 8, 9); it:invalidate(40, 50, 44, 52)", 5, 5, 39, 47},  // one bounding upload
        {"it:updateRegion(-10, 60, 4, 90)", 0, 60, 4, 4},                              // clamped to the image
        {"it:invalidate()", 0, 0, 64, 64},
    };
    const std::vector<uint8_t> rgb = TexDropAlpha(TexFixture("pattern.rgba"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ASSERT_EQ(Run(c.script), 0);
        // Affirm sends the pending rectangle and clears it. The cases share one texture, so
        // without this a rectangle would be merged into the next case.
        it->Affirm();
        std::vector<std::string> sub = TexMatching(Take(), "TexSubImage2D");
        ASSERT_EQ(sub.size(), 1u);
        const std::string want = "TexSubImage2D 0 " + std::to_string(c.x) + " " + std::to_string(c.y) + " " +
                                 std::to_string(c.w) + " " + std::to_string(c.h) + " 0x7000005C 0x70000076";
        // Only the start of the line is compared, because the recorded call goes on with its data
        // argument, which is checked on its own below.
        EXPECT_EQ(sub[0].substr(0, want.size()), want);
        std::vector<uint8_t> expect;
        // The upload is expected without gaps between rows, although the image rows are 64 pixels
        // wide. For the first case the first row starts at byte (20 * 64 + 10) * 3 = 3870 and
        // gives 60 bytes.
        for (int y = c.y; y < c.y + c.h; ++y)
            expect.insert(expect.end(), rgb.begin() + (y * 64 + c.x) * 3, rgb.begin() + (y * 64 + c.x + c.w) * 3);
        EXPECT_EQ(TexData(*recorder, sub[0]), expect);
    }
    // Outside the image: nothing to upload.
    ASSERT_EQ(Run("it:updateRegion(70, 70, 90, 90)"), 0);
    // The rectangle from 70 to 90 lies beyond the 64 x 64 image on both axes, so clamping leaves
    // nothing of it.
    it->Affirm();
    EXPECT_TRUE(TexMatching(Take(), "TexSubImage2D").empty());
    // A mipmap filter makes every update a full re-creation.
    it->SetFilter(JGL_SAMPLE_LINEAR_MIPMAP_NEAREST, JGL_SAMPLE_LINEAR);
    // The filter change causes an update of its own. It is finished and dropped here, so that the
    // allocation counted below comes from updateRegion.
    it->Affirm();
    Take();
    ASSERT_EQ(Run("it:updateRegion(1, 1, 2, 2)"), 0);
    it->Affirm();
    Lines lines = Take();
    EXPECT_TRUE(TexMatching(lines, "TexSubImage2D").empty());
    EXPECT_EQ(TexMatching(lines, "AllocateTexture").size(), 1u);
}

TEST_F(TextureTest, ImageTextureFirstCreationUploadsEverything) {
    SetPath("p", "pattern.png");
    ASSERT_EQ(Run("it = RUDOImageTexture.new(); it:load(p, 4); it:updateRegion(1, 1, 5, 5); w, h = it:getSize()"), 0);
    // The size is known from the decode in load, before anything exists on the device.
    EXPECT_EQ(Global("w"), 64);
    RUDOImageTexture* it = Global<RUDOImageTexture>("it");
    ASSERT_TRUE(it->Affirm());
    Lines lines = Take();
    // A region given before the first creation must not turn into a partial upload: there is no
    // texture yet to update, and the allocation carries the whole image.
    EXPECT_TRUE(TexMatching(lines, "TexSubImage2D").empty());
    ASSERT_EQ(TexMatching(lines, "AllocateTexture").size(), 1u);
    // The pixels stay: a purge makes it again from them.
    ASSERT_TRUE(it->SoftRelease(0));
    EXPECT_EQ(it->Bind(), STATE_READY_TO_BIND);
    EXPECT_EQ(TexMatching(Take(), "AllocateTexture").size(), 1u);
}

// ---------------------------------------------------------------------------
// Frame-buffer textures

TEST_F(TextureTest, FrameBufferTextureCreation) {
    ASSERT_EQ(Run("ft = RUDOFrameBufferTexture.new(); ft:init(256, 256)"), 0);
    RUDOFrameBufferTexture* ft = Global<RUDOFrameBufferTexture>("ft");
    ASSERT_NE(ft, nullptr);
    EXPECT_EQ(ft->mColorFormat, JGL_PIXEL_FORMAT_RGBA8);
    ft->AffirmBuffers();
    ASSERT_EQ(ft->GetState(), STATE_READY_TO_BIND);
    Lines lines = Take();
    // init was called with a size only, so the colour format falls back to RGBA8 and no depth or
    // stencil storage is made.
    EXPECT_TRUE(TexMatching(lines, "RenderbufferStorage").empty());
    // The colour texture is attached before the check, and the clear
    // reaches the new target, after which the bound one is bound again.
    const std::string fb = R(ft->GetHandle().Resource());
    // The positions of the steps in the recording, with -1 for a step not seen. The comparisons
    // after the loop also catch missing steps: with no bind of the new target, bindBack stays -1
    // and `clear < bindBack` fails.
    int attach = -1, check = -1, bindNew = -1, clear = -1, bindBack = -1;
    for (int i = 0; i < int(lines.size()); ++i) {
        const std::string& l = lines[size_t(i)];
        if (l.rfind("FramebufferTexture2D " + fb, 0) == 0) attach = i;
        if (l.rfind("CheckFramebufferStatus " + fb, 0) == 0) check = i;
        if (l == "BindFramebuffer 0x70000041 " + fb) bindNew = i;
        if (l.rfind("Clear 7", 0) == 0) clear = i;
        // Takes the first bind after the one of the new target. `i > bindNew` keeps that bind
        // itself from counting, since bindNew was set to i just above in the same pass.
        if (bindNew >= 0 && i > bindNew && l.rfind("BindFramebuffer", 0) == 0 && bindBack < 0) bindBack = i;
    }
    EXPECT_GE(attach, 0);
    EXPECT_LT(attach, check);
    EXPECT_LT(bindNew, clear);
    EXPECT_LT(clear, bindBack);
    std::vector<std::string> alloc = TexMatching(lines, "AllocateTexture");
    ASSERT_EQ(alloc.size(), 1u);
    // "null" stands where the pixels would be: the target's texture gets storage without any
    // content, so the clear checked above gives it its first one.
    EXPECT_NE(alloc[0].find("null 0x70000064 0x70000076"), std::string::npos) << alloc[0];
    // The texture memory report leaves this target out, although its colour texture was allocated.
    EXPECT_EQ(ft->GetMemoryUsage(), 0u);
    // Sampling it asks the next first-use layer to clear it again.
    ft->SetNeedsClear(false);
    ft->Bind();
    EXPECT_TRUE(ft->GetNeedsClear());
}

TEST_F(TextureTest, PackedDepthStencilIsOneBufferAtBothAttachments) {
    JBStrongPtr<RUDOFrameBufferTexture> ft(new RUDOFrameBufferTexture());
    ft->Init(64, 32, JGL_PIXEL_FORMAT_RGBA4, JGL_PIXEL_FORMAT_DEPTH24_STENCIL8, JGL_PIXEL_FORMAT_STENCIL_INDEX8);
    ft->AffirmBuffers();
    Lines lines = Take();
    // The packed format already holds the stencil, so the separate stencil format passed to Init
    // makes no second buffer.
    EXPECT_EQ(TexMatching(lines, "RenderbufferStorage").size(), 1u);
    const std::string depth = R(ft->GetDepthBuffer().Resource());
    EXPECT_EQ(TexMatching(lines, "FramebufferRenderbuffer").size(), 2u);
    // Compares the end of each line, where the attached buffer is named; both attachments must
    // name the same one.
    for (const std::string& l : TexMatching(lines, "FramebufferRenderbuffer"))
        EXPECT_EQ(l.substr(l.size() - depth.size()), depth) << l;
    // GL_RGBA4 still makes an RGBA texture of bytes.
    EXPECT_NE(TexMatching(lines, "AllocateTexture")[0].find("0x70000064 0x70000076"), std::string::npos);
}

TEST_F(TextureTest, SharedDepthStaysWithItsSource) {
    ASSERT_EQ(Run("a = RUDOFrameBufferTexture.new(); a:init(128, 128, RUDOFrameBufferTexture.GL_RGBA8, "
                  "RUDOFrameBufferTexture.GL_DEPTH_COMPONENT16)\n"
                  "b = RUDOFrameBufferTexture.new(); ok = b:initWithSharedDepthBuffer(128, 128, "
                  "RUDOFrameBufferTexture.GL_RGBA8, a)\n"
                  "c = RUDOFrameBufferTexture.new(); okc = c:initWithSharedDepthBuffer(64, 64, "
                  "RUDOFrameBufferTexture.GL_RGBA8, a)"),
              0);
    lua_getglobal(L, "ok");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_getglobal(L, "okc");
    EXPECT_TRUE(lua_isnil(L, -1));  // another size: nothing returned, nothing shared
    lua_pop(L, 2);
    RUDOFrameBufferTexture* a = Global<RUDOFrameBufferTexture>("a");
    RUDOFrameBufferTexture* b = Global<RUDOFrameBufferTexture>("b");
    RUDOFrameBufferTexture* c = Global<RUDOFrameBufferTexture>("c");
    // The sizes have to agree: `b` has the 128 x 128 of its source, `c` is 64 x 64. After the
    // refusal `c` keeps no reference to `a` either.
    EXPECT_EQ(c->GetSharedDepthSource(), nullptr);
    b->AffirmBuffers();  // makes the source's buffers first
    ASSERT_EQ(a->GetState(), STATE_READY_TO_BIND);
    ASSERT_EQ(b->GetState(), STATE_READY_TO_BIND);
    // This copy lets the test look at the buffer's status later. It does not hold off the
    // deletion, which the last check expects while the copy is still in scope.
    JBGfxHandle depth = a->GetDepthBuffer();
    ASSERT_TRUE(depth);
    EXPECT_EQ(b->GetDepthBuffer().Get(), depth.Get());
    Lines lines = Take();
    const std::string d = R(depth.Resource()), fbB = R(b->GetHandle().Resource());
    EXPECT_EQ(TexMatching(lines, "FramebufferRenderbuffer " + fbB + " 0x7000003B " + d).size(), 1u);
    // Purging or destroying the sharer leaves the source's depth buffer alone.
    ASSERT_TRUE(b->SoftRelease(0));
    // Two collections, because Lua runs the finaliser of a userdata in one cycle and frees its
    // memory only in a later one.
    ASSERT_EQ(Run("b = nil; collectgarbage(); collectgarbage()"), 0);
    // Carries out the queued deletes first. Without it the missing delete line would prove
    // nothing, as a wrong delete could still be waiting in the queue.
    mgr->GetResourceClerk().DeleteQueuedHandles();
    lines = Take();
    EXPECT_TRUE(TexMatching(lines, "Delete " + d).empty());
    EXPECT_EQ(depth->status, JBGFX_STATUS_ALLOCATED);
    // The source's own release deletes it.
    a->SoftRelease(0);
    mgr->GetResourceClerk().DeleteQueuedHandles();
    EXPECT_EQ(TexMatching(Take(), "Delete " + d).size(), 1u);
}

TEST_F(TextureTest, ZeroSizeTargetFails) {
    JBStrongPtr<RUDOFrameBufferTexture> ft(new RUDOFrameBufferTexture());
    // A width of zero. AffirmBuffers reports through the state and not through a result, so the
    // state is what the test reads.
    ft->Init(0, 64, JGL_PIXEL_FORMAT_RGBA8, 0, 0);
    ft->AffirmBuffers();
    EXPECT_EQ(ft->GetState(), STATE_ERROR);
    // The other way to fail: the size is good, but the colour format is zero as well as depth and
    // stencil.
    ft->Init(64, 64, 0, 0, 0);
    ft->AffirmBuffers();
    EXPECT_EQ(ft->GetState(), STATE_ERROR);
}

// ---------------------------------------------------------------------------
// Render buffers and multiple render targets

TEST_F(TextureTest, RenderBufferDescriptions) {
    ASSERT_EQ(Run("rb = RUDORenderBuffer.new(); rb:initDepthBuffer(256, 256, RUDOTexture.GL_DEPTH24_STENCIL8)\n"
                  "cb = RUDORenderBuffer.new(); cb:initColorBuffer(16, 8)\n"
                  "ct = RUDOColorBufferTexture.new(); ct:init(16, 8, 0x70000000 + 96)"),  // RGB8
              0);
    RUDORenderBuffer* rb = Global<RUDORenderBuffer>("rb");
    RUDORenderBuffer* cb = Global<RUDORenderBuffer>("cb");
    RUDOColorBufferTexture* ct = Global<RUDOColorBufferTexture>("ct");
    // initDepthBuffer does not accept the combined depth-stencil format. The buffer keeps
    // KIND_NONE and version 0, as if it had not been initialised; for this format the scripts have
    // initDepthStencilBuffer.
    EXPECT_EQ(rb->mKind, RUDORenderBufferBase::KIND_NONE);  // another format: undescribed
    EXPECT_EQ(rb->mVersion, 0);
    EXPECT_EQ(cb->mFormat, JGL_PIXEL_FORMAT_RGBA);
    // The version goes up with each real change of the description: 1 after the init, still 1
    // after a resize to the same 16 x 8, and 2 after the resize to 32 x 8. A frame buffer can tell
    // from it that an attachment has changed.
    EXPECT_EQ(cb->mVersion, 1);
    ASSERT_EQ(Run("cb:resize(16, 8)"), 0);
    EXPECT_EQ(cb->mVersion, 1);  // the same size changes nothing
    ASSERT_EQ(Run("cb:resize(32, 8)"), 0);
    EXPECT_EQ(cb->mVersion, 2);
    // Attachment points by slot; the colour-buffer texture of RGB8 is RGBA.
    JBGfxHandle fb = recorder->CreateFramebuffer(JBGfxFramebufferDesc());
    Take();
    ASSERT_TRUE(cb->Attach(fb, 2));
    ASSERT_TRUE(ct->Attach(fb, 9));
    Lines lines = Take();
    // The attachment constants do not run in slot order: slot 2 gives 0x70000035 and slot 9 the
    // lower 0x70000032. The point therefore cannot be worked out by adding the slot to a base
    // value.
    EXPECT_EQ(TexMatching(lines, "FramebufferRenderbuffer " + R(fb.Resource()) + " 0x70000035").size(), 1u);
    EXPECT_EQ(TexMatching(lines, "FramebufferTexture2D " + R(fb.Resource()) + " 0x70000032").size(), 1u);
    const JBGfxTextureDesc* desc = ct->GetTextureHandle()->Desc<JBGfxTextureDesc>();
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->internalFormat, JGL_PIXEL_FORMAT_RGBA);
    // A buffer of zero size is refused before anything is made: it stays
    // uninitialised, and its attach fails.
    ASSERT_EQ(Run("z = RUDORenderBuffer.new(); z:initColorBuffer(0, 8)"), 0);
    EXPECT_FALSE(Global<RUDORenderBuffer>("z")->Attach(fb, 0));
    EXPECT_EQ(Global<RUDORenderBuffer>("z")->GetState(), STATE_UNINITIALIZED);
    // The test made this frame buffer directly on the recorder, so no texture object releases it
    // and it has to be given back here.
    RUDOGfxResourceClerk::DeleteOrDiscard(fb, true);
}

TEST_F(TextureTest, MRTSlotsAndRebuilds) {
    ASSERT_EQ(Run("m = RUDOMRTFrameBuffer.new(); m:reserveColorBuffers(3); m:setBufferSize(32, 32)\n"
                  "c1 = RUDOColorBufferTexture.new(); c1:init(32, 32)\n"
                  "c2 = RUDOColorBufferTexture.new(); c2:init(32, 32)\n"
                  "c3 = RUDORenderBuffer.new(); c3:initColorBuffer(32, 32)\n"
                  "ds = RUDORenderBuffer.new(); ds:initDepthStencilBuffer(32, 32, RUDOTexture.GL_DEPTH24_STENCIL8)\n"
                  "d = RUDORenderBuffer.new(); d:initDepthBuffer(32, 32, RUDOTexture.GL_DEPTH_COMPONENT16)\n"
                  "m:setColorBuffer(1, c1); m:setColorBuffer(2, c2); m:setColorBuffer(3, c3)\n"
                  "m:setColorBuffer(0, c3); m:setColorBuffer(4, c3)\n"
                  "m:setDepthStencilBuffer(ds); m:setDepthBuffer(d)\n"
                  "g0 = m:getColorBuffer(0); g4 = m:getColorBuffer(4); g2 = m:getColorBuffer(2)"),
              0);
    RUDOMRTFrameBuffer* m = Global<RUDOMRTFrameBuffer>("m");
    // Scripts count the slots from 1. With three reserved, setting 0 or 4 stores nothing and
    // raises no error, and reading them gives nil. A failing assert makes Run return something
    // other than 0.
    ASSERT_EQ(Run("assert(g0 == nil and g4 == nil and g2 == c2)"), 0);
    m->AffirmBuffers();
    // The counter goes up once per build of the frame buffer, however many buffers are attached in
    // it.
    EXPECT_EQ(m->mAttachCount, 1u);
    Lines lines = Take();
    const std::string fb = R(m->GetHandle().Resource());
    // c1 and c2 are colour-buffer textures and are attached as textures. c3 is a render buffer, so
    // it does not show up in this count.
    EXPECT_EQ(TexMatching(lines, "FramebufferTexture2D " + fb).size(), 2u);
    // Only the depth-stencil buffer is attached, not the depth buffer as well.
    EXPECT_EQ(TexMatching(lines, "FramebufferRenderbuffer " + fb + " 0x7000003C").size(), 1u);
    EXPECT_EQ(TexMatching(lines, "FramebufferRenderbuffer " + fb + " 0x7000003B").size(), 0u);
    EXPECT_EQ(TexMatching(lines, "DrawBuffers").size(), 1u);
    // Unchanged: nothing attached again.
    m->AffirmBuffers();
    // The second AffirmBuffers finds the same buffers at the same versions and leaves the frame
    // buffer as it is.
    EXPECT_EQ(m->mAttachCount, 1u);
    EXPECT_TRUE(TexMatching(Take(), "CreateFramebuffer").empty());
    // A resized colour buffer rebuilds the frame buffer once.
    ASSERT_EQ(Run("c1:resize(32, 16); c1:resize(32, 32)"), 0);
    // The script resized c1 away and back, so its size is the same as at the last build, yet a
    // rebuild is expected: what counts is the change, not the final size. The second call must not
    // build again.
    m->AffirmBuffers();
    m->AffirmBuffers();
    EXPECT_EQ(m->mAttachCount, 2u);
    lines = Take();
    // The handle is read after the rebuild, so the name looked for is that of the present frame
    // buffer, allocated once.
    EXPECT_EQ(TexMatching(lines, "Allocate " + R(m->GetHandle().Resource())).size(), 1u);
    EXPECT_EQ(TexMatching(lines, "DrawBuffers").size(), 1u);
    // Fewer slots keep the first ones and release the rest.
    ASSERT_EQ(Run("m:reserveColorBuffers(2); assert(m:getColorBuffer(2) == c2 and m:getColorBuffer(3) == nil)"), 0);
}

// ---------------------------------------------------------------------------
// The faces' argument rules

TEST_F(TextureTest, FilterAndWrapArguments) {
    // The scripts below also use RUDOLogMgr, which is not among the classes the fixture registers
    // itself.
    RegisterCoreClasses();
    ASSERT_EQ(Run("t = RUDOImageTexture.new(); t:init(4, 4); t:affirm()"), 0);
    RUDOImageTexture* t = Global<RUDOImageTexture>("t");
    ASSERT_EQ(t->GetState(), STATE_READY_TO_BIND);
    struct Case {
        const char* script;
        JGLEnum min, mag;
    };
    // One filter argument sets both min and mag; none gives linear for both; two are taken in the
    // order min, mag. The call without arguments runs with the parameter type check off, and the
    // same script turns it on again for the cases that follow.
    for (const Case& c : {Case{"t:setFilter(RUDOTexture.GL_NEAREST)", JGL_SAMPLE_NEAREST, JGL_SAMPLE_NEAREST},
                          Case{"RUDOLogMgr.setTypeCheckLuaParams(false); t:setFilter(); "
                               "RUDOLogMgr.setTypeCheckLuaParams(true)",
                               JGL_SAMPLE_LINEAR, JGL_SAMPLE_LINEAR},
                          Case{"t:setFilter(RUDOTexture.GL_LINEAR_MIPMAP_NEAREST, RUDOTexture.GL_NEAREST)",
                               JGL_SAMPLE_LINEAR_MIPMAP_NEAREST, JGL_SAMPLE_NEAREST}}) {
        ASSERT_EQ(Run(c.script), 0);
        EXPECT_EQ(t->mMinFilter, c.min) << c.script;
        EXPECT_EQ(t->mMagFilter, c.mag) << c.script;
        EXPECT_EQ(t->GetState(), STATE_GPU_UPDATE_PENDING) << c.script;
        // Completes the pending update, so the next case starts from a ready texture and its
        // pending state comes from its own setFilter.
        t->Affirm();
    }
    Take();
    ASSERT_EQ(Run("t:setWrap(true)"), 0);
    EXPECT_EQ(t->GetState(), STATE_READY_TO_BIND);  // no update of its own
    ASSERT_EQ(Run("t:setFilter(RUDOTexture.GL_LINEAR)"), 0);
    t->Affirm();
    Lines lines = Take();
    // The wrap mode was only stored by setWrap and travels with the update that setFilter asked
    // for. It must then be set on all three axes, once each.
    for (const char* axis : {"0x700000CB", "0x700000CC", "0x700000CD"})
        EXPECT_EQ(TexMatching(lines, std::string("TexParameteri ") + axis + " 0x700000DC").size(), 1u) << axis;
}

TEST_F(TextureTest, GrabbedImageIsTakenOnce) {
    ASSERT_EQ(Run("fb = RUDOFrameBuffer.new(); img = RUDOImage.new(); fb:grabNextFrame(img, false, function() end)\n"
                  "pending = fb:isPendingGrab(); a = fb:getGrabbedImage(true); b = fb:getGrabbedImage(true)\n"
                  "e = RUDOFrameBuffer.new(); e:grabNextFrame(); ew, eh = e:getGrabbedImage():getSize()"),
              0);
    // Passing true takes the image out of the frame buffer, so the first call returns it and the
    // second gets nil. A grab armed without an image supplies one of its own, which is 0 x 0 as
    // long as nothing has been read back.
    ASSERT_EQ(Run("assert(pending == true and a == img and b == nil and ew == 0 and eh == 0)"), 0);
}

TEST_F(TextureTest, WindowRectToDevice) {
    RUDOFrameBuffer fb;
    fb.SetBufferSize(100, 50);
    fb.mBufferScale = 2;
    // Window y runs down and device y runs up. With a height of 50 and scale 2, y from 0 to 20
    // becomes (50 - 20) * 2 = 60 to (50 - 0) * 2 = 100, while x from 0 to 10 is only scaled, to 0
    // to 20.
    JBMetaRect<float> r = fb.WndRectToDevice(JBMetaRect<float>{0, 10, 0, 20});
    EXPECT_EQ((std::vector<float>{r.xMin, r.xMax, r.yMin, r.yMax}), (std::vector<float>{0, 20, 60, 100}));
    fb.mLandscape = true;
    // In landscape the axes change places: device x comes from window y, 0 to 20 giving 0 to 40.
    // Device y comes from window x, counted back from the width: (100 - 10) * 2 = 180 to (100 - 0)
    // * 2 = 200.
    r = fb.WndRectToDevice(JBMetaRect<float>{0, 10, 0, 20});
    EXPECT_EQ((std::vector<float>{r.xMin, r.xMax, r.yMin, r.yMax}), (std::vector<float>{0, 40, 180, 200}));
}

// In the two-thread loop scripts run where there is no graphics context:
// a grab is refused there with a log line, and runs inside the hand-off.
TEST_F(TextureTest, GrabsRunOnlyWhereTheContextIs) {
    RUDOFrameBuffer* fb = state->GetDefaultFrameBuffer();
    RUDOGfxResourceClerk& clerk = mgr->GetResourceClerk();
    // Async without a hand-off stands for the script's side of the two-thread loop, where the same
    // call that succeeds further down must be refused.
    clerk.SetAsync(true);
    BeginCapture();
    EXPECT_FALSE(fb->GrabImage(nullptr, 0, 0, 8, 8, true));
    const std::string log = EndCapture();
    EXPECT_NE(log.find("FRAMEBUFFER: a grab reads the device"), std::string::npos) << log;
    clerk.SetInHandOff(true);
    EXPECT_TRUE(fb->GrabImage(nullptr, 0, 0, 8, 8, true));
    // Both switches belong to the manager's clerk, not to this frame buffer, so they are put back
    // before the fixture is torn down.
    clerk.SetInHandOff(false);
    clerk.SetAsync(false);
}

// An armed grab completes when its read-back arrives: the image takes the
// rows (flipped), the flag drops and the callback gets the image.
TEST_F(TextureTest, ArmedGrabCompletes) {
    ASSERT_EQ(Run("fb = RUDOFrameBuffer.new(); img = RUDOImage.new(); got = nil\n"
                  "fb:grabNextFrame(img, true, function(i) got = i end)"),
              0);
    RUDOFrameBuffer* fb = Global<RUDOFrameBuffer>("fb");
    ASSERT_TRUE(fb->mGrabPending);
    JBCopyOnWrite pixels;
    // Room for 2 x 3 pixels of four bytes, 24 in all. Each byte is then set to its own index, so
    // the three rows start with 0, 8 and 16 and can be told apart afterwards.
    pixels.Reserve(2 * 3 * 4);
    uint8_t* p = static_cast<uint8_t*>(pixels.GetBufferMutable());
    for (int i = 0; i < 24; ++i) p[i] = static_cast<uint8_t>(i);
    // The request travels through the integer user argument of the read-back. The test does not
    // delete it and must not touch it after OnReadPixels.
    auto* request = new RUDOFrameBuffer::GrabRequest();
    request->flip = true;
    request->width = 2;
    request->height = 3;
    // Calls the read-back handler by hand, in place of a device that would deliver the pixels some
    // time after the frame.
    fb->OnReadPixels(pixels, reinterpret_cast<uintptr_t>(request));
    EXPECT_FALSE(fb->mGrabPending);
    ASSERT_EQ(Run("assert(got == img); w, h = img:getSize(); r, g, b, a = img:getRGBA(0, 0)"), 0);
    EXPECT_EQ(Global("w"), 2);
    EXPECT_EQ(Global("h"), 3);
    RUDOImage* img = Global<RUDOImage>("img");
    // Row 0 of the image has to be the third row of the read-back because of the flip, so its
    // first byte is 2 * 8 = 16.
    const uint8_t* row0 = static_cast<const uint8_t*>(img->GetRowAddr(0));
    EXPECT_EQ(row0[0], 16);  // the last row read is the top one
}

// A script may drop the frame buffer it armed a grab on (the render manager
// holds it natively until the frame): the collector takes its userdata, and
// the callback is still called when the read-back arrives, once.
TEST_F(TextureTest, ArmedGrabCallsBackAfterItsBufferWasCollected) {
    ASSERT_EQ(
        Run("img = RUDOImage.new(); calls = 0\n"
            "fb = RUDOFrameBuffer.new(); fb:grabNextFrame(img, true, function(i) got = i; calls = calls + 1 end)"),
        0);
    // Taken before the script drops its global, this pointer keeps the native object alive while
    // Lua collects the userdata. The callback therefore cannot depend on that userdata still being
    // there.
    JBStrongPtr<RUDOFrameBuffer> fb(Global<RUDOFrameBuffer>("fb"));
    ASSERT_TRUE(fb->mGrabPending);
    ASSERT_EQ(Run("fb = nil"), 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    JBCopyOnWrite pixels;
    pixels.Reserve(4);
    std::memset(pixels.GetBufferMutable(), 7, 4);
    auto* request = new RUDOFrameBuffer::GrabRequest();
    request->width = 1;
    request->height = 1;
    fb->OnReadPixels(pixels, reinterpret_cast<uintptr_t>(request));
    EXPECT_FALSE(fb->mGrabPending);
    // `got` proves that the callback received the image the grab was armed with, and `calls` that
    // it ran exactly once.
    ASSERT_EQ(Run("assert(got == img, 'the callback was lost') assert(calls == 1)"), 0);
    // Completed: a later read-back calls nothing.
    request = new RUDOFrameBuffer::GrabRequest();
    request->width = 1;
    request->height = 1;
    // This needs a request of its own, since the first one was given up to the earlier call. No
    // grab is pending any more, so the count of calls must stay at 1.
    fb->OnReadPixels(pixels, reinterpret_cast<uintptr_t>(request));
    ASSERT_EQ(Run("assert(calls == 1)"), 0);
}

// The Lua forms with a data buffer and a stream decode at once and upload
// the file's pixels; names default to the source's kind.
TEST_F(TextureTest, DataBufferAndStreamSources) {
    RUDORegisterLuaClasses<RUDODataBuffer, RUDOFileStream>();
    SetPath("p", "pattern.png");
    ASSERT_EQ(Run("db = RUDODataBuffer.new(); assert(db:load(p)); a = RUDOTexture.new(); a:load(db)\n"
                  "fs = RUDOFileStream.new(); assert(fs:open(p)); b = RUDOTexture.new(); b:load(fs, 4, 'named')\n"
                  "aw, ah = a:getSize(); sa = a:getResourceState()"),
              0);
    EXPECT_EQ(Global("aw"), 64);
    // The state was read by the script right after load and before any Affirm, which shows that
    // the data buffer was decoded at once.
    EXPECT_EQ(Global("sa"), STATE_READY_FOR_GPU_CREATE);
    RUDOTexture* a = Global<RUDOTexture>("a");
    RUDOTexture* b = Global<RUDOTexture>("b");
    EXPECT_EQ(a->mDebugName, "(texture from RUDODataBuffer)");
    EXPECT_EQ(b->mDebugName, "named");
    // With a stream the number is the transform and the string after it the name; both must arrive
    // together.
    EXPECT_EQ(b->mTransform, 4u);
    // Each pass drains the recorder through Take(), so each texture is held to exactly one
    // allocation of its own.
    for (RUDOTexture* t : {a, b}) {
        ASSERT_TRUE(t->Affirm());
        std::vector<std::string> alloc = TexMatching(Take(), "AllocateTexture");
        ASSERT_EQ(alloc.size(), 1u);
        EXPECT_EQ(TexData(*recorder, alloc[0]), TexDropAlpha(TexFixture("pattern.rgba")));
    }
}

// Saved: the path relative to the working directory; restored: the file
// loaded again with the default transform.
TEST_F(TextureTest, SavedFormIsThePath) {
    JBStrongPtr<RUDOTexture> t(new RUDOTexture());
    t->InitFromFile(Path("pattern.png").c_str(), 0, nullptr);
    RUDOLuaState s(L);
    // The table stays on top of the Lua stack as the place SerializeOut writes to and SerializeIn
    // reads from. Whatever is pushed in between has to be popped first.
    lua_newtable(L);
    RUDOSerializer out;
    t->SerializeOut(s, out);
    lua_getfield(L, -1, "mPath");
    // Copied into a std::string before the pop, because the pointer from lua_tostring is only good
    // while Lua still holds the value.
    const std::string saved = lua_tostring(L, -1);
    lua_pop(L, 1);
    EXPECT_EQ(saved, JBFileSys::GetRelativePath(t->GetPath().c_str()));
    EXPECT_EQ(JBFileSys::GetAbsoluteFilePath(saved.c_str()), t->GetPath());
    JBStrongPtr<RUDOTexture> back(new RUDOTexture());
    RUDODeserializer in;
    back->SerializeIn(s, in);
    lua_pop(L, 1);
    EXPECT_EQ(back->GetPath(), t->GetPath());
    // The texture was saved with transform 0 and comes back with 12, so the transform is not part
    // of the saved form.
    EXPECT_EQ(back->mTransform, 12u);
    EXPECT_EQ(back->GetState(), STATE_READY_FOR_GPU_CREATE);
}

// A grey image texture was made as RGBA: a region of it goes up as RGBA
// too, four bytes a pixel with the grey in alpha (not the one stored byte,
// which the device would read past).
TEST_F(TextureTest, GreyRegionGoesUpAsRGBA) {
    SetPath("p", "grey.png");
    ASSERT_EQ(Run("it = RUDOImageTexture.new(); it:load(p, 4); it:affirm()"), 0);
    RUDOImageTexture* it = Global<RUDOImageTexture>("it");
    ASSERT_EQ(it->GetState(), STATE_READY_TO_BIND);
    // The image keeps one byte a pixel on the CPU side even though its texture is RGBA, so every
    // region has to be widened on its way up.
    ASSERT_EQ(it->GetColorFormat(), JBColorFormat::A_8);
    Take();
    const std::vector<uint8_t> grey = TexFixture("grey.grey");
    for (const char* script : {"it:updateRegion(2, 3, 9, 7)", "it:invalidate()"}) {
        SCOPED_TRACE(script);
        ASSERT_EQ(Run(script), 0);
        it->Affirm();
        std::vector<std::string> sub = TexMatching(Take(), "TexSubImage2D");
        ASSERT_EQ(sub.size(), 1u);
        int x, y, w, h;
        // The rectangle is read back from the recorded call, which lets one check serve both
        // scripts. For (2, 3, 9, 7) it is 7 x 4 at (2, 3), so 112 bytes are expected.
        ASSERT_EQ(std::sscanf(sub[0].c_str(), "TexSubImage2D 0 %d %d %d %d", &x, &y, &w, &h), 4);
        EXPECT_NE(sub[0].find("0x70000064 0x70000076"), std::string::npos) << sub[0];
        const std::vector<uint8_t> data = TexData(*recorder, sub[0]);
        ASSERT_EQ(data.size(), size_t(w * h * 4));
        // The fixture is 16 pixels wide. The first pixel of the region at (2, 3) is therefore grey
        // byte 3 * 16 + 2 = 50, and it has to turn up in byte 3 of the upload.
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                ASSERT_EQ(data[size_t((j * w + i) * 4 + 3)], grey[size_t((y + j) * 16 + x + i)]) << i << "," << j;
    }
}
