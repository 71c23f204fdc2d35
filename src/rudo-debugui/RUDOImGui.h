// RUDOImGui: the immediate-mode debug interface. One object that is a
// graphics prop (drawn wherever drawables are drawn) and an action (run once
// per simulation step while started), owning one Dear ImGui context.
//
//     ui->Init();                       // context, atlas, shader, buffers, dark theme
//     ui->SetSize(640, 480);
//     ui->Start(nullptr, false);        // one frame per step: NewFrame, callback, Render
//     // node update: the frame's draw lists copied into mDrawData;
//     // Draw: that copy drawn through the engine's vertex format, buffers and material
//
// The library is the packaged 1.86 build with its assertions on: the
// bindings guard the begin/end pairs they can check, and a frame left
// unbalanced by its callback is closed before Render and reported. A check
// the library fails during a frame step (RUDOImGuiRecovery.h), or an engine
// assertion report there, abandons the frame and disables the prop for good.
//
// Sections (RUDOImGui.cpp): life cycle; frame; render resources; capture;
// drawing; input, fonts and style.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "rudo-debugui/RUDOImGuiMouseInput.h"
#include "rudo-gfx/state/RUDOBlendMode.h"
#include "rudo-gfx/materials/RUDOMaterial.h"
#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-scene/RUDOGraphicsProp.h"
#include "rudo-sim/RUDOAction.h"

struct ImGuiContext;
struct ImDrawData;
class RUDOImageTexture;
class RUDOIndexBuffer;
class RUDOShader;
class RUDOShaderProgram;
class RUDOVertexArray;
class RUDOVertexBuffer;
class RUDOVertexFormat;

// The copy of one captured frame: every list's vertex and index bytes one
// after the other, every draw command, and where each list lies.
struct RUDOImGuiDrawData {
    struct Command {
        float clip[4];  // x1, y1, x2, y2 in display coordinates
        uint32_t elements;
        bool callback;
    };
    struct List {
        uint64_t vertexOffset, vertexBytes, indexOffset, indexBytes;
        uint32_t firstCommand, endCommand;
    };
    static constexpr uint32_t VERTEX_SIZE = 20;

    // Rewinds the copy (never frees) and fills it from the library's draw
    // data; none leaves it empty.
    void Capture(const ImDrawData* data);
    void Clear();
    // Refills the two buffers with list `index`; false past the last list.
    bool LoadList(uint32_t index, RUDOVertexBuffer& vb, RUDOIndexBuffer& ib) const;

    std::vector<uint8_t> mBytes;
    uint64_t mUsed = 0;
    std::vector<Command> mCommands;
    std::vector<List> mLists;
};

class RUDOImGui : public RUDOGraphicsProp, public RUDOAction {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOImGui)
    enum : uint32_t {
        EVENT_CAPTURE_KEYBOARD = 7,
        EVENT_CAPTURE_MOUSE = 8,
        EVENT_RELEASE_KEYBOARD = 9,
        EVENT_RELEASE_MOUSE = 10,
        EVENT_START_TEXTINPUT = 11,
        EVENT_STOP_TEXTINPUT = 12,
    };

    RUDOImGui();
    ~RUDOImGui() override;

    using RUDOAction::Update;
    void Update() override;

    // --- life cycle and frame ---------------------------------------------------------------
    void Init();
    void SetSize(float w, float h) { mDisplayW = w, mDisplayH = h; }
    void StepFrame();
    void RunFrame();
    bool IsInitialised() const { return mInitialised; }
    bool IsEnabled() const { return mEnabled.load(std::memory_order_relaxed); }
    ImGuiContext* GetContext() const { return mContext; }
    // Makes the prop's context current (nothing without one); false without.
    bool MakeCurrent() const;

    // --- render resources -------------------------------------------------------------------
    void CreateRenderResources();
    void AffirmMaterial();

    // --- input, fonts and style (nothing before Init) ---------------------------------------
    void SendKey(uint32_t key, bool down);
    void SendModifiers(bool shift, bool ctrl, bool alt, bool super, bool shortcut);
    void SendText(const char* text);
    // Pointer moves and button changes reach the frames in order, each
    // change seen by a frame of its own (RUDOImGuiMouseInput.h).
    void SendMouseMove(float x, float y);
    void SendMouseButton(uint32_t button, bool down);
    void SendMouseWheel(float x, float y);
    void SetFont(const char* path, float size);
    void SetStyleColor(int32_t index, float r, float g, float b, float a);
    void ThemeDark();
    void ThemeHalfLife();
    void ThemeYoRHa();

    // --- overrides --------------------------------------------------------------------------
    bool IsDone() override { return false; }
    void OnUpdate(double step) override;
    void Draw(int32_t subPrimID) override;
    void CaptureRenderState() override;
    void FillClassTable(RUDOLuaState& state) override;
    void SerializeIn(RUDOLuaState& state, RUDODeserializer& serializer) override {
        RUDOGraphicsProp::SerializeIn(state, serializer);
    }
    void SerializeOut(RUDOLuaState& state, RUDOSerializer& serializer) override {
        RUDOGraphicsProp::SerializeOut(state, serializer);
    }

    // --- fields -----------------------------------------------------------------------------
    RUDOImGuiDrawData mDrawData;
    RUDOImGuiDrawData mRenderDrawData;  // the render thread's copy, taken at the hand-over
    bool mRenderVisible = false;        // the visibility at that hand-over
    // The material of that hand-over (it holds its shader and atlas): the
    // update thread makes the shader on first use and a new atlas when a
    // font is added, and drops the old one, while the frame draws.
    RUDOMaterial mRenderMaterial;
    bool mRenderHasShader = false;
    double mLastFrameTime = -1.0;
    float mDisplayW = 0, mDisplayH = 0;
    bool mMouseCaptured = false;
    bool mKeyboardCaptured = false;
    bool mTextInput = false;
    // Frames whose callback left windows or stacks open (closed and reported).
    uint32_t mUnbalancedFrames = 0;
    RUDOLuaOwnedRef mCallback;

    JBStrongPtr<RUDOShader> mShader;
    JBStrongPtr<RUDOShaderProgram> mProgram;
    JBStrongPtr<RUDOImageTexture> mAtlas;
    JBStrongPtr<RUDOVertexFormat> mFormat;
    JBStrongPtr<RUDOVertexArray> mVertexArray;
    JBStrongPtr<RUDOVertexBuffer> mVertexBuffer;
    JBStrongPtr<RUDOIndexBuffer> mIndexBuffer;
    RUDOMaterial mMaterial;
    RUDOBlendMode mBlendMode;

private:
    struct PendingFont {
        std::string path;
        float size;
    };
    void RebuildAtlas();
    void RaiseCaptureEvents();
    // The copy Draw reads, and the visibility and material (null: no
    // shader yet) that go with it.
    const RUDOImGuiDrawData& DrawingCopy(bool& visible, const RUDOMaterial*& material) const;

    std::vector<PendingFont> mPendingFonts;
    RUDOImGuiMouseInput mMouse;
    ImGuiContext* mContext = nullptr;
    std::atomic<bool> mEnabled{true};  // read by the render thread's Draw
    bool mInitialised = false;
    bool mSaidNotInitialised = false;
};
