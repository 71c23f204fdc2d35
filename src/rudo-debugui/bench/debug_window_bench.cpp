// A debug window of 1000 widgets (texts, buttons, sliders and check boxes
// in turn) built and drawn per frame: from a Lua frame callback through the
// bindings, beside the same widgets built by the library called directly
// from C++; both frames are captured and drawn by the prop into the same
// vertex cache of a recording command interface. Prints frames per second,
// the frame time against a 60 Hz budget, and the ratio.
//
//   rudo-debugui_debug_window_bench [frames [repetitions]]   (defaults 300 and 5)
//   (JB_BENCH_SMOKE set: 3 frames, 1 repetition, a run check only)
#include <imgui.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../rudo-gfx/bench/GfxBenchContext.h"
#include "jb-core/JBContext.h"
#include "rudo-debugui/RUDOImGui.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/RUDOLuaState.h"
#include "rudo-sim/RUDOAction.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOSim.h"
#include "testing/JBBenchTiming.h"

namespace {

constexpr int kBenchWidgets = 1000;

const char* const kBenchScript = R"(
    local labels = {}
    for i = 1, 1000 do labels[i] = 'w' .. i end
    local values, checks = {}, {}
    for i = 1, 1000 do values[i], checks[i] = 0.5, false end
    ui:setCallback(function(ui)
        ui.SetNextWindowPos(0, 0, 1)
        ui.SetNextWindowSize(1280, 720, 1)
        ui.Begin('bench')
        for i = 1, 1000 do
            local k = i % 4
            if k == 0 then ui.Text(labels[i])
            elseif k == 1 then ui.Button(labels[i])
            elseif k == 2 then local _, v = ui.SliderFloat(labels[i], values[i], 0, 1) values[i] = v
            else local _, c = ui.Checkbox(labels[i], checks[i]) checks[i] = c end
        end
        ui.End()
    end)
)";

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    const long frames = argc > 1 ? std::atol(argv[1]) : smoke ? 3 : 300;
    const int runs = argc > 2 ? std::atoi(argv[2]) : smoke ? 1 : 5;
    if (frames <= 0 || runs <= 0) return 1;

    gfxbench::RecordingContext opened = gfxbench::OpenRecordingContext();
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::Affirm();
    runtime->OpenStandardLibs();
    RUDONodeMgr::Affirm();
    RUDOActionStackMgr::Affirm();
    RUDOSim* sim = RUDOSim::Affirm();
    RUDOMaterialMgr::Affirm();
    RUDOShaderMgr::Affirm();
    RUDOVertexFormatMgr::Affirm();
    RUDORegisterLuaClasses<RUDOImGui>();
    gfxbench::Recorder& recorder = *opened.recorder;
    RUDOGfxState& state = opened.mgr->GetGfxState();

    RUDOImGui* ui = nullptr;
    {
        RUDOScopedLuaState L;
        runtime->GetScopedState(L);
        const std::string make = "ui = RUDOImGui.new() ui:init() ui:setSize(1280, 720)";
        if (luaL_dostring(L, make.c_str()) != 0 || luaL_dostring(L, kBenchScript) != 0) {
            std::printf("debug_window_bench: %s\n", lua_tostring(L, -1));
            return 1;
        }
        lua_getglobal(L, "ui");
        ui = L.GetLuaObject<RUDOImGui>(-1, false);
    }
    if (!ui) return 1;
    double t = 0;
    auto draw = [&] {
        ui->Update();
        ui->Draw(0);
        state.FlushToGPU();
        recorder.GetStream().Clear();
    };
    auto viaLua = [&](long count) {
        for (long f = 0; f < count; ++f) {
            sim->mSimTime = (t += 1.0 / 60);
            ui->StepFrame();
            draw();
        }
    };
    // The same widgets from C++, in the prop's own context and frame rhythm.
    std::vector<std::string> labels(kBenchWidgets + 1);
    for (int i = 1; i <= kBenchWidgets; ++i) labels[size_t(i)] = "w" + std::to_string(i);
    std::vector<float> values(kBenchWidgets + 1, 0.5f);
    std::vector<char> checks(kBenchWidgets + 1, 0);
    auto direct = [&](long count) {
        for (long f = 0; f < count; ++f) {
            ImGui::SetCurrentContext(ui->GetContext());
            ImGuiIO& io = ImGui::GetIO();
            io.DeltaTime = 1.0f / 60;
            io.DisplaySize = ImVec2(1280, 720);
            ImGui::NewFrame();
            ImGui::SetNextWindowPos(ImVec2(0, 0), 1);
            ImGui::SetNextWindowSize(ImVec2(1280, 720), 1);
            bool open = true;  // the binding always hands the library an open flag
            ImGui::Begin("bench", &open);
            for (int i = 1; i <= kBenchWidgets; ++i) {
                const char* label = labels[size_t(i)].c_str();
                switch (i % 4) {
                    case 0: ImGui::Text("%s", label); break;
                    case 1: ImGui::Button(label); break;
                    case 2: ImGui::SliderFloat(label, &values[size_t(i)], 0, 1); break;
                    default: {
                        bool c = checks[size_t(i)] != 0;
                        ImGui::Checkbox(label, &c);
                        checks[size_t(i)] = c;
                    }
                }
            }
            ImGui::End();
            ImGui::Render();
            draw();
        }
    };
    viaLua(2);  // the window appears from its second frame
    direct(2);
    // Both build the same window: the same vertex count captured.
    viaLua(1);
    const uint64_t luaBytes = ui->mDrawData.mUsed;
    direct(1);
    const uint64_t directBytes = ui->mDrawData.mUsed;
    if (luaBytes != directBytes || luaBytes == 0) {
        std::printf("debug_window_bench: the frames capture %llu and %llu bytes\n",
                    static_cast<unsigned long long>(luaBytes), static_cast<unsigned long long>(directBytes));
        return 1;
    }
    double tl = 0, td = 0;
    jbbench::BestPair(
        runs, [&] { viaLua(frames); }, [&] { direct(frames); }, &tl, &td);
    std::printf("%d widgets a frame, %ld frames, best of %d runs:\n", kBenchWidgets, frames, runs);
    std::printf("%-40s engine %10.1f   library from C++ %10.1f   ratio %.2f\n",
                "frames/s built and drawn:", frames / tl, frames / td, (frames / tl) / (frames / td));
    std::printf("%-40s engine %10.3f   library from C++ %10.3f   (budget 16.667)\n", "ms a frame:", 1000 * tl / frames,
                1000 * td / frames);

    {
        RUDOScopedLuaState L;
        runtime->GetScopedState(L);
        luaL_dostring(L, "ui = nil collectgarbage() collectgarbage()");
    }
    opened.mgr->SetActiveGfx(nullptr);
    runtime->Close();
    // The prop's destructor destroys its context and leaves none current
    // (the C++ frames above made it current last).
    if (ImGui::GetCurrentContext() != nullptr) {
        std::printf("debug_window_bench: the prop outlived the teardown\n");
        return 1;
    }
    JBContextMgr::Delete(opened.context);
    JBContextMgr::SetCurrent(nullptr);
    return 0;
}
