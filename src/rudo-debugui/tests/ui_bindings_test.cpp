// The library bindings called from a script: every binding of the signature
// table with valid arguments, with each required argument left out and
// with a table in its place (the cases come from the same table, written
// by make_imgui_bindings.py); errors raise before the library is reached
// and no frame is left unbalanced. Then the call forms whose arguments,
// defaults or results are special, and the begin/end bookkeeping.
#include <cstdio>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "UiTestSupport.h"
#include "rudo-debugui/RUDOImGuiCompat.h"
#include "testing/JBTestSupport.h"

namespace {

class UiBindingsTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        UiAffirmManagers();
        ASSERT_EQ(Run("ui = RUDOImGui.new(); ui:init(); ui:setSize(640, 480)"), 0);
        ui = UiFromGlobal(L, "ui");
        ASSERT_NE(ui, nullptr);
    }
    // One frame whose callback runs `body` (Lua, `ui` in scope).
    void Frame(const std::string& body) {
        const std::string chunk = "ui:setCallback(function(ui) " + body + " end)";
        ASSERT_EQ(Run(chunk.c_str()), 0) << chunk;
        UiStep(ui, time += 1.0 / 60);
    }
    RUDOImGui* ui = nullptr;
    double time = 0;
};

TEST_F(UiBindingsTest, EveryBindingWithValidAndInvalidArguments) {
    const std::string out = dir.file("cases.lua");
    std::string log;
    ASSERT_EQ(jbtest::RunPython(jbtest::SourceRoot() + "/src/rudo-debugui/make_imgui_bindings.py",
                                {RUDO_UI_SIGNATURES, "--cases", out}, &log),
              0)
        << log;
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    lua_pushstring(L, text.str().c_str());
    lua_setglobal(L, "casesSource");
    // Each case runs in a frame of its own inside a window; its outcome is
    // kept in `results`: "ok", or the error message.
    ASSERT_EQ(Run(R"(
        cases = loadstring(casesSource)()
        results = {}
        names = {}
        for i, c in ipairs(cases) do names[c.name] = true end
    )"),
              0);
    const int count = static_cast<int>(Number("return #cases"));
    // The settings and log bindings write the files they are given: here.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    ASSERT_GT(count, 600);
    BeginCapture();
    for (int i = 1; i <= count; ++i) {
        char body[512];
        std::snprintf(body, sizeof body,
                      "local c = cases[%d] ui.SetNextWindowCollapsed(false, 1) ui.SetNextWindowPos(0, 0, 1) "
                      "ui.SetNextWindowSize(400, 300, 1) ui.Begin('cases') "
                      "local src = (c.prefix ~= '' and c.prefix .. ' ' or '') .. 'local r = ui.' .. c.name .. '(' .. "
                      "c.args .. ') ' .. c.suffix "
                      "local f = assert(loadstring(src)) setfenv(f, {ui = ui}) "
                      "local ok, err = pcall(f) results[%d] = ok and 'ok' or tostring(err) ui.End()",
                      i, i);
        const uint32_t before = ui->mUnbalancedFrames;
        Frame(body);
        ASSERT_EQ(RUDOImGuiCompat::OpenCount(), 0u) << "case " << i;
        EXPECT_EQ(ui->mUnbalancedFrames, before)
            << "case " << i << ": "
            << String(("local c = cases[" + std::to_string(i) +
                       "] return c.name .. '(' .. c.args .. ') ' .. tostring(results[" + std::to_string(i) + "])")
                          .c_str());
    }
    EndCapture();
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_EQ(Run(R"(
        failures = {}
        for i, c in ipairs(cases) do
            local r = results[i]
            local good
            if c.expect == 'ok' then
                -- a closer whose opener reported nothing open raises the bookkeeping's error
                good = r == 'ok' or (r and (r:find('no open') or r:find('starts and ends its frames itself') or r:find('only inside')) ~= nil)
            else
                good = r and r:find('bad argument ' .. c.expect .. " to '" .. c.name .. "'", 1, true) ~= nil
            end
            if not good then
                failures[#failures + 1] = c.name .. '(' .. c.args .. ') expected ' .. c.expect .. ', got ' .. tostring(r)
            end
        end
        failureText = table.concat(failures, '\n')
    )"),
              0);
    EXPECT_EQ(String("return failureText"), "");
    EXPECT_EQ(ui->mUnbalancedFrames, 0u);
    EXPECT_TRUE(ui->IsEnabled());
    EXPECT_GT(Number("local n = 0 for _ in pairs(names) do n = n + 1 end return n"), 330);
}

TEST_F(UiBindingsTest, CallFormsOfTheTellingRows) {
    Frame(R"(
        r = {}
        r.begin = {ui.Begin('w')}
        r.beginNum = {ui.Begin(5, 1)}
        ui.End()
        r.pos1 = ui.GetWindowPos() r.pos2 = ui.GetWindowPos()
        r.font, r.line = ui.GetFontSize(), ui.GetTextLineHeight()
        r.menu = {ui.MenuItem('a')}
        r.menu2 = {ui.MenuItem_2('a', '', true)}
        r.rgb = {ui.ColorConvertHSVtoRGB(0, 1, 1, 9, 9, 9)}
        r.hsv = {ui.ColorConvertRGBtoHSV(1, 0, 0, 9, 9, 9)}
        r.hsvErr = select(2, pcall(ui.ColorConvertRGBtoHSV, 1, 0, 0))
        r.posErr = select(2, pcall(ui.IsMousePosValid))
        r.keyIndex = ui.GetKeyIndex(513.7)
        r.clip = {ui.CalcListClipping(10, 5, 7, 7)}
        r.colName = ui.TableGetColumnName()
        r.size = ui.CalcTextSize('ab##c')
        r.sizeHidden = ui.CalcTextSize('ab##c', nil, true)
        r.drag2 = select('#', ui.DragFloat2('d', 1, 2))
        r.edit4 = select('#', ui.ColorEdit4('c', 1, 1, 1, 1))
        r.check = {ui.Checkbox('c')}
        r.version = ui.GetVersion()
        r.colon = select(2, pcall(function() local a = ui:Begin() return a end))
        r.input = {ui.InputText('t', 'abc', 64)}
        ui.Text('100% %s %d')
        ui.End()
    )");
    EXPECT_EQ(Number("return #r.begin"), 2);
    EXPECT_FALSE(Bool("return r.begin[2]"));
    EXPECT_TRUE(Bool("return r.beginNum[2]"));
    EXPECT_TRUE(Bool("return r.pos1 ~= r.pos2 and r.pos1.x == r.pos2.x and r.pos1.y == r.pos2.y"));
    EXPECT_TRUE(Bool("return r.font == r.line"));
    EXPECT_EQ(Number("return #r.menu"), 1);
    EXPECT_EQ(Number("return #r.menu2"), 2);
    EXPECT_TRUE(Bool("return r.menu2[2] == true"));
    EXPECT_EQ(String("return table.concat(r.rgb, ',')"), "1,0,0");
    EXPECT_EQ(String("return table.concat(r.hsv, ',')"), "0,1,1");
    EXPECT_NE(String("return r.hsvErr").find("bad argument #4"), std::string::npos);
    EXPECT_NE(String("return r.posErr").find("bad argument #1"), std::string::npos);
    EXPECT_EQ(Number("return r.keyIndex"), 513);
    EXPECT_EQ(Number("return #r.clip"), 2);
    EXPECT_TRUE(Bool("return r.colName == nil"));
    EXPECT_TRUE(Bool("return r.size.x > r.sizeHidden.x and r.sizeHidden.x > 0 and r.size.y > 0"));
    EXPECT_EQ(Number("return r.drag2"), 3);
    EXPECT_EQ(Number("return r.edit4"), 5);
    EXPECT_EQ(String("return table.concat({tostring(r.check[1]), tostring(r.check[2])}, ',')"), "false,false");
    EXPECT_EQ(String("return r.version"), "1.89.5 WIP");
    EXPECT_NE(String("return r.colon").find("'Begin' on bad self (string expected, got userdata)"), std::string::npos);
    EXPECT_EQ(String("return tostring(r.input[1]) .. ',' .. r.input[2]"), "false,abc");
}

TEST_F(UiBindingsTest, CallFormsOfTheWidgetFamilies) {
    Frame(R"(
        w = {}
        ui.SetNextWindowSize(300, 300, 1)
        ui.Begin('w')
        local many = {}
        for i = 1, 300 do many[i] = 'item' .. i end
        w.combo = {ui.Combo('c', 2, {'a', 7, 'c'}, 3, 5)}
        w.comboMany = {ui.Combo('m', 0, many, 300)}
        w.comboErr = select(2, pcall(ui.Combo, 'c', 0, 'notatable', 1))
        w.pick6 = select(2, pcall(ui.ColorPicker4, 'p', 1, 0, 0, 1, 0))
        w.pick7 = select('#', ui.ColorPicker4('p', 1, 0, 0, 1, 0, 0.5))
        w.plot5 = select(2, pcall(ui.PlotLines, 'l', 1, 1, 100, 20))
        w.plot9 = {ui.PlotLines('l', 0.5, 1, 0, '', -1, 1, 100, 20)}
        w.scalar = select('#', ui.DragScalar('s', RUDOImGui.DataType_Double, 3.5))
        w.scalarNone = select(2, pcall(ui.DragScalar, 's', RUDOImGui.DataType_Double, nil))
        w.slider = select(2, pcall(ui.SliderScalar, 's', RUDOImGui.DataType_Float, 1))
        w.imageButton2 = {ui.ImageButton_2(1, 16, 16, 3)}
        w.value4 = pcall(ui.Value_4, 'v', 1.5)
        w.check = pcall(ui.DebugCheckVersionAndDataLayout, '1.89.5 WIP', 1, 1, 1, 1, 1, 1)
        ui.ProgressBar(0.5)
        w.bar = {ui.GetItemRectMin(), ui.GetItemRectMax()}
        w.avail = ui.GetContentRegionAvail()
        ui.End()
    )");
    EXPECT_EQ(String("return tostring(w.combo[1]) .. ',' .. w.combo[2]"), "false,2");
    EXPECT_EQ(Number("return #w.comboMany"), 2);
    EXPECT_NE(String("return w.comboErr").find("table expected, got string"), std::string::npos);
    EXPECT_NE(String("return w.pick6").find("bad argument #7 "), std::string::npos);
    EXPECT_EQ(Number("return w.pick7"), 6);
    EXPECT_NE(String("return w.plot5").find("bad argument #6 "), std::string::npos);
    EXPECT_EQ(Number("return w.plot9[2]"), 0.5);
    EXPECT_EQ(Number("return w.scalar"), 1);
    EXPECT_NE(String("return w.scalarNone").find("needs a boolean, number or string value"), std::string::npos);
    EXPECT_NE(String("return w.slider").find("needs a minimum and a maximum"), std::string::npos);
    EXPECT_EQ(Number("return #w.imageButton2"), 1);
    EXPECT_TRUE(Bool("return w.value4"));
    EXPECT_TRUE(Bool("return w.check"));
    // The bar's default width fills the line, as the library's own default
    // does (the most negative float would leave a bar of 4 pixels).
    EXPECT_GT(Number("return w.bar[2].x - w.bar[1].x"), 100);
}

TEST_F(UiBindingsTest, UnbalancedCallsAreRefusedOrClosedAndReported) {
    BeginCapture();
    // An End with no window open, a pop with no push, a pop past the window
    // the colour was pushed outside: refused with an error, library untouched.
    Frame(R"(
        e1 = select(2, pcall(ui.End))
        e2 = select(2, pcall(ui.PopStyleColor))
        ui.PushStyleColor(RUDOImGui.Col_Text, 0xff00ffff)
        ui.Begin('a')
        e3 = select(2, pcall(ui.PopStyleColor))
        ui.End()
        ui.PopStyleColor()
        e4 = select(2, pcall(ui.TreePop))
    )");
    EXPECT_EQ(ui->mUnbalancedFrames, 0u);
    EXPECT_NE(String("return e1").find("End: no open window to close"), std::string::npos);
    EXPECT_NE(String("return e2").find("PopStyleColor: no open style colour"), std::string::npos);
    EXPECT_NE(String("return e3").find("no open style colour"), std::string::npos);
    EXPECT_NE(String("return e4").find("no open tree node"), std::string::npos);
    // A script error half way through a window, a tree and a colour: the
    // frame is closed before the library's render and reported.
    Frame(R"(
        ui.Begin('b') ui.PushStyleColor_2(RUDOImGui.Col_Text, 1, 0, 0, 1) ui.TreePush('t') ui.BeginGroup()
        error('stop here')
    )");
    EXPECT_EQ(ui->mUnbalancedFrames, 1u);
    // An End with a push left open inside its window closes the push first.
    Frame("ui.Begin('c') ui.PushStyleVar(RUDOImGui.StyleVar_Alpha, 0.5) ui.PushID('x') ui.End()");
    EXPECT_EQ(ui->mUnbalancedFrames, 1u);
    // The next frames run normally (a new window shows from its second).
    Frame("ui.Begin('d') ui.Text('fine') ui.End()");
    Frame("ui.Begin('d') ui.Text('fine') ui.End()");
    const std::string log = EndCapture();
    EXPECT_NE(log.find("stop here"), std::string::npos) << log;
    EXPECT_NE(log.find("the frame ended with a group open"), std::string::npos) << log;
    EXPECT_NE(log.find("the frame ended with a window open"), std::string::npos) << log;
    EXPECT_NE(log.find("End: closing the identifier left open inside it"), std::string::npos) << log;
    EXPECT_EQ(RUDOImGuiCompat::OpenCount(), 0u);
    EXPECT_EQ(ui->mUnbalancedFrames, 1u);
    EXPECT_FALSE(ui->mDrawData.mLists.empty());
}


// The library's bindings are instance methods put into the class's
// interface table when it is first needed (an object made, the table
// asked for): a game that never makes a debug interface does not carry
// them. Either way in, they are all there.
class UiInterfaceTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        UiAffirmManagers();
    }
    // Whether the class's interface table holds `name` now, read past the
    // class's own ways in (which would fill it).
    bool RawlyHolds(const char* name) {
        RUDOLuaClass* classObject = RUDOLuaFactoryClass<RUDOImGui>::Get();
        RUDOLuaState state(L);
        const int top = lua_gettop(L);
        bool held = false;
        if (classObject && classObject->mInterfaceTableRef.PushRef(state) && lua_istable(L, -1)) {
            lua_getfield(L, -1, name);
            held = lua_isfunction(L, -1);
        }
        lua_settop(L, top);
        return held;
    }
};

TEST_F(UiInterfaceTest, BindingsComeWithTheFirstNeedOfTheInterface) {
    for (const char* way : {"ui = RUDOImGui.new()", "I = RUDOImGui.getInterfaceTable()"}) {
        SCOPED_TRACE(way);
        TearDown();
        SetUp();
        EXPECT_FALSE(RawlyHolds("Begin"));
        EXPECT_FALSE(RawlyHolds("init"));
        ASSERT_EQ(Run(way), 0);
        EXPECT_TRUE(RawlyHolds("Begin"));
        EXPECT_TRUE(RawlyHolds("Button"));
        EXPECT_TRUE(RawlyHolds("init"));
        EXPECT_TRUE(
            Bool("local I = RUDOImGui.getInterfaceTable()\n"
                 "return type(I.Begin) == 'function' and type(I.End) == 'function' and I.setSize ~= nil"));
        // The class's own constants stay in the class table from the start.
        EXPECT_TRUE(Bool("return RUDOImGui.IMGUI_VERSION ~= nil and type(RUDOImGui.Key_A) == 'number'"));
    }
}

}  // namespace
