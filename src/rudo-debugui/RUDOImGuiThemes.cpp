// The three colour themes and the style values two of them set. Indices
// are the scripts' colour numbers (translated to the library's on write);
// a row whose alpha is negative is not written by that theme.
#include <imgui.h>

#include "rudo-debugui/RUDOImGui.h"
#include "rudo-debugui/RUDOImGuiCompat.h"
#include "rudo-debugui/RUDOImGuiFrame.h"

namespace {

struct ThemeColor {
    float r, g, b, a;
};
constexpr ThemeColor kNo = {0, 0, 0, -1};

const ThemeColor kThemeDark[55] = {{1, 1, 1, 1},
                                   {0.5f, 0.5f, 0.5f, 1},
                                   {0.06f, 0.06f, 0.06f, 0.94f},
                                   {1, 1, 1, 0},
                                   {0.08f, 0.08f, 0.08f, 0.94f},
                                   {0.43f, 0.43f, 0.5f, 0.5f},
                                   {0, 0, 0, 0},
                                   {0.2f, 0.21f, 0.22f, 0.54f},
                                   {0.4f, 0.4f, 0.4f, 0.4f},
                                   {0.18f, 0.18f, 0.18f, 0.67f},
                                   {0.04f, 0.04f, 0.04f, 1},
                                   {0.29f, 0.29f, 0.29f, 1},
                                   {0, 0, 0, 0.51f},
                                   {0.14f, 0.14f, 0.14f, 1},
                                   {0.02f, 0.02f, 0.02f, 0.53f},
                                   {0.31f, 0.31f, 0.31f, 1},
                                   {0.41f, 0.41f, 0.41f, 1},
                                   {0.51f, 0.51f, 0.51f, 1},
                                   {0.94f, 0.94f, 0.94f, 1},
                                   {0.51f, 0.51f, 0.51f, 1},
                                   {0.86f, 0.86f, 0.86f, 1},
                                   {0.44f, 0.44f, 0.44f, 0.4f},
                                   {0.46f, 0.47f, 0.48f, 1},
                                   {0.42f, 0.42f, 0.42f, 1},
                                   {0.7f, 0.7f, 0.7f, 0.31f},
                                   {0.7f, 0.7f, 0.7f, 0.8f},
                                   {0.48f, 0.5f, 0.52f, 1},
                                   {0.43f, 0.43f, 0.5f, 0.5f},
                                   {0.72f, 0.72f, 0.72f, 0.78f},
                                   {0.51f, 0.51f, 0.51f, 1},
                                   {0.91f, 0.91f, 0.91f, 0.25f},
                                   {0.81f, 0.81f, 0.81f, 0.67f},
                                   {0.46f, 0.46f, 0.46f, 0.95f},
                                   kNo,
                                   kNo,
                                   kNo,
                                   kNo,
                                   kNo,
                                   kNo,
                                   kNo,
                                   {0.61f, 0.61f, 0.61f, 1},
                                   {1, 0.43f, 0.35f, 1},
                                   {0.73f, 0.6f, 0.15f, 1},
                                   {1, 0.6f, 0, 1},
                                   kNo,
                                   kNo,
                                   kNo,
                                   kNo,
                                   kNo,
                                   {0.87f, 0.87f, 0.87f, 0.35f},
                                   {1, 1, 0, 0.9f},
                                   {0.6f, 0.6f, 0.6f, 1},
                                   {1, 1, 1, 0.7f},
                                   kNo,
                                   {0.8f, 0.8f, 0.8f, 0.35f}};

const ThemeColor kThemeHalfLife[55] = {{1, 1, 1, 1},
                                       {0.5f, 0.5f, 0.5f, 1},
                                       {0.29f, 0.34f, 0.26f, 1},
                                       {0.29f, 0.34f, 0.26f, 0},
                                       {0.24f, 0.27f, 0.2f, 1},
                                       {0.54f, 0.57f, 0.51f, 0.5f},
                                       {0.14f, 0.16f, 0.11f, 0.52f},
                                       {0.24f, 0.27f, 0.2f, 1},
                                       {0.27f, 0.3f, 0.23f, 1},
                                       {0.3f, 0.34f, 0.26f, 1},
                                       {0.24f, 0.27f, 0.2f, 1},
                                       {0.29f, 0.34f, 0.26f, 1},
                                       {0, 0, 0, 0.51f},
                                       {0.24f, 0.27f, 0.2f, 1},
                                       {0.35f, 0.42f, 0.31f, 1},
                                       {0.28f, 0.32f, 0.24f, 1},
                                       {0.25f, 0.3f, 0.22f, 1},
                                       {0.23f, 0.27f, 0.21f, 1},
                                       {0.59f, 0.54f, 0.18f, 1},
                                       {0.35f, 0.42f, 0.31f, 1},
                                       {0.54f, 0.57f, 0.51f, 0.5f},
                                       {0.29f, 0.34f, 0.26f, 0.4f},
                                       {0.35f, 0.42f, 0.31f, 1},
                                       {0.54f, 0.57f, 0.51f, 0.5f},
                                       {0.35f, 0.42f, 0.31f, 1},
                                       {0.35f, 0.42f, 0.31f, 0.6f},
                                       {0.54f, 0.57f, 0.51f, 0.5f},
                                       {0.14f, 0.16f, 0.11f, 1},
                                       {0.54f, 0.57f, 0.51f, 1},
                                       {0.59f, 0.54f, 0.18f, 1},
                                       {0.19f, 0.23f, 0.18f, 0},
                                       {0.54f, 0.57f, 0.51f, 1},
                                       {0.59f, 0.54f, 0.18f, 1},
                                       {0.35f, 0.42f, 0.31f, 1},
                                       {0.54f, 0.57f, 0.51f, 0.78f},
                                       {0.59f, 0.54f, 0.18f, 1},
                                       {0.24f, 0.27f, 0.2f, 1},
                                       {0.35f, 0.42f, 0.31f, 1},
                                       kNo,
                                       kNo,
                                       {0.61f, 0.61f, 0.61f, 1},
                                       {0.59f, 0.54f, 0.18f, 1},
                                       {1, 0.78f, 0.28f, 1},
                                       {1, 0.6f, 0, 1},
                                       kNo,
                                       kNo,
                                       kNo,
                                       kNo,
                                       kNo,
                                       {0.59f, 0.54f, 0.18f, 1},
                                       {0.73f, 0.67f, 0.24f, 1},
                                       {0.59f, 0.54f, 0.18f, 1},
                                       {1, 1, 1, 0.7f},
                                       {0.8f, 0.8f, 0.8f, 0.2f},
                                       {0.8f, 0.8f, 0.8f, 0.35f}};

const ThemeColor kThemeYoRHa[55] = {{0.341f, 0.29f, 0.289f, 1},
                                    {0.341f, 0.29f, 0.289f, 0.8f},
                                    {0.855f, 0.831f, 0.735f, 1},
                                    {0.855f, 0.831f, 0.735f, 1},
                                    {0.855f, 0.831f, 0.735f, 1},
                                    {0, 0, 0, 0},
                                    {0, 0, 0, 0},
                                    {0.341f, 0.29f, 0.289f, 0.8f},
                                    {0.855f, 0.831f, 0.735f, 1},
                                    {0.855f, 0.831f, 0.735f, 1},
                                    {0.341f, 0.29f, 0.289f, 1},
                                    {0.855f, 0.831f, 0.735f, 1},
                                    {0, 0, 0, 0.51f},
                                    {0.11f, 0.11f, 0.11f, 1},
                                    {0.06f, 0.06f, 0.06f, 0.53f},
                                    {0.21f, 0.21f, 0.21f, 1},
                                    {0.47f, 0.47f, 0.47f, 1},
                                    {0.81f, 0.83f, 0.81f, 1},
                                    {0.78f, 0.55f, 0.21f, 1},
                                    {0.91f, 0.64f, 0.13f, 1},
                                    {0.91f, 0.64f, 0.13f, 1},
                                    {0.341f, 0.29f, 0.289f, 1},
                                    {0.855f, 0.831f, 0.735f, 1},
                                    {0.855f, 0.831f, 0.735f, 1},
                                    {0.341f, 0.29f, 0.289f, 1},
                                    {0.91f, 0.64f, 0.13f, 1},
                                    {0.93f, 0.65f, 0.14f, 1},
                                    {0.341f, 0.29f, 0.289f, 1},
                                    {0.91f, 0.64f, 0.13f, 1},
                                    {0.78f, 0.55f, 0.21f, 1},
                                    {0.21f, 0.21f, 0.21f, 1},
                                    {0.91f, 0.64f, 0.13f, 1},
                                    {0.78f, 0.55f, 0.21f, 1},
                                    {0.51f, 0.36f, 0.15f, 1},
                                    {0.91f, 0.64f, 0.13f, 1},
                                    {0.78f, 0.55f, 0.21f, 1},
                                    {0.07f, 0.1f, 0.15f, 0.97f},
                                    {0.14f, 0.26f, 0.42f, 1},
                                    kNo,
                                    kNo,
                                    {0.341f, 0.29f, 0.289f, 1},
                                    {1, 0.43f, 0.35f, 1},
                                    {0.9f, 0.7f, 0, 1},
                                    {1, 0.6f, 0, 1},
                                    kNo,
                                    kNo,
                                    kNo,
                                    kNo,
                                    kNo,
                                    {0.855f, 0.831f, 0.735f, 1},
                                    {1, 1, 0, 0.9f},
                                    {0.26f, 0.59f, 0.98f, 1},
                                    {1, 1, 1, 0.7f},
                                    {0.8f, 0.8f, 0.8f, 0.2f},
                                    {0.8f, 0.8f, 0.8f, 0.35f}};

void ThemeApply(const ThemeColor (&colors)[55]) {
    ImGuiStyle& style = ImGui::GetStyle();
    for (int32_t i = 0; i < 55; ++i) {
        const int32_t target = RUDOImGuiCompat::Col(i);
        if (colors[i].a < 0 || target < 0) continue;
        style.Colors[target] = ImVec4(colors[i].r, colors[i].g, colors[i].b, colors[i].a);
    }
}

}  // namespace

// Each theme keeps the caller's context current (a theme set on one prop
// from another prop's frame callback).
void RUDOImGui::ThemeDark() {
    RUDOImGuiFrame::ContextKeeper keep;
    if (MakeCurrent()) ThemeApply(kThemeDark);
}

void RUDOImGui::ThemeHalfLife() {
    RUDOImGuiFrame::ContextKeeper keep;
    if (!MakeCurrent()) return;
    ThemeApply(kThemeHalfLife);
    ImGuiStyle& s = ImGui::GetStyle();
    s.WindowRounding = 0;
    s.ChildRounding = 0;
    s.PopupRounding = 0;
    s.FrameRounding = 0;
    s.FrameBorderSize = 1;
    s.ScrollbarRounding = 0;
    s.GrabRounding = 0;
    s.TabRounding = 0;
}

void RUDOImGui::ThemeYoRHa() {
    RUDOImGuiFrame::ContextKeeper keep;
    if (!MakeCurrent()) return;
    ThemeApply(kThemeYoRHa);
    ImGuiStyle& s = ImGui::GetStyle();
    s.WindowRounding = 0;
    s.WindowTitleAlign = ImVec2(1, 0.5f);
    s.WindowMenuButtonPosition = ImGuiDir_Right;
    s.PopupRounding = 0;
    s.FramePadding = ImVec2(4, 2);
    s.FrameRounding = 0;
    s.ItemSpacing = ImVec2(10, 2);
    s.IndentSpacing = 12;
    s.ScrollbarSize = 10;
    s.ScrollbarRounding = 0;
    s.GrabRounding = 4;
    s.TabRounding = 0;
    s.DisplaySafeAreaPadding = ImVec2(4, 4);
}
