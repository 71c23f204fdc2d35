#!/usr/bin/python3
"""Prints the debug interface's enumeration constants, one "name value" a line,
computed apart from the engine's own table: the values come from the packaged
library's header (its enumerations evaluated here), the numbers the scripts'
numbering fixes where it differs from the packaged release (keys, modifiers,
colours, style variables, the two docking and viewport switches), and one rule
for the members the packaged release lacks:

  a member the header has as a commented-out line takes the value written
  there; "None" is 0; any other takes the lowest bit above the previous single-bit member
  of its group that no member (nor commented-out line) of the group uses.

usage: ui_constants_oracle.py [imgui.h]
"""
import re
import sys

# The groups in the order of filling, each with its members.
GROUPS = [
    ("Key", "None Tab LeftArrow RightArrow UpArrow DownArrow PageUp PageDown Home End Insert Delete Backspace Space Enter Escape LeftCtrl LeftShift LeftAlt LeftSuper RightCtrl RightShift RightAlt RightSuper Menu 0 1 2 3 4 5 6 7 8 9 A B C D E F G H I J K L M N O P Q R S T U V W X Y Z F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12 Apostrophe Comma Minus Period Slash Semicolon Equal LeftBracket Backslash RightBracket GraveAccent CapsLock ScrollLock NumLock PrintScreen Pause Keypad0 Keypad1 Keypad2 Keypad3 Keypad4 Keypad5 Keypad6 Keypad7 Keypad8 Keypad9 KeypadDecimal KeypadDivide KeypadMultiply KeypadSubtract KeypadAdd KeypadEnter KeypadEqual GamepadStart GamepadBack GamepadFaceLeft GamepadFaceRight GamepadFaceUp GamepadFaceDown GamepadDpadLeft GamepadDpadRight GamepadDpadUp GamepadDpadDown GamepadL1 GamepadR1 GamepadL2 GamepadR2 GamepadL3 GamepadR3 GamepadLStickLeft GamepadLStickRight GamepadLStickUp GamepadLStickDown GamepadRStickLeft GamepadRStickRight GamepadRStickUp GamepadRStickDown MouseLeft MouseRight MouseMiddle MouseX1 MouseX2 MouseWheelX MouseWheelY ReservedForModCtrl ReservedForModShift ReservedForModAlt ReservedForModSuper COUNT"),
    ("Mod", "None Ctrl Shift Alt Super Shortcut Mask_"),
    ("Key", "NamedKey_BEGIN NamedKey_END NamedKey_COUNT KeysData_SIZE KeysData_OFFSET ModCtrl ModShift ModAlt ModSuper KeyPadEnter"),
    ("WindowFlags", "None NoTitleBar NoResize NoMove NoScrollbar NoScrollWithMouse NoCollapse AlwaysAutoResize NoBackground NoSavedSettings NoMouseInputs MenuBar HorizontalScrollbar NoFocusOnAppearing NoBringToFrontOnFocus AlwaysVerticalScrollbar AlwaysHorizontalScrollbar AlwaysUseWindowPadding NoNavInputs NoNavFocus UnsavedDocument NoDocking NoNav NoDecoration NoInputs NavFlattened ChildWindow Tooltip Popup Modal ChildMenu DockNodeHost"),
    ("InputTextFlags", "None CharsDecimal CharsHexadecimal CharsUppercase CharsNoBlank AutoSelectAll EnterReturnsTrue CallbackCompletion CallbackHistory CallbackAlways CallbackCharFilter AllowTabInput CtrlEnterForNewLine NoHorizontalScroll AlwaysOverwrite ReadOnly Password NoUndoRedo CharsScientific CallbackResize CallbackEdit EscapeClearsAll"),
    ("TreeNodeFlags", "None Selected Framed AllowItemOverlap NoTreePushOnOpen NoAutoOpenOnLog DefaultOpen OpenOnDoubleClick OpenOnArrow Leaf Bullet FramePadding SpanAvailWidth SpanFullWidth NavLeftJumpsBackHere CollapsingHeader"),
    ("PopupFlags", "None MouseButtonLeft MouseButtonRight MouseButtonMiddle MouseButtonMask_ MouseButtonDefault_ NoOpenOverExistingPopup NoOpenOverItems AnyPopupId AnyPopupLevel AnyPopup"),
    ("SelectableFlags", "None DontClosePopups SpanAllColumns AllowDoubleClick Disabled AllowItemOverlap"),
    ("ComboFlags", "None PopupAlignLeft HeightSmall HeightRegular HeightLarge HeightLargest NoArrowButton NoPreview HeightMask_"),
    ("TabBarFlags", "None Reorderable AutoSelectNewTabs TabListPopupButton NoCloseWithMiddleMouseButton NoTabListScrollingButtons NoTooltip FittingPolicyResizeDown FittingPolicyScroll FittingPolicyMask_ FittingPolicyDefault_"),
    ("TabItemFlags", "None UnsavedDocument SetSelected NoCloseWithMiddleMouseButton NoPushId NoTooltip NoReorder Leading Trailing"),
    ("TableFlags", "None Resizable Reorderable Hideable Sortable NoSavedSettings ContextMenuInBody RowBg BordersInnerH BordersOuterH BordersInnerV BordersOuterV BordersH BordersV BordersInner BordersOuter Borders NoBordersInBody NoBordersInBodyUntilResize SizingFixedFit SizingFixedSame SizingStretchProp SizingStretchSame NoHostExtendX NoHostExtendY NoKeepColumnsVisible PreciseWidths NoClip PadOuterX NoPadOuterX NoPadInnerX ScrollX ScrollY SortMulti SortTristate SizingMask_"),
    ("TableColumnFlags", "None Disabled DefaultHide DefaultSort WidthStretch WidthFixed NoResize NoReorder NoHide NoClip NoSort NoSortAscending NoSortDescending NoHeaderLabel NoHeaderWidth PreferSortAscending PreferSortDescending IndentEnable IndentDisable IsEnabled IsVisible IsSorted IsHovered WidthMask_ IndentMask_ StatusMask_ NoDirectResize_"),
    ("TableRowFlags", "None Headers"),
    ("TableBgTarget", "None RowBg0 RowBg1 CellBg"),
    ("FocusedFlags", "None ChildWindows RootWindow AnyWindow NoPopupHierarchy DockHierarchy RootAndChildWindows"),
    ("HoveredFlags", "None ChildWindows RootWindow AnyWindow NoPopupHierarchy DockHierarchy AllowWhenBlockedByPopup AllowWhenBlockedByActiveItem AllowWhenOverlapped AllowWhenDisabled NoNavOverride RectOnly RootAndChildWindows DelayNormal DelayShort NoSharedDelay"),
    ("DockNodeFlags", "None KeepAliveOnly NoDockingInCentralNode PassthruCentralNode NoSplit NoResize AutoHideTabBar"),
    ("DragDropFlags", "None SourceNoPreviewTooltip SourceNoDisableHover SourceNoHoldToOpenOthers SourceAllowNullID SourceExtern SourceAutoExpirePayload AcceptBeforeDelivery AcceptNoDrawDefaultRect AcceptNoPreviewTooltip AcceptPeekOnly"),
    ("DataType", "S8 U8 S16 U16 S32 U32 S64 U64 Float Double COUNT"),
    ("Dir", "None Left Right Up Down COUNT"),
    ("SortDirection", "None Ascending Descending"),
    ("ConfigFlags", "None NavEnableKeyboard NavEnableGamepad NavEnableSetMousePos NavNoCaptureKeyboard NoMouse NoMouseCursorChange DockingEnable ViewportsEnable DpiEnableScaleViewports DpiEnableScaleFonts IsSRGB IsTouchScreen"),
    ("BackendFlags", "None HasGamepad HasMouseCursors HasSetMousePos RendererHasVtxOffset PlatformHasViewports HasMouseHoveredViewport RendererHasViewports"),
    ("Col", "Text TextDisabled WindowBg ChildBg PopupBg Border BorderShadow FrameBg FrameBgHovered FrameBgActive TitleBg TitleBgActive TitleBgCollapsed MenuBarBg ScrollbarBg ScrollbarGrab ScrollbarGrabHovered ScrollbarGrabActive CheckMark SliderGrab SliderGrabActive Button ButtonHovered ButtonActive Header HeaderHovered HeaderActive Separator SeparatorHovered SeparatorActive ResizeGrip ResizeGripHovered ResizeGripActive Tab TabHovered TabActive TabUnfocused TabUnfocusedActive DockingPreview DockingEmptyBg PlotLines PlotLinesHovered PlotHistogram PlotHistogramHovered TableHeaderBg TableBorderStrong TableBorderLight TableRowBg TableRowBgAlt TextSelectedBg DragDropTarget NavHighlight NavWindowingHighlight NavWindowingDimBg ModalWindowDimBg COUNT"),
    ("StyleVar", "Alpha DisabledAlpha WindowPadding WindowRounding WindowBorderSize WindowMinSize WindowTitleAlign ChildRounding ChildBorderSize PopupRounding PopupBorderSize FramePadding FrameRounding FrameBorderSize ItemSpacing ItemInnerSpacing IndentSpacing CellPadding ScrollbarSize ScrollbarRounding GrabMinSize GrabRounding TabRounding ButtonTextAlign SelectableTextAlign SeparatorTextBorderSize SeparatorTextAlign SeparatorTextPadding COUNT"),
    ("ButtonFlags", "None MouseButtonLeft MouseButtonRight MouseButtonMiddle MouseButtonMask_ MouseButtonDefault_"),
    ("ColorEditFlags", "None NoAlpha NoPicker NoOptions NoSmallPreview NoInputs NoTooltip NoLabel NoSidePreview NoDragDrop NoBorder AlphaBar AlphaPreview AlphaPreviewHalf HDR DisplayRGB DisplayHSV DisplayHex Uint8 Float PickerHueBar PickerHueWheel InputRGB InputHSV DefaultOptions_ DisplayMask_ DataTypeMask_ PickerMask_ InputMask_"),
    ("SliderFlags", "None AlwaysClamp Logarithmic NoRoundToFormat NoInput InvalidMask_"),
    ("MouseButton", "Left Right Middle COUNT"),
    ("MouseCursor", "None Arrow TextInput ResizeAll ResizeNS ResizeEW ResizeNESW ResizeNWSE Hand NotAllowed COUNT"),
    ("Cond", "None Always Once FirstUseEver Appearing"),
    ("ImDrawFlags", "None Closed RoundCornersTopLeft RoundCornersTopRight RoundCornersBottomLeft RoundCornersBottomRight RoundCornersNone RoundCornersTop RoundCornersBottom RoundCornersLeft RoundCornersRight RoundCornersAll RoundCornersDefault_ RoundCornersMask_"),
    ("ImDrawListFlags", "None AntiAliasedLines AntiAliasedLinesUseTex AntiAliasedFill AllowVtxOffset"),
    ("ImFontAtlasFlags", "None NoPowerOfTwoHeight NoMouseCursors NoBakedLines"),
    ("ViewportFlags", "None IsPlatformWindow IsPlatformMonitor OwnedByApp NoDecoration NoTaskBarIcon NoFocusOnAppearing NoFocusOnClick NoInputs NoRendererClear TopMost Minimized NoAutoMerge CanHostOtherWindows"),
    ("ImDrawCornerFlags", "None TopLeft TopRight BotLeft BotRight All Top Bot Left Right"),
    ("ModFlags", "None Ctrl Shift Alt"),
]

MODS = {"Ctrl": 4096, "Shift": 8192, "Alt": 16384, "Super": 32768}

# Numbers fixed by the scripts' numbering rather than by the packaged header.
def fixed_numbers():
    fixed = {}
    keys = GROUPS[0][1].split()
    fixed["Key_None"] = 0
    for i, k in enumerate(keys[1:-1]):
        fixed["Key_" + k] = 512 + i
    fixed["Key_COUNT"] = 652
    fixed.update({"Mod_None": 0, "Mod_Shortcut": 2048, "Mod_Mask_": 63488})
    for m, v in MODS.items():
        fixed["Mod_" + m] = v
        fixed["Key_Mod" + m] = v
        if m != "Super":
            fixed["ModFlags_" + m] = v
    fixed["ModFlags_None"] = 0
    fixed.update({"Key_NamedKey_BEGIN": 512, "Key_NamedKey_END": 652, "Key_NamedKey_COUNT": 140,
                  "Key_KeysData_SIZE": 140, "Key_KeysData_OFFSET": 512, "Key_KeyPadEnter": 615})
    for group in ("Col", "StyleVar"):
        members = dict(GROUPS)[group].split()
        for i, m in enumerate(members):
            fixed[group + "_" + m] = i
    fixed["ConfigFlags_DockingEnable"] = 64
    fixed["ConfigFlags_ViewportsEnable"] = 1024
    return fixed

# Values the header must give as they stand (a check of this script's parse).
EXPECTED_FROM_HEADER = {
    "PopupFlags_MouseButtonLeft": 0, "ImDrawFlags_RoundCornersNone": 256, "ImDrawCornerFlags_None": 256,
    "ImDrawCornerFlags_All": 240, "SliderFlags_InvalidMask_": 0x7000000F,
    "ColorEditFlags_DefaultOptions_": 0x0A900000, "TableColumnFlags_NoDirectResize_": 0x40000000,
    "HoveredFlags_RectOnly": 416, "WindowFlags_NoDecoration": 43, "Dir_None": -1, "MouseCursor_None": -1,
    "MouseCursor_COUNT": 9, "MouseButton_COUNT": 5, "DataType_COUNT": 10, "Cond_Appearing": 8,
    "TableBgTarget_CellBg": 3, "SortDirection_Descending": 2,
}


def header_values(path):
    """Evaluates every enumerator of the header: (live values, commented-out values)."""
    text = open(path).read()
    live, commented = {}, {}
    for enum in re.finditer(r"^enum (Im\w+?)_?\s*\n\{(.*?)^\};", text, re.S | re.M):
        last = {False: -1, True: -1}
        for line in enum.group(2).split("\n"):
            s = line.strip()
            is_comment = s.startswith("//")
            s = s.lstrip("/").strip()
            m = re.match(r"(Im\w+)\s*(?:=\s*([^,/]+?))?\s*(?:,|$|//)", s)
            if not m:
                continue
            name, expr = m.group(1), m.group(2)
            if expr is None:
                value = last[is_comment] + 1
            else:
                def known(x):
                    n = x.group(1)
                    if n in live:
                        return "(%d)" % live[n]
                    if n in commented:
                        return "(%d)" % commented[n]
                    raise KeyError(n)
                try:
                    value = eval(re.sub(r"\b(Im\w+)\b", known, expr), {})
                except (KeyError, SyntaxError):
                    continue
            # As a signed 32-bit integer.
            value &= 0xFFFFFFFF
            if value >= 1 << 31:
                value -= 1 << 32
            (commented if is_comment else live)[name] = value
            last[is_comment] = value
    return live, commented


def single_bit(v):
    return v > 0 and v & (v - 1) == 0


def main():
    header = sys.argv[1] if len(sys.argv) > 1 else "/usr/include/imgui/imgui.h"
    live, commented = header_values(header)
    fixed = fixed_numbers()
    out = []
    for group, members in GROUPS:
        prefix = group if group.startswith("Im") else "ImGui" + group
        names = members.split()
        used = 0
        for m in names:
            for table in (live, commented):
                v = table.get(prefix + "_" + m)
                if v is not None and single_bit(v):
                    used |= v
            if group + "_" + m in fixed and single_bit(fixed[group + "_" + m]):
                used |= fixed[group + "_" + m]
        previous_bit = -1
        for m in names:
            name = group + "_" + m
            h = prefix + "_" + m
            if name in fixed:
                value = fixed[name]
            elif h in live:
                value = live[h]
            elif h in commented:
                value = commented[h]
            elif m == "None":
                value = 0
            else:
                bit = previous_bit + 1
                while used & (1 << bit):
                    bit += 1
                used |= 1 << bit
                value = 1 << bit
            if single_bit(value):
                previous_bit = value.bit_length() - 1
            out.append((name, value))
    values = dict(out)
    for name, v in EXPECTED_FROM_HEADER.items():
        assert values[name] == v, (name, values[name], v)
    assert len(out) == 623, len(out)
    for name, v in out:
        print(name, v)


if __name__ == "__main__":
    main()
