// What the graphics-state tests share: a device of their own (no window),
// a recording interface that answers like an immediate one, a decoder of
// the recording into one readable line per command, and a context with a
// graphics manager drawing into the recorder.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "jb-gfx/JBGfxDevice.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "jb-gfx/JBGfxRetained.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "testing/JBTestAnsweringRecorder.h"

namespace gfxtest {

// The answering recorder (each uniform name gets the next location from 5
// on), which also notes the draw states handed to it.
class Recorder : public jbtest::AnsweringRecorder {
public:
    Recorder() : AnsweringRecorder(5) {}
    // Not part of the recording: the last draw state handed over. Answers
    // that it takes draw states when `takesDrawStates` is set, as an
    // interface that applies them does.
    bool SetDrawState(JBGfxResource& drawState) override {
        lastDrawState = &drawState;
        return JBGfxRetained::SetDrawState(drawState) || takesDrawStates;
    }
    // Just the address: the recorder does not keep the draw state alive, so compare it rather than
    // read through it once the state may be gone.
    JBGfxResource* lastDrawState = nullptr;
    bool takesDrawStates = false;
};

// A device without a driver: its answers are fixed or come from the public fields, which a test
// may change at any time.
class TestDevice : public JBGfxDeviceClass<TestDevice> {
public:
    JB_RTTI_TYPENAME(TestDevice)
    TestDevice() { JB_RTTI_INIT(RTTIBase); }
    bool SupportsClientArrays() override { return clientArrays; }
    const char* GetName() override { return "TEST"; }
    JBGfx* CreateImmediate() override { return new Recorder(); }
    void GetBuiltinShaderSource(uint32_t kind, std::string& vertex, std::string& fragment) override {
        // The kind is put into the text so that a recorded shader source tells which built-in was
        // asked for: kind 3 gives "vertex 3" and "fragment 3".
        vertex = "vertex " + std::to_string(kind);
        fragment = "fragment " + std::to_string(kind);
    }
    // Nothing is added, so a recorded source is exactly the text handed in.
    std::string& AppendShaderPrelude(JGLEnum, std::string& source) override { return source; }
    // Enumeration values pass through unchanged in both directions, which lets expected lines use
    // the engine's own numbers.
    JGLEnum FromNativeEnum(uint32_t native) override { return native; }
    uint32_t ToNativeEnum(JGLEnum value) override { return value; }
    uint32_t GetCap(JGLEnum key) override {
        if (key == JGL_CAPS_MAX_TEXTURE_UNITS) return textureUnits;
        if (key == JGL_CAPS_MAX_TEXTURE_SIZE) return 4096;
        // Any other capability is reported as zero.
        return 0;
    }
    JGLEnum GetError() override {
        // Hands out the queued errors one at a time, oldest first, then reports none, so a loop
        // that reads until there is no error ends.
        if (errors.empty()) return JGL_ERROR_NONE;
        JGLEnum e = errors.front();
        errors.pop_front();
        return e;
    }
    const char* GetString(JGLEnum) override { return ""; }
    void Init() override { ++inits; }

    bool clientArrays = false;
    // SetUp copies this into the graphics state; a test that changes it later must also call
    // SetMaxTextureUnits if the state is to follow.
    uint32_t textureUnits = 8;
    std::deque<JGLEnum> errors;
    int inits = 0;
};

// One line per recorded command: the name, then the arguments; engine
// enumeration values in hex (0x7000004A), resources as R<n> and data
// buffers as D<n> in order of first appearance (null for none).
struct Decoded {
    std::vector<std::string> lines;
    // Numbers go by address: a resource created where a deleted one used to be gets the old number
    // again.
    std::map<const void*, int> resources;
    // The way back from a number: the entry at n is the address printed as R<n>.
    std::vector<const void*> resourceOrder;
    std::vector<JBSharedConstBuffer*> data;  // D<n> is data[n]
};

// No padding, so 0x4A stays short; the longest result, 0x and eight digits, takes 11 bytes with
// its terminator.
inline std::string H(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%X", v);
    return b;
}

inline Decoded Decode(JBGfxRetained& r) {
    // The letters give the arguments in stream order: u, i, f and x take 4 bytes, b takes 1, q, r
    // and d take 8, and t is an 8-byte length followed by that many characters. The stream carries
    // no command sizes, so one wrong letter misreads everything after it. Codes 33, 64 and 65 are
    // decoded apart because their length depends on a count.
    static const std::map<uint32_t, std::pair<const char*, const char*>> layout = {
        {1, {"ActiveTexture", "u"}},
        {2, {"Allocate", "r"}},
        {3, {"AttachShader", "rr"}},
        {4, {"AttachShaders", "rrrrrr"}},
        {5, {"BindAttribLocation", "rutu"}},
        {6, {"BindBuffer", "ur"}},
        {7, {"BindBufferRange", "uurqq"}},
        {8, {"BindFramebuffer", "ur"}},
        {9, {"BindRenderbuffer", "r"}},
        {10, {"BindTexture", "r"}},
        {11, {"BindVertexArray", "r"}},
        {12, {"BlendFunc", "uu"}},
        {13, {"BlendMode", "u"}},
        {14, {"BufferData", "rqdqu"}},
        {15, {"BufferSubData", "rqqdq"}},
        {17, {"CheckFramebufferStatus", "r"}},
        {18, {"Clear", "u"}},
        {19, {"ClearColor", "ffff"}},
        {20, {"Color", "ffff"}},
        {21, {"ColorMask", "bbbb"}},
        {22, {"Comment", "t"}},
        {23, {"CompileShader", "rb"}},
        {24, {"CompressedTexImage2D", "iuiiid"}},
        {25, {"CullFace", "u"}},
        {26, {"Delete", "r"}},
        {27, {"DepthFunc", "u"}},
        {28, {"DepthMask", "u"}},
        {29, {"Disable", "u"}},
        {30, {"DisableClientState", "u"}},
        {31, {"DisableVertexAttribArray", "u"}},
        {32, {"DrawArrays", "uii"}},
        {34, {"DrawElements", "uiudq"}},
        {35, {"Enable", "u"}},
        {36, {"EnableClientState", "u"}},
        {37, {"EnableVertexAttribArray", "u"}},
        {38, {"Event", "ux"}},
        {39, {"Flush", "b"}},
        {40, {"FramebufferRenderbuffer", "rur"}},
        {41, {"FramebufferTexture2D", "ruri"}},
        {42, {"GetCurrentFramebufferTo", "r"}},
        {43, {"GetUniformBlockIndex", "rtx"}},
        {44, {"GetUniformLocation", "rtx"}},
        {45, {"DebugLabel", "t"}},
        {46, {"LineWidth", "f"}},
        {47, {"LinkProgram", "rb"}},
        {50, {"AllocateTexture", "rduu"}},
        {51, {"ReadPixels", "iiiiuuux"}},
        {52, {"RenderbufferStorage", "uii"}},
        {53, {"ResetState", ""}},
        {54, {"Scissor", "iiii"}},
        {55, {"ShaderSource", "rt"}},
        {56, {"StencilMask", "u"}},
        {57, {"StencilFunc", "uiu"}},
        {58, {"StencilOp", "uuu"}},
        {59, {"TexEnvi", "ui"}},
        {60, {"TexImage2D", "iuiiuud"}},
        {61, {"TexParameteri", "uu"}},
        {62, {"TexSubImage2D", "iiiiiuud"}},
        {63, {"UniformBlockBinding", "ruu"}},
        {66, {"UseProgram", "r"}},
        {67, {"VertexAttribPointer", "uiubidq"}},
        {68, {"Viewport", "iiii"}},
    };
    // Works on a copy of the whole recording, from its first byte, so the numbering comes out the
    // same on each call as long as the recording only grows.
    std::vector<uint8_t> b(r.GetStream().GetLength());
    r.CopyBytes(b.data(), b.size());
    Decoded out;
    std::map<const void*, int> dataIds;
    size_t p = 0;
    auto take = [&](void* v, size_t n) {
        // Copied rather than read through a cast pointer, because one-byte arguments and texts
        // leave later values unaligned. There is no bounds check: the stream must hold complete
        // commands.
        std::memcpy(v, b.data() + p, n);
        p += n;
    };
    auto u32 = [&] {
        uint32_t v;
        take(&v, 4);
        return v;
    };
    // Needs a full 4-byte code to go on, so an empty recording gives no lines.
    while (p + 4 <= b.size()) {
        const uint32_t code = u32();
        std::string line;
        if (code == 64 || code == 65) {
            int32_t loc, index, count;
            uint32_t width;
            take(&loc, 4);
            take(&index, 4);
            take(&width, 4);
            take(&count, 4);
            line = std::string(code == 64 ? "UniformFloat" : "UniformInt") + " " + std::to_string(loc) + " " +
                   std::to_string(index) + " " + std::to_string(width) + " " + std::to_string(count);
            // Width times count values follow the four header fields: width 4 and count 2 give
            // eight. The product is taken in 64 bits, and a negative count means no values.
            for (int64_t i = 0; i < static_cast<int64_t>(width) * (count > 0 ? count : 0); ++i) {
                if (code == 64) {
                    float f;
                    take(&f, 4);
                    char t[32];
                    std::snprintf(t, sizeof t, " %g", f);
                    line += t;
                } else {
                    line += " " + std::to_string(static_cast<int32_t>(u32()));
                }
            }
            out.lines.push_back(line);
            continue;
        }
        if (code == 33) {  // DrawBuffers: the frame buffer, the count, then each attachment
            uint64_t fb;
            take(&fb, 8);
            const void* a = reinterpret_cast<const void*>(static_cast<uintptr_t>(fb));
            line = "DrawBuffers";
            // A null pointer and the shared EMPTY resource both print as null and use up no
            // number.
            if (!a || a == &JBGfxResource::EMPTY) {
                line += " null";
            } else {
                // The size is taken before the insertion, so the first resource becomes R0; for a
                // known address emplace changes nothing and returns the number it already has.
                auto [it, added] = out.resources.emplace(a, static_cast<int>(out.resources.size()));
                if (added) out.resourceOrder.push_back(a);
                line += " R" + std::to_string(it->second);
            }
            const uint32_t n = u32();
            line += " " + std::to_string(n);
            for (uint32_t i = 0; i < n; ++i) line += " " + H(u32());
            out.lines.push_back(line);
            continue;
        }
        auto found = layout.find(code);
        if (found == layout.end()) {
            out.lines.push_back("?" + std::to_string(code));
            // Without a layout the command's length is unknown, so nothing behind it can be read.
            // The "?" line marks where decoding stopped.
            break;
        }
        line = found->second.first;
        for (const char* k = found->second.second; *k; ++k) {
            line += " ";
            switch (*k) {
                case 'u': {
                    const uint32_t v = u32();
                    // Engine enumeration values start at 0x70000000 and print in hex, while
                    // smaller numbers such as counts and slots stay decimal.
                    line += v >= 0x70000000u ? H(v) : std::to_string(v);
                    break;
                }
                // The same four bytes read as signed, so 0xFFFFFFFF prints as -1.
                case 'i': line += std::to_string(static_cast<int32_t>(u32())); break;
                case 'f': {
                    float f;
                    take(&f, 4);
                    char t[32];
                    std::snprintf(t, sizeof t, "%g", f);
                    line += t;
                    break;
                }
                case 'b': {
                    uint8_t v;
                    take(&v, 1);
                    line += std::to_string(v);
                    break;
                }
                case 'q': {
                    uint64_t v;
                    take(&v, 8);
                    line += std::to_string(v);
                    break;
                }
                case 'r':
                case 'd': {
                    uint64_t v;
                    take(&v, 8);
                    const void* a = reinterpret_cast<const void*>(static_cast<uintptr_t>(v));
                    if (!a || a == &JBGfxResource::EMPTY) {
                        line += "null";
                        break;
                    }
                    if (*k == 'r') {
                        // Shares its numbers with the DrawBuffers branch above, so a frame buffer
                        // has one name in all commands.
                        auto [it, added] = out.resources.emplace(a, static_cast<int>(out.resources.size()));
                        if (added) out.resourceOrder.push_back(a);
                        line += "R" + std::to_string(it->second);
                    } else {
                        // Data buffers are counted apart from resources, so R0 and D0 can both
                        // occur and have nothing to do with each other.
                        auto [it, added] = dataIds.emplace(a, static_cast<int>(dataIds.size()));
                        if (added)
                            out.data.push_back(
                                const_cast<JBSharedConstBuffer*>(static_cast<const JBSharedConstBuffer*>(a)));
                        line += "D" + std::to_string(it->second);
                    }
                    break;
                }
                case 't': {
                    uint64_t n;
                    take(&n, 8);
                    // The text has no terminator in the stream; its length comes first, so line
                    // breaks and zero bytes inside it are kept.
                    line += "\"" + std::string(reinterpret_cast<const char*>(b.data() + p), n) + "\"";
                    p += n;
                    break;
                }
                case 'x': line += "#" + std::to_string(u32()); break;
            }
        }
        out.lines.push_back(line);
    }
    return out;
}

using Lines = std::vector<std::string>;

// A context with a graphics manager whose active interface is a recorder,
// on the test device (no client arrays, 8 texture units).
class GfxStateTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        device = TestDevice::Affirm();
        JBGfxDeviceMgr::Affirm()->SelectDevice("TEST");
        render = RUDORenderMgr::Affirm();
        mgr = RUDOGfxMgr::Affirm();
        // Owned by the fixture: TearDown deletes it, after the context that still records into it.
        recorder = new Recorder();
        mgr->SetActiveGfx(recorder);
        state = &mgr->GetGfxState();
        // Keeps the state's limit in step with what the device reports for its texture units.
        state->SetMaxTextureUnits(device->textureUnits);
        state->GetDefaultFrameBuffer()->SetBufferSize(200, 100);
    }
    void TearDown() override {
        // The context goes first: what it deletes is still recorded.
        RudoLuaTest::TearDown();
        delete recorder;
    }
    // The commands recorded since the last call.
    Lines Take() {
        // Decodes everything again instead of just the new part, so that R<n> and D<n> mean the
        // same in every call of a test. The lines already handed out are then skipped.
        Decoded d = Decode(*recorder);
        // Relies on the recording growing: if it were cleared while seen kept its count, the start
        // would lie past the end.
        Lines fresh(d.lines.begin() + static_cast<long>(seen), d.lines.end());
        seen = d.lines.size();
        return fresh;
    }
    // A global read as an integer; Global<T> reads an object.
    using RudoLuaTest::Global;
    lua_Integer Global(const char* name) {
        lua_getglobal(L, name);
        // A global that is nil or not convertible reads as 0, so a test expecting 0 cannot tell it
        // from an unset one. The pop leaves the Lua stack as it was.
        lua_Integer v = lua_tointeger(L, -1);
        lua_pop(L, 1);
        return v;
    }
    // The R<n> name the decoder gives a record (empty when it was never recorded).
    std::string R(const JBGfxResource& record) {
        // Looks through the whole recording and leaves seen alone, so it can be called between two
        // Takes without losing lines.
        Decoded d = Decode(*recorder);
        auto it = d.resources.find(&record);
        return it == d.resources.end() ? "" : "R" + std::to_string(it->second);
    }

    TestDevice* device = nullptr;
    RUDORenderMgr* render = nullptr;
    RUDOGfxMgr* mgr = nullptr;
    Recorder* recorder = nullptr;
    RUDOGfxState* state = nullptr;
    // Counts decoded lines, not bytes of the stream.
    size_t seen = 0;
};

}  // namespace gfxtest
