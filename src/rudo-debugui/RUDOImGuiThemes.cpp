// The three colour themes and the style values two of them set. A theme is
// the rows of the colours it sets, by the library's colour names; a colour
// it has no row for keeps its value.
#include <imgui.h>

#include "rudo-debugui/RUDOImGui.h"
#include "rudo-debugui/RUDOImGuiFrame.h"

namespace {

// Channels run from 0 to 1 and alpha is not premultiplied: {1, 1, 1, 0} is a white that does not
// show.
struct ThemeColor {
    float r, g, b, a;
};
// One colour a theme sets; the colours it lists no row for keep their value.
struct ThemeRow {
    // Used directly as the index into the style's colour array, so the order of the rows in a
    // table does not matter; of two rows for one colour, the later would win.
    ImGuiCol_ color;
    ThemeColor value;
};

// 42 rows. The five tab colours and NavWindowingDimBg have none, so they stay as the theme before
// left them: after ThemeYoRHa, TabActive is still {0.78, 0.55, 0.21, 1}.
const ThemeRow kThemeDark[] = {
    {ImGuiCol_Text, {1, 1, 1, 1}},
    {ImGuiCol_TextDisabled, {0.5f, 0.5f, 0.5f, 1}},
    {ImGuiCol_WindowBg, {0.06f, 0.06f, 0.06f, 0.94f}},
    {ImGuiCol_ChildBg, {1, 1, 1, 0}},
    {ImGuiCol_PopupBg, {0.08f, 0.08f, 0.08f, 0.94f}},
    {ImGuiCol_Border, {0.43f, 0.43f, 0.5f, 0.5f}},
    {ImGuiCol_BorderShadow, {0, 0, 0, 0}},
    {ImGuiCol_FrameBg, {0.2f, 0.21f, 0.22f, 0.54f}},
    {ImGuiCol_FrameBgHovered, {0.4f, 0.4f, 0.4f, 0.4f}},
    {ImGuiCol_FrameBgActive, {0.18f, 0.18f, 0.18f, 0.67f}},
    {ImGuiCol_TitleBg, {0.04f, 0.04f, 0.04f, 1}},
    {ImGuiCol_TitleBgActive, {0.29f, 0.29f, 0.29f, 1}},
    {ImGuiCol_TitleBgCollapsed, {0, 0, 0, 0.51f}},
    {ImGuiCol_MenuBarBg, {0.14f, 0.14f, 0.14f, 1}},
    {ImGuiCol_ScrollbarBg, {0.02f, 0.02f, 0.02f, 0.53f}},
    {ImGuiCol_ScrollbarGrab, {0.31f, 0.31f, 0.31f, 1}},
    {ImGuiCol_ScrollbarGrabHovered, {0.41f, 0.41f, 0.41f, 1}},
    {ImGuiCol_ScrollbarGrabActive, {0.51f, 0.51f, 0.51f, 1}},
    {ImGuiCol_CheckMark, {0.94f, 0.94f, 0.94f, 1}},
    {ImGuiCol_SliderGrab, {0.51f, 0.51f, 0.51f, 1}},
    {ImGuiCol_SliderGrabActive, {0.86f, 0.86f, 0.86f, 1}},
    {ImGuiCol_Button, {0.44f, 0.44f, 0.44f, 0.4f}},
    {ImGuiCol_ButtonHovered, {0.46f, 0.47f, 0.48f, 1}},
    {ImGuiCol_ButtonActive, {0.42f, 0.42f, 0.42f, 1}},
    {ImGuiCol_Header, {0.7f, 0.7f, 0.7f, 0.31f}},
    {ImGuiCol_HeaderHovered, {0.7f, 0.7f, 0.7f, 0.8f}},
    {ImGuiCol_HeaderActive, {0.48f, 0.5f, 0.52f, 1}},
    {ImGuiCol_Separator, {0.43f, 0.43f, 0.5f, 0.5f}},
    {ImGuiCol_SeparatorHovered, {0.72f, 0.72f, 0.72f, 0.78f}},
    {ImGuiCol_SeparatorActive, {0.51f, 0.51f, 0.51f, 1}},
    {ImGuiCol_ResizeGrip, {0.91f, 0.91f, 0.91f, 0.25f}},
    {ImGuiCol_ResizeGripHovered, {0.81f, 0.81f, 0.81f, 0.67f}},
    {ImGuiCol_ResizeGripActive, {0.46f, 0.46f, 0.46f, 0.95f}},
    {ImGuiCol_PlotLines, {0.61f, 0.61f, 0.61f, 1}},
    {ImGuiCol_PlotLinesHovered, {1, 0.43f, 0.35f, 1}},
    {ImGuiCol_PlotHistogram, {0.73f, 0.6f, 0.15f, 1}},
    {ImGuiCol_PlotHistogramHovered, {1, 0.6f, 0, 1}},
    {ImGuiCol_TextSelectedBg, {0.87f, 0.87f, 0.87f, 0.35f}},
    {ImGuiCol_DragDropTarget, {1, 1, 0, 0.9f}},
    {ImGuiCol_NavHighlight, {0.6f, 0.6f, 0.6f, 1}},
    {ImGuiCol_NavWindowingHighlight, {1, 1, 1, 0.7f}},
    {ImGuiCol_ModalWindowDimBg, {0.8f, 0.8f, 0.8f, 0.35f}},
};

// 48 rows, the 42 colours of the dark table plus the tab colours and NavWindowingDimBg. ChildBg
// has alpha 0, so a child window shows the window behind it, and ResizeGrip has alpha 0 as well,
// so the grip appears only when hovered or dragged.
const ThemeRow kThemeHalfLife[] = {
    {ImGuiCol_Text, {1, 1, 1, 1}},
    {ImGuiCol_TextDisabled, {0.5f, 0.5f, 0.5f, 1}},
    {ImGuiCol_WindowBg, {0.29f, 0.34f, 0.26f, 1}},
    {ImGuiCol_ChildBg, {0.29f, 0.34f, 0.26f, 0}},
    {ImGuiCol_PopupBg, {0.24f, 0.27f, 0.2f, 1}},
    {ImGuiCol_Border, {0.54f, 0.57f, 0.51f, 0.5f}},
    {ImGuiCol_BorderShadow, {0.14f, 0.16f, 0.11f, 0.52f}},
    {ImGuiCol_FrameBg, {0.24f, 0.27f, 0.2f, 1}},
    {ImGuiCol_FrameBgHovered, {0.27f, 0.3f, 0.23f, 1}},
    {ImGuiCol_FrameBgActive, {0.3f, 0.34f, 0.26f, 1}},
    {ImGuiCol_TitleBg, {0.24f, 0.27f, 0.2f, 1}},
    {ImGuiCol_TitleBgActive, {0.29f, 0.34f, 0.26f, 1}},
    {ImGuiCol_TitleBgCollapsed, {0, 0, 0, 0.51f}},
    {ImGuiCol_MenuBarBg, {0.24f, 0.27f, 0.2f, 1}},
    {ImGuiCol_ScrollbarBg, {0.35f, 0.42f, 0.31f, 1}},
    {ImGuiCol_ScrollbarGrab, {0.28f, 0.32f, 0.24f, 1}},
    {ImGuiCol_ScrollbarGrabHovered, {0.25f, 0.3f, 0.22f, 1}},
    {ImGuiCol_ScrollbarGrabActive, {0.23f, 0.27f, 0.21f, 1}},
    {ImGuiCol_CheckMark, {0.59f, 0.54f, 0.18f, 1}},
    {ImGuiCol_SliderGrab, {0.35f, 0.42f, 0.31f, 1}},
    {ImGuiCol_SliderGrabActive, {0.54f, 0.57f, 0.51f, 0.5f}},
    {ImGuiCol_Button, {0.29f, 0.34f, 0.26f, 0.4f}},
    {ImGuiCol_ButtonHovered, {0.35f, 0.42f, 0.31f, 1}},
    {ImGuiCol_ButtonActive, {0.54f, 0.57f, 0.51f, 0.5f}},
    {ImGuiCol_Header, {0.35f, 0.42f, 0.31f, 1}},
    {ImGuiCol_HeaderHovered, {0.35f, 0.42f, 0.31f, 0.6f}},
    {ImGuiCol_HeaderActive, {0.54f, 0.57f, 0.51f, 0.5f}},
    {ImGuiCol_Separator, {0.14f, 0.16f, 0.11f, 1}},
    {ImGuiCol_SeparatorHovered, {0.54f, 0.57f, 0.51f, 1}},
    {ImGuiCol_SeparatorActive, {0.59f, 0.54f, 0.18f, 1}},
    {ImGuiCol_ResizeGrip, {0.19f, 0.23f, 0.18f, 0}},
    {ImGuiCol_ResizeGripHovered, {0.54f, 0.57f, 0.51f, 1}},
    {ImGuiCol_ResizeGripActive, {0.59f, 0.54f, 0.18f, 1}},
    {ImGuiCol_Tab, {0.35f, 0.42f, 0.31f, 1}},
    {ImGuiCol_TabHovered, {0.54f, 0.57f, 0.51f, 0.78f}},
    {ImGuiCol_TabActive, {0.59f, 0.54f, 0.18f, 1}},
    {ImGuiCol_TabUnfocused, {0.24f, 0.27f, 0.2f, 1}},
    {ImGuiCol_TabUnfocusedActive, {0.35f, 0.42f, 0.31f, 1}},
    {ImGuiCol_PlotLines, {0.61f, 0.61f, 0.61f, 1}},
    {ImGuiCol_PlotLinesHovered, {0.59f, 0.54f, 0.18f, 1}},
    {ImGuiCol_PlotHistogram, {1, 0.78f, 0.28f, 1}},
    {ImGuiCol_PlotHistogramHovered, {1, 0.6f, 0, 1}},
    {ImGuiCol_TextSelectedBg, {0.59f, 0.54f, 0.18f, 1}},
    {ImGuiCol_DragDropTarget, {0.73f, 0.67f, 0.24f, 1}},
    {ImGuiCol_NavHighlight, {0.59f, 0.54f, 0.18f, 1}},
    {ImGuiCol_NavWindowingHighlight, {1, 1, 1, 0.7f}},
    {ImGuiCol_NavWindowingDimBg, {0.8f, 0.8f, 0.8f, 0.2f}},
    {ImGuiCol_ModalWindowDimBg, {0.8f, 0.8f, 0.8f, 0.35f}},
};

// The same 48 colours as the table above, so going from one of these two themes to the other
// replaces each colour the first one set. Two tones carry most of the surfaces, {0.341, 0.29,
// 0.289} and {0.855, 0.831, 0.735}, and {0.91, 0.64, 0.13} marks several hovered parts. They are
// written out in each row, so changing a tone means changing all its rows. Border has alpha 0,
// which hides borders whatever their size.
const ThemeRow kThemeYoRHa[] = {
    {ImGuiCol_Text, {0.341f, 0.29f, 0.289f, 1}},
    {ImGuiCol_TextDisabled, {0.341f, 0.29f, 0.289f, 0.8f}},
    {ImGuiCol_WindowBg, {0.855f, 0.831f, 0.735f, 1}},
    {ImGuiCol_ChildBg, {0.855f, 0.831f, 0.735f, 1}},
    {ImGuiCol_PopupBg, {0.855f, 0.831f, 0.735f, 1}},
    {ImGuiCol_Border, {0, 0, 0, 0}},
    {ImGuiCol_BorderShadow, {0, 0, 0, 0}},
    {ImGuiCol_FrameBg, {0.341f, 0.29f, 0.289f, 0.8f}},
    {ImGuiCol_FrameBgHovered, {0.855f, 0.831f, 0.735f, 1}},
    {ImGuiCol_FrameBgActive, {0.855f, 0.831f, 0.735f, 1}},
    {ImGuiCol_TitleBg, {0.341f, 0.29f, 0.289f, 1}},
    {ImGuiCol_TitleBgActive, {0.855f, 0.831f, 0.735f, 1}},
    {ImGuiCol_TitleBgCollapsed, {0, 0, 0, 0.51f}},
    {ImGuiCol_MenuBarBg, {0.11f, 0.11f, 0.11f, 1}},
    {ImGuiCol_ScrollbarBg, {0.06f, 0.06f, 0.06f, 0.53f}},
    {ImGuiCol_ScrollbarGrab, {0.21f, 0.21f, 0.21f, 1}},
    {ImGuiCol_ScrollbarGrabHovered, {0.47f, 0.47f, 0.47f, 1}},
    {ImGuiCol_ScrollbarGrabActive, {0.81f, 0.83f, 0.81f, 1}},
    {ImGuiCol_CheckMark, {0.78f, 0.55f, 0.21f, 1}},
    {ImGuiCol_SliderGrab, {0.91f, 0.64f, 0.13f, 1}},
    {ImGuiCol_SliderGrabActive, {0.91f, 0.64f, 0.13f, 1}},
    {ImGuiCol_Button, {0.341f, 0.29f, 0.289f, 1}},
    {ImGuiCol_ButtonHovered, {0.855f, 0.831f, 0.735f, 1}},
    {ImGuiCol_ButtonActive, {0.855f, 0.831f, 0.735f, 1}},
    {ImGuiCol_Header, {0.341f, 0.29f, 0.289f, 1}},
    {ImGuiCol_HeaderHovered, {0.91f, 0.64f, 0.13f, 1}},
    {ImGuiCol_HeaderActive, {0.93f, 0.65f, 0.14f, 1}},
    {ImGuiCol_Separator, {0.341f, 0.29f, 0.289f, 1}},
    {ImGuiCol_SeparatorHovered, {0.91f, 0.64f, 0.13f, 1}},
    {ImGuiCol_SeparatorActive, {0.78f, 0.55f, 0.21f, 1}},
    {ImGuiCol_ResizeGrip, {0.21f, 0.21f, 0.21f, 1}},
    {ImGuiCol_ResizeGripHovered, {0.91f, 0.64f, 0.13f, 1}},
    {ImGuiCol_ResizeGripActive, {0.78f, 0.55f, 0.21f, 1}},
    {ImGuiCol_Tab, {0.51f, 0.36f, 0.15f, 1}},
    {ImGuiCol_TabHovered, {0.91f, 0.64f, 0.13f, 1}},
    {ImGuiCol_TabActive, {0.78f, 0.55f, 0.21f, 1}},
    {ImGuiCol_TabUnfocused, {0.07f, 0.1f, 0.15f, 0.97f}},
    {ImGuiCol_TabUnfocusedActive, {0.14f, 0.26f, 0.42f, 1}},
    {ImGuiCol_PlotLines, {0.341f, 0.29f, 0.289f, 1}},
    {ImGuiCol_PlotLinesHovered, {1, 0.43f, 0.35f, 1}},
    {ImGuiCol_PlotHistogram, {0.9f, 0.7f, 0, 1}},
    {ImGuiCol_PlotHistogramHovered, {1, 0.6f, 0, 1}},
    {ImGuiCol_TextSelectedBg, {0.855f, 0.831f, 0.735f, 1}},
    {ImGuiCol_DragDropTarget, {1, 1, 0, 0.9f}},
    {ImGuiCol_NavHighlight, {0.26f, 0.59f, 0.98f, 1}},
    {ImGuiCol_NavWindowingHighlight, {1, 1, 1, 0.7f}},
    {ImGuiCol_NavWindowingDimBg, {0.8f, 0.8f, 0.8f, 0.2f}},
    {ImGuiCol_ModalWindowDimBg, {0.8f, 0.8f, 0.8f, 0.35f}},
};

// Writes a table into the style of the current context, so the callers make the prop's context
// current first. N comes from the array itself, which lets tables of 42 and 48 rows pass without a
// count; a plain pointer would not compile.
template <size_t N>
void ThemeApply(const ThemeRow (&rows)[N]) {
    // A reference, not a copy: the colours are changed in place and stay for the following frames
    // until something writes them again.
    ImGuiStyle& style = ImGui::GetStyle();
    for (const ThemeRow& row : rows)
        style.Colors[row.color] = ImVec4(row.value.r, row.value.g, row.value.b, row.value.a);
}

}  // namespace

// Each theme keeps the caller's context current (a theme set on one prop
// from another prop's frame callback).
void RUDOImGui::ThemeDark() {
    // Has to be declared before MakeCurrent, which changes the current context; it lives until the
    // function returns, so the caller's context is back only after the style is written.
    RUDOImGuiFrame::ContextKeeper keep;
    // When MakeCurrent answers false nothing is written, since the current context may then belong
    // to another prop. This theme sets colours only: roundings, paddings and sizes left by another
    // theme stay.
    if (MakeCurrent()) ThemeApply(kThemeDark);
}

// Sets colours and then style values. Values that only ThemeYoRHa sets, such as FramePadding,
// ItemSpacing and ScrollbarSize, are not put back here and stay if that theme ran before.
void RUDOImGui::ThemeHalfLife() {
    RUDOImGuiFrame::ContextKeeper keep;
    // The early return still destroys the keeper, so this path also ends with the caller's
    // context.
    if (!MakeCurrent()) return;
    ThemeApply(kThemeHalfLife);
    // Taken after MakeCurrent, as GetStyle answers for the context current at the time of the
    // call.
    ImGuiStyle& s = ImGui::GetStyle();
    // A rounding is a corner radius in pixels, so 0 gives square corners.
    s.WindowRounding = 0;
    s.ChildRounding = 0;
    s.PopupRounding = 0;
    s.FrameRounding = 0;
    // Draws a line one pixel wide around framed widgets, in the Border colour at half alpha from
    // the table. ThemeYoRHa does not reset this size, but its Border has alpha 0, so the line does
    // not show there.
    s.FrameBorderSize = 1;
    s.ScrollbarRounding = 0;
    s.GrabRounding = 0;
    s.TabRounding = 0;
}

// Follows the same steps as ThemeHalfLife, with layout values besides the roundings. ChildRounding
// and FrameBorderSize are not set here and keep what they had.
void RUDOImGui::ThemeYoRHa() {
    RUDOImGuiFrame::ContextKeeper keep;
    if (!MakeCurrent()) return;
    ThemeApply(kThemeYoRHa);
    ImGuiStyle& s = ImGui::GetStyle();
    s.WindowRounding = 0;
    // Alignment runs from 0 to 1 on each axis: 1 puts the title at the right end, 0.5 centres it
    // vertically.
    s.WindowTitleAlign = ImVec2(1, 0.5f);
    // Moves the collapse button to the right side of the title bar.
    s.WindowMenuButtonPosition = ImGuiDir_Right;
    s.PopupRounding = 0;
    // The padding counts on both sides: a 13 pixel font gives a framed widget 13 + 2 * 2 = 17
    // pixels of height.
    s.FramePadding = ImVec2(4, 2);
    s.FrameRounding = 0;
    // 10 pixels between widgets on one line and 2 between lines, so framed widgets 17 pixels high
    // follow each other every 19.
    s.ItemSpacing = ImVec2(10, 2);
    s.IndentSpacing = 12;
    // The width of a vertical scrollbar and the height of a horizontal one.
    s.ScrollbarSize = 10;
    s.ScrollbarRounding = 0;
    // The one rounding this theme sets above 0. It applies to slider grabs; the scrollbar's grab
    // follows ScrollbarRounding and stays square.
    s.GrabRounding = 4;
    s.TabRounding = 0;
    // Keeps popups at least 4 pixels away from the display's edges.
    s.DisplaySafeAreaPadding = ImVec2(4, 4);
}
