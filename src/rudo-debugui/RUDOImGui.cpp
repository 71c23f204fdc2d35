// The debug interface prop: life cycle; frame; render resources; capture;
// drawing; input, fonts and style.
#include "rudo-debugui/RUDOImGui.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <lua.hpp>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "jb-core/jb_alloc.h"
#include "jb-core/jb_assert.h"
#include "jb-gfx/JBGfxDevice.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "jb-math/JBColor.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-debugui/RUDOImGuiCompat.h"
#include "rudo-debugui/RUDOImGuiFontData.h"
#include "rudo-debugui/RUDOImGuiFrame.h"
#include "rudo-debugui/RUDOImGuiRecovery.h"
#include "rudo-debugui/RUDOImGuiDX10Code.h"
#include "rudo-debugui/RUDOImGuiShaderSources.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/state/RUDOGfxStateCPUCache.h"
#include "rudo-gfx/textures/RUDOImageTexture.h"
#include "rudo-gfx/vertices/RUDOIndexBuffer.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/shaders/RUDOShaderProgram.h"
#include "rudo-gfx/shaders/RUDOShaderUniform.h"
#include "rudo-gfx/shaders/RUDOShaderUniformFormat.h"
#include "rudo-gfx/vertices/RUDOVertexArray.h"
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-sim/RUDOSim.h"

namespace {

char gUiClipboard[16384];

const char* UiClipboardGet(void*) {
    RUDOSim* sim = RUDOSim::Get();
    if (!sim || !sim->mClipboardRead) return nullptr;
    gUiClipboard[0] = 0;
    sim->mClipboardRead(gUiClipboard, static_cast<int>(sizeof gUiClipboard));
    gUiClipboard[sizeof gUiClipboard - 1] = 0;
    return gUiClipboard;
}

void UiClipboardSet(void*, const char* text) {
    RUDOSim* sim = RUDOSim::Get();
    if (sim && sim->mClipboardWrite) sim->mClipboardWrite(text ? text : "");
}

// Reads a whole file through the engine's file system; false when there is
// none or it is empty or too large.
bool UiReadFont(const char* path, std::string& bytes) {
    JBVfsFile* f = path ? jb_fopen(path, "rb") : nullptr;
    if (!f) return false;
    char chunk[8192];
    for (size_t n; (n = jb_fread(chunk, 1, sizeof chunk, f)) > 0 && bytes.size() <= 64u * 1024u * 1024u;)
        bytes.append(chunk, n);
    jb_fclose(f);
    return !bytes.empty() && bytes.size() <= 64u * 1024u * 1024u;
}

// True when the library builds an atlas of the font alone: a file that
// passes the check may still be one its rasteriser cannot read, and a
// failed build would leave the prop's own atlas half made.
bool UiFontBuilds(const std::string& bytes, float px) {
    ImFontAtlas trial;
    ImFontConfig config;
    config.FontDataOwnedByAtlas = false;
    trial.AddFontFromMemoryTTF(const_cast<char*>(bytes.data()), static_cast<int>(bytes.size()), px, &config);
    return trial.Build();
}

// Adds a font file at `px` pixels (the atlas takes over a copy in the
// library's allocator). Null when it cannot be read (`missing`) or is no
// font the library can use (`why` says what is wrong).
ImFont* UiAddFont(ImFontAtlas& atlas, const char* path, float px, bool& missing, const char*& why) {
    std::string bytes;
    missing = !UiReadFont(path, bytes);
    why = missing ? "cannot be read"
                  : RUDOImGuiFontData::Refusal(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (!why && !(px > 0 && px <= 1024)) why = "a size outside 0 to 1024 pixels";
    if (!why && !UiFontBuilds(bytes, px)) why = "not read by the library's rasteriser";
    if (why) return nullptr;
    void* block = ImGui::MemAlloc(bytes.size());
    std::memcpy(block, bytes.data(), bytes.size());
    return atlas.AddFontFromMemoryTTF(block, static_cast<int>(bytes.size()), px);
}

void UiRecoverReport(void* prop, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    RUDOLogMgr::LogF(nullptr, LOG_ERROR, "RUDOImGui %p: unbalanced frame closed: %s\n", prop, text);
}

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle

RUDOImGui::RUDOImGui() { JB_RTTI_INIT(RUDOGraphicsProp, RUDOAction); }

RUDOImGui::~RUDOImGui() {
    if (mContext) {
        // A prop collected while another one's frame runs leaves that
        // frame's context current.
        RUDOImGuiFrame::ContextKeeper keep;
        keep.Forget(mContext);
        ImGui::SetCurrentContext(mContext);
        RUDOImGuiCompat::ForgetContext(mContext);
        ImGui::DestroyContext(mContext);
        mContext = nullptr;
    }
    mCallback.Clear();
}

bool RUDOImGui::MakeCurrent() const {
    if (!mContext) return false;
    ImGui::SetCurrentContext(mContext);
    return true;
}

void RUDOImGui::Init() {
    if (mInitialised) return;
    RUDOImGuiFrame::ContextKeeper keep;  // also when called from another prop's frame
    mContext = ImGui::CreateContext();
    ImGui::SetCurrentContext(mContext);
    ImGuiIO& io = ImGui::GetIO();
    // The packaged library has neither docking nor multiple viewports: the
    // docking flag the scripts see is kept as a constant only.
    io.GetClipboardTextFn = UiClipboardGet;
    io.SetClipboardTextFn = UiClipboardSet;
    RUDOImGuiCompat::InstallKeyMap(io);
    CreateRenderResources();
    io.IniFilename = nullptr;
    ThemeDark();
}

// ---------------------------------------------------------------------------
// Frame

void RUDOImGui::OnUpdate(double) {
    StepFrame();
    ScheduleUpdate();
}

void RUDOImGui::RaiseCaptureEvents() {
    const ImGuiIO& io = ImGui::GetIO();
    struct Flag {
        bool now;
        bool& remembered;
        uint32_t on, off;
    } flags[3] = {{io.WantCaptureMouse, mMouseCaptured, EVENT_CAPTURE_MOUSE, EVENT_RELEASE_MOUSE},
                  {io.WantCaptureKeyboard, mKeyboardCaptured, EVENT_CAPTURE_KEYBOARD, EVENT_RELEASE_KEYBOARD},
                  {io.WantTextInput, mTextInput, EVENT_START_TEXTINPUT, EVENT_STOP_TEXTINPUT}};
    for (Flag& f : flags) {
        if (f.now == f.remembered) continue;
        f.remembered = f.now;
        InvokeListenerWithSelf(f.now ? f.on : f.off);
        ImGui::SetCurrentContext(mContext);  // a listener may have switched it
    }
}

void RUDOImGui::StepFrame() {
    if (!mInitialised && !mSaidNotInitialised) {
        // Started but never set up: every frame would be empty, silently.
        mSaidNotInitialised = true;
        RUDOLogReporter::LogF(nullptr, LOG_WARNING,
                              "RUDOImGui: started, but the interface was never set up, so it shows nothing: call "
                              "ui:init() before anything else\n");
    }
    if (!mInitialised || !mEnabled) return;
    ImGui::SetCurrentContext(mContext);
    RUDOSim* sim = RUDOSim::Get();
    const double now = sim ? sim->mSimTime : 0.0;
    ImGuiIO& io = ImGui::GetIO();
    // The library refuses a zero step after its first frame.
    const float dt = mLastFrameTime < 0 ? 0.0f : static_cast<float>(now - mLastFrameTime);
    io.DeltaTime = ImGui::GetFrameCount() > 0 && !(dt > 0) ? 1e-6f : dt;
    mLastFrameTime = now;
    RaiseCaptureEvents();
    // The script stack as it was: a return to the recovery point below
    // leaves the interrupted callback's values on it (its own frames ran on
    // a thread of their own, left behind whole).
    RUDOScopedLuaState stack;
    if (RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive()) runtime->GetScopedState(stack);
    RUDOImGuiRecovery::BeginFrameStep();
    // A return to the recovery point skips RunFrame's own close of the frame.
    ImGuiContext* const outerFrame = RUDOImGuiFrame::Current();
    void* recovery = jb_set_assert_recovery(jb_calloc(1, JB_ASSERT_RECOVERY_SIZE));
    volatile bool recovered = true;  // read after a return to the recovery point
    if (JB_ASSERT_SETJMP(recovery) == 0) {
        RunFrame();
        recovered = false;
    }
    jb_set_assert_recovery(nullptr);
    RUDOImGuiFrame::Open(outerFrame);
    const bool refused = RUDOImGuiRecovery::EndFrameStep();
    // An abandoned frame leaves the library's state half changed: the prop
    // runs and draws no more.
    if (recovered || refused) {
        mEnabled = false;
        RUDOLogMgr::LogF(nullptr, LOG_ERROR, "RUDOImGui %p: frame abandoned after a failed check; disabled\n",
                         static_cast<void*>(this));
    }
}

namespace {

// The body of the thread the frame callback runs on: the callback and the
// prop below it, called with the runtime's error report.
int UiCallbackThread(lua_State* L) {
    RUDOLuaState(L).DebugCall(1, 0);
    return 0;
}

}  // namespace

void RUDOImGui::RunFrame() {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(mDisplayW > 0 ? mDisplayW : 0, mDisplayH > 0 ? mDisplayH : 0);
    io.DisplayFramebufferScale = ImVec2(1, 1);
    mMouse.BeforeFrame(io);
    ImGui::NewFrame();
    mMouse.AfterFrameRead();
    RUDOImGuiCompat::BeginFrameGuard();
    if (RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive(); runtime && !mCallback.IsEmpty()) {
        RUDOScopedLuaState state;
        runtime->GetScopedState(state);
        // A thread of its own, so that a return to the frame step's recovery
        // point leaves no frames of the main thread behind.
        lua_State* thread = lua_newthread(state);
        lua_pushcfunction(thread, UiCallbackThread);
        if (mCallback.PushRef(state)) {
            lua_xmove(state, thread, 1);
            if (PushLuaUserdata(state)) {
                lua_xmove(state, thread, 1);
                ImGuiContext* const outer = RUDOImGuiFrame::Open(mContext);
                lua_resume(thread, 2);
                RUDOImGuiFrame::Open(outer);
            }
        }
    }
    ImGui::SetCurrentContext(mContext);  // the callback may have made another current
    // A refused library call leaves the frame half built: it is not rendered.
    if (RUDOImGuiRecovery::StepAbandoned()) return;
    // A callback that stopped half way (a script error, a missing End) leaves
    // windows and stacks open; the library would abort on them at Render.
    if (RUDOImGuiCompat::FrameUnbalanced()) {
        ++mUnbalancedFrames;
        ImGui::ErrorCheckEndFrameRecover(UiRecoverReport, this);
    }
    ImGui::Render();
    std::vector<PendingFont> fonts;
    fonts.swap(mPendingFonts);
    for (const PendingFont& f : fonts) SetFont(f.path.c_str(), f.size);
}

// ---------------------------------------------------------------------------
// Render resources

void RUDOImGui::RebuildAtlas() {
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    JBStrongPtr<RUDOImageTexture> texture(new RUDOImageTexture());
    texture->Init(static_cast<uint32_t>(w), static_cast<uint32_t>(h), JBColorFormat::RGBA_8888,
                  RUDOImage::PIXEL_FMT_TRUECOLOR);
    for (int y = 0; y < h; ++y)
        std::memcpy(texture->GetRowAddrMutable(static_cast<uint32_t>(y)), pixels + size_t(y) * size_t(w) * 4,
                    size_t(w) * 4);
    texture->SetWrap(JGL_WRAP_MODE_REPEAT);
    texture->SetFilter(JGL_SAMPLE_LINEAR, JGL_SAMPLE_LINEAR);
    texture->mDebugName = "debug interface font atlas";
    texture->Invalidate();
    mAtlas = texture;
    io.Fonts->SetTexID(static_cast<ImTextureID>(mAtlas.Get()));
    if (mShader) mMaterial.SetTexture(mAtlas.Get());
}

void RUDOImGui::CreateRenderResources() {
    if (mInitialised) return;
    ImGuiIO& io = ImGui::GetIO();
    // The game's own default font when it has one, else the library's.
    bool missing = false;
    const char* why = nullptr;
    ImFont* font = UiAddFont(*io.Fonts, "imgui_font.ttf", 18.0f, missing, why);
    if (!font && !missing) RUDOLogMgr::LogF(nullptr, LOG_ERROR, "RUDOImGui: imgui_font.ttf not used: %s\n", why);
    if (!font) io.Fonts->AddFontDefault();
    RebuildAtlas();
    if (font) io.FontDefault = font;

    mFormat = new RUDOVertexFormat();
    mFormat->DeclareAttribute(0, JGL_TYPE_FLOAT, 2, RUDOVertexFormat::ATTRIBUTE_COORD, false);
    mFormat->DeclareAttribute(1, JGL_TYPE_FLOAT, 2, RUDOVertexFormat::ATTRIBUTE_TEX_COORD, false);
    mFormat->DeclareAttribute(2, JGL_TYPE_UNSIGNED_BYTE, 4, RUDOVertexFormat::ATTRIBUTE_COLOR, true);

    RUDOShaderProgram* program = new RUDOShaderProgram();
    mProgram = program;
    program->SetVertexAttribute(0, "position", JGL_ATTRIBUTE_TYPE_VEC2);
    program->SetVertexAttribute(1, "uv", JGL_ATTRIBUTE_TYPE_VEC2);
    program->SetVertexAttribute(2, "color", JGL_ATTRIBUTE_TYPE_RGBA8);
    JBGfxDevice* device = JBGfxDeviceMgr::GetCurrentDevice();
    const std::string name = device ? device->GetName() : "";
    const char* const uniforms[2] = {"mtxModelToWorld", "mtxWorldToClip"};
    const uint32_t globals[2] = {RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX, RUDOGfxStateCPUCache::WORLD_TO_CLIP_MTX};
    if (name == "GL3" || name == "DX10") {
        RUDOShaderUniformFormat* format = new RUDOShaderUniformFormat();
        format->SetMemoryLayout(RUDOShaderUniformFormat::MEMORY_LAYOUT_STD140);
        format->ReserveUniforms(2);
        for (uint32_t i = 0; i < 2; ++i)
            format->DeclareUniform(i, uniforms[i], RUDOShaderUniform::UNIFORM_TYPE_FLOAT,
                                   RUDOShaderUniform::UNIFORM_WIDTH_MATRIX_4X4, 1);
        program->ReserveUniformBlocks(1);
        program->DeclareUniformBlock(0, "Main", format, name == "DX10" ? 1 : -1, 0);
        if (name == "DX10") {
            RUDOImGuiKnowDX10Code();  // compiled when the engine was built
            program->Load(kUiDX10Vertex, kUiDX10Pixel);
        } else {
            program->Load(kUiGL3Vertex, kUiGL3Fragment);
        }
        program->ReserveGlobals(2);
        for (uint32_t i = 0; i < 2; ++i) program->SetGlobal(i, globals[i], 1, i, 0);
    } else {
        program->ReserveUniforms(2);
        for (uint32_t i = 0; i < 2; ++i)
            program->DeclareUniform(i, uniforms[i], RUDOShaderUniform::UNIFORM_TYPE_FLOAT,
                                    RUDOShaderUniform::UNIFORM_WIDTH_MATRIX_4X4, 1);
        program->Load(kUiPlainVertex, kUiPlainFragment);
        program->ReserveGlobals(2);
        for (uint32_t i = 0; i < 2; ++i) program->SetGlobal(i, globals[i], 0, i, 0);
    }

    mVertexBuffer = new RUDOVertexBuffer();
    mVertexBuffer->SetFormat(mFormat.Get());
    mVertexBuffer->SetUsageHint(RUDOGfxBuffer::BUFFER_USAGE_STREAM_DRAW);
    mVertexBuffer->Reserve(32);
    mIndexBuffer = new RUDOIndexBuffer();
    mIndexBuffer->SetIndexSize(2);
    mIndexBuffer->SetUsageHint(RUDOGfxBuffer::BUFFER_USAGE_STREAM_DRAW);
    mIndexBuffer->Reserve(32);
    mVertexArray = new RUDOVertexArray();
    mVertexArray->ReserveVertexBuffers(1);
    mVertexArray->SetVertexBuffer(0, mVertexBuffer.Get(), mFormat.Get());
    mInitialised = true;
}

void RUDOImGui::AffirmMaterial() {
    if (mShader || !mProgram) return;
    mShader = new RUDOShader();
    mShader->SetProgram(mProgram.Get());
    mBlendMode.SetBlend(JGL_BLEND_MODE_ADD, JGL_BLEND_FACTOR_SRC_ALPHA, JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA);
    mMaterial.SetBlendMode(mBlendMode);
    mMaterial.SetCullMode(0);
    mMaterial.SetDepthMask(false);
    mMaterial.SetDepthTest(JGL_DEPTH_ALWAYS);
    mMaterial.SetShader(mShader.Get());
    mMaterial.SetTexture(mAtlas.Get());
}

// ---------------------------------------------------------------------------
// Capture

void RUDOImGuiDrawData::Clear() {
    mLists.clear();
    mCommands.clear();
    mUsed = 0;
}

void RUDOImGuiDrawData::Capture(const ImDrawData* data) {
    Clear();
    if (!data || !data->Valid) return;
    mLists.resize(static_cast<size_t>(data->CmdListsCount));
    auto append = [this](const void* bytes, uint64_t n) {
        if (mBytes.size() < mUsed + n) mBytes.resize(mUsed + n);
        if (n) std::memcpy(mBytes.data() + mUsed, bytes, n);
        mUsed += n;
    };
    for (int i = 0; i < data->CmdListsCount; ++i) {
        const ImDrawList* list = data->CmdLists[i];
        List& rec = mLists[size_t(i)];
        rec.vertexOffset = mUsed;
        rec.vertexBytes = uint64_t(list->VtxBuffer.Size) * VERTEX_SIZE;
        append(list->VtxBuffer.Data, rec.vertexBytes);
        rec.indexOffset = mUsed;
        rec.indexBytes = uint64_t(list->IdxBuffer.Size) * 2;
        append(list->IdxBuffer.Data, rec.indexBytes);
        rec.firstCommand = static_cast<uint32_t>(mCommands.size());
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            Command c;
            c.clip[0] = cmd.ClipRect.x, c.clip[1] = cmd.ClipRect.y;
            c.clip[2] = cmd.ClipRect.z, c.clip[3] = cmd.ClipRect.w;
            c.elements = cmd.ElemCount;
            c.callback = cmd.UserCallback != nullptr;
            mCommands.push_back(c);
        }
        rec.endCommand = static_cast<uint32_t>(mCommands.size());
    }
}

bool RUDOImGuiDrawData::LoadList(uint32_t index, RUDOVertexBuffer& vb, RUDOIndexBuffer& ib) const {
    if (index >= mLists.size()) return false;
    const List& rec = mLists[index];
    vb.Reserve(rec.vertexBytes);
    if (rec.vertexBytes) vb.WriteBytes(mBytes.data() + rec.vertexOffset, rec.vertexBytes);
    vb.ScheduleFullUpload();
    ib.Reserve(rec.indexBytes);
    if (rec.indexBytes) ib.WriteBytes(mBytes.data() + rec.indexOffset, rec.indexBytes);
    ib.ScheduleFullUpload();
    return true;
}

void RUDOImGui::Update() {
    if (!mContext) return;
    RUDOGraphicsProp::Update();
    ImGui::SetCurrentContext(mContext);
    AffirmMaterial();
    const ImGuiIO& io = ImGui::GetIO();
    // At least a pixel each way, in floats: a size past the int range has
    // no int form.
    const float w = io.DisplaySize.x * io.DisplayFramebufferScale.x;
    const float h = io.DisplaySize.y * io.DisplayFramebufferScale.y;
    if (w >= 1.0f && h >= 1.0f) mDrawData.Capture(ImGui::GetDrawData());
    else mDrawData.Clear();
}

void RUDOImGui::CaptureRenderState() {
    RUDOGraphicsProp::CaptureRenderState();
    mRenderVisible = IsVisible();
    mRenderMaterial = mMaterial;
    mRenderHasShader = mShader != nullptr;
    mRenderDrawData.mBytes.resize(mDrawData.mUsed);
    if (mDrawData.mUsed) std::memcpy(mRenderDrawData.mBytes.data(), mDrawData.mBytes.data(), mDrawData.mUsed);
    mRenderDrawData.mUsed = mDrawData.mUsed;
    mRenderDrawData.mCommands = mDrawData.mCommands;
    mRenderDrawData.mLists = mDrawData.mLists;
}

// ---------------------------------------------------------------------------
// Drawing

const RUDOImGuiDrawData& RUDOImGui::DrawingCopy(bool& visible, const RUDOMaterial*& material) const {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    // Under the captured-state rule the render thread reads only what the
    // hand-over copied: the lists, the visibility and the material of that
    // moment.
    const bool captured = render && render->UsesCapturedState();
    visible = captured ? mRenderVisible : IsVisible();
    if (captured) material = mRenderHasShader ? &mRenderMaterial : nullptr;
    else material = mShader ? &mMaterial : nullptr;
    return captured ? mRenderDrawData : mDrawData;
}

void RUDOImGui::Draw(int32_t) {
    bool visible = false;
    const RUDOMaterial* material = nullptr;
    const RUDOImGuiDrawData& copy = DrawingCopy(visible, material);
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    RUDOMaterialMgr* materials = RUDOMaterialMgr::Get();
    if (!visible || !mInitialised || !mEnabled || copy.mLists.empty() || !gfx || !materials || !material) return;
    RUDOGfxState& state = gfx->GetGfxState();
    auto noBuffers = [&state] {
        state.SetIndexBuffer(nullptr);
        state.SetVertexBuffer(nullptr);
        state.SetVertexArray(nullptr);
        state.ApplyStateChanges();
    };
    noBuffers();
    LoadGfxState();
    LoadVertexTransform();
    LoadUVTransform();
    materials->Push(material);
    materials->LoadGfxState();
    materials->Pop();
    noBuffers();
    RUDOVertexArray& va = *mVertexArray.Get();
    RUDOVertexBuffer& vb = *mVertexBuffer.Get();
    RUDOIndexBuffer& ib = *mIndexBuffer.Get();
    // The vertex array carries the vertex buffer: binding it before each
    // list's upload keeps the format's attribute pointers valid.
    if (state.SetVertexArray(&va)) {
        for (uint32_t i = 0; i < copy.mLists.size(); ++i) {
            copy.LoadList(i, vb, ib);
            vb.Affirm();
            ib.Affirm();
            state.SetVertexArray(nullptr);
            state.SetVertexArray(&va);
            if (!state.SetIndexBuffer(&ib)) continue;
            const RUDOImGuiDrawData::List& rec = copy.mLists[i];
            uint32_t first = 0;
            for (uint32_t c = rec.firstCommand; c < rec.endCommand; ++c) {
                const RUDOImGuiDrawData::Command& cmd = copy.mCommands[c];
                if (!cmd.callback && cmd.elements) {
                    JBMetaRect<float> clip;
                    clip.xMin = cmd.clip[0], clip.yMin = cmd.clip[1];
                    clip.xMax = cmd.clip[2], clip.yMax = cmd.clip[3];
                    state.SetScissorRect(clip);
                    state.DrawPrims(JGL_PRIM_TRIANGLES, first, cmd.elements);
                }
                first += cmd.elements;
            }
            state.SetIndexBuffer(nullptr);
        }
        state.SetVertexArray(nullptr);
    }
    state.ClearScissorRect();
    PopGfxState();
}

// ---------------------------------------------------------------------------
// Input, fonts and style

void RUDOImGui::SendKey(uint32_t key, bool down) {
    if (!mContext) return;
    ImGuiIO& io = mContext->IO;
    RUDOImGuiCompat::ApplyKey(io, key, down);
}

void RUDOImGui::SendModifiers(bool shift, bool ctrl, bool alt, bool super, bool shortcut) {
    if (!mContext) return;
    ImGuiIO& io = mContext->IO;
    RUDOImGuiCompat::ApplyKey(io, RUDOImGuiCompat::MOD_SHIFT, shift);
    RUDOImGuiCompat::ApplyKey(io, RUDOImGuiCompat::MOD_CTRL, ctrl);
    RUDOImGuiCompat::ApplyKey(io, RUDOImGuiCompat::MOD_ALT, alt);
    RUDOImGuiCompat::ApplyKey(io, RUDOImGuiCompat::MOD_SUPER, super);
    RUDOImGuiCompat::ApplyKey(io, RUDOImGuiCompat::MOD_SHORTCUT, shortcut);
}

void RUDOImGui::SendText(const char* text) {
    if (mContext && text) mContext->IO.AddInputCharactersUTF8(text);
}

void RUDOImGui::SendMouseMove(float x, float y) {
    if (mContext) mMouse.Move(mContext->IO, x, y);
}

void RUDOImGui::SendMouseButton(uint32_t button, bool down) {
    if (mContext) mMouse.Button(mContext->IO, button, down);
}

void RUDOImGui::SendMouseWheel(float x, float y) {
    if (!mContext) return;
    mContext->IO.MouseWheelH += x;
    mContext->IO.MouseWheel += y;
}

void RUDOImGui::SetFont(const char* path, float size) {
    if (!mContext) return;
    // The library locks its atlas while a frame is open (it would abort on
    // a change): a font asked for from the frame callback is added once
    // the frame has rendered.
    if (mContext->WithinFrameScope) {
        mPendingFonts.push_back({path ? path : "", size});
        return;
    }
    RUDOImGuiFrame::ContextKeeper keep;
    MakeCurrent();
    ImGuiIO& io = ImGui::GetIO();
    bool missing = false;
    const char* why = nullptr;
    ImFont* font = UiAddFont(*io.Fonts, path, size, missing, why);
    if (!font) {
        // The atlas and the font in use stay as they were.
        RUDOLogMgr::LogF(nullptr, LOG_ERROR, "RUDOImGui:setFont: %s refused: %s\n", path ? path : "(none)", why);
        return;
    }
    mAtlas = nullptr;
    io.Fonts->ClearTexData();
    io.Fonts->Build();
    RebuildAtlas();
    io.FontDefault = font;
}

void RUDOImGui::SetStyleColor(int32_t index, float r, float g, float b, float a) {
    RUDOImGuiFrame::ContextKeeper keep;
    if (!MakeCurrent()) return;
    const int32_t target = RUDOImGuiCompat::Col(index);
    if (target >= 0) ImGui::GetStyle().Colors[target] = ImVec4(r, g, b, a);
}
