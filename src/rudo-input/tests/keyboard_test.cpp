// The keyboard sensor: key states and marks, the changed list, the queries'
// argument forms, characters and composition text; the key codes.
#include "InputTestFixture.h"

namespace {

RUDOKeyboardSensor* Keyboard() { return AsType<RUDOKeyboardSensor>(RUDOInputMgr::Get()->GetSensor(0, 0)); }

}  // namespace

// Down and up arrive in one update, so keyDown and keyUp both report true while the key's state is
// already up. The second down finds key 30 down and adds no callback, mark or list entry.
TEST_F(InputTest, RepeatedDownIsIgnoredAndBothMarksStay) {
    ASSERT_EQ(Run("d.keyboard:setCallback(function(key, down) note(key, down) end)"), 0);
    RUDOKeyboardSensor::EnqueueKeyEvent(0, KEYBOARD, 30, true);
    RUDOKeyboardSensor::EnqueueKeyEvent(0, KEYBOARD, 30, true);
    RUDOKeyboardSensor::EnqueueKeyEvent(0, KEYBOARD, 30, false);
    input->Update(0);
    EXPECT_EQ(TakeLog(), "30,true\n30,false");
    EXPECT_EQ(Eval("local k = d.keyboard return table.concat({tostring(k:keyDown(30)), tostring(k:keyUp(30)), "
                   "tostring(k:keyIsDown(30)), tostring(k:keyIsUp(30))}, ' ')"),
              "true true false true");
    EXPECT_EQ(Keyboard()->GetChangedCount(), 1u) << "key 30 is listed once";
    EXPECT_EQ(Keyboard()->GetChangedKey(0), 30u);
    // A repeated up is ignored as well.
    RUDOKeyboardSensor::EnqueueKeyEvent(0, KEYBOARD, 30, false);
    // This update clears the marks and the changed list of the one before, and the repeated up
    // adds nothing to either.
    input->Update(0);
    EXPECT_EQ(TakeLog(), "");
    EXPECT_EQ(Keyboard()->GetChangedCount(), 0u);
}

// Separates the mark from the state: keyDown is true just for the update that read the press,
// while keyIsDown lasts until the release is read.
TEST_F(InputTest, HeldKeyIsDownUntilReleased) {
    const char* query = "local k = d.keyboard return tostring(k:keyDown(7)) .. ' ' .. tostring(k:keyIsDown(7))";
    RUDOKeyboardSensor::EnqueueKeyEvent(0, KEYBOARD, 7, true);
    input->Update(0);
    EXPECT_EQ(Eval(query), "true true");
    // No record is queued here, yet the update still clears the down mark: "true true" becomes
    // "false true".
    input->Update(0);
    EXPECT_EQ(Eval(query), "false true");
    input->Update(0);
    EXPECT_EQ(Eval(query), "false true");
    RUDOKeyboardSensor::EnqueueKeyEvent(0, KEYBOARD, 7, false);
    input->Update(0);
    EXPECT_EQ(Eval(query), "false false");
    EXPECT_EQ(Eval("return d.keyboard:keyUp(7)"), "true");
}

TEST_F(InputTest, QueriesTakeNumbersStringsAndAnythingElse) {
    // Besides key 4 these are the codes of 'a', 'w' and 's'. 'd' (100) stays up, so 'wasd' gives
    // true, true, true, false.
    for (uint32_t key : {4u, 97u, 119u, 115u}) RUDOKeyboardSensor::EnqueueKeyEvent(0, KEYBOARD, key, true);
    input->Update(0);
    // A number gives one boolean, a string one per byte, and another value such as true gives nil
    // but still takes a result place. Numbers outside the key table, 600 and -1, read as keys that
    // are up.
    struct Case {
        const char* code;
        const char* expected;
    } cases[] = {
        {"return select('#', d.keyboard:keyIsDown(4, 'a', true))", "3"},
        {"local a, b, c = d.keyboard:keyIsDown(4, 'a', true) return tostring(a) .. tostring(b) .. tostring(c)",
         "truetruenil"},
        // w, a, s, d: one boolean per byte.
        {"return table.concat({tostring(d.keyboard:keyIsDown('wasd'))}, ' ') .. ' ' .. "
         "select('#', d.keyboard:keyIsDown('wasd'))",
         "true 4"},
        {"local w, a, s, dd = d.keyboard:keyIsDown('wasd') return tostring(dd)", "false"},
        {"local x, y = d.keyboard:keyIsDown('4') return tostring(x) .. select('#', d.keyboard:keyIsDown('42'))",
         "false2"},  // digits are bytes (52, 50), not numbers
        {"return select('#', d.keyboard:keyIsDown())", "0"},
        {"return tostring(d.keyboard:keyIsDown(600)) .. tostring(d.keyboard:keyIsUp(600))", "falsetrue"},
        {"return tostring(d.keyboard:keyIsDown(-1))", "false"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.code), c.expected) << c.code;
}

// One string is split into a callback per character, not per byte or per string: the four
// characters here take 2, 1, 3 and 4 bytes in UTF-8.
TEST_F(InputTest, CharactersReachTheCallbackAsUtf8) {
    ASSERT_EQ(Run("d.keyboard:setCharCallback(function(c) note(#c, c) end)"), 0);
    RUDOKeyboardSensor::EnqueueCharEvent(0, KEYBOARD, "\xc3\xa9!\xe2\x82\xac\xf0\x9f\x98\x80");
    input->Update(0);
    EXPECT_EQ(TakeLog(), "2,\xc3\xa9\n1,!\n3,\xe2\x82\xac\n4,\xf0\x9f\x98\x80");
}

TEST_F(InputTest, EditTextEndsAtItsFirstZeroAndIsSkippedWithoutCallback) {
    // The literal is split because "\x8bb" would be read as one longer hex escape. The text takes
    // 4 bytes and the rest of the 32 is zero.
    char composition[32] =
        "\xe3\x81\x8b"
        "b";
    // With no edit callback set, the sensor still has to step over the 32 text bytes, or the key
    // record behind them would be read from the middle of the text.
    RUDOKeyboardSensor::EnqueueEditEvent(0, KEYBOARD, composition, 1, 2, 32);
    RUDOKeyboardSensor::EnqueueKeyEvent(0, KEYBOARD, 9, true);
    input->Update(0);
    EXPECT_EQ(Eval("return d.keyboard:keyDown(9)"), "true") << "the key record after the edit text was read";
    ASSERT_EQ(Run("d.keyboard:setEditCallback(function(t, s, l) note(#t, t, s, l) end)"), 0);
    RUDOKeyboardSensor::EnqueueEditEvent(0, KEYBOARD, composition, 1, 2, 32);
    // Four bytes without a closing zero: here the record's length ends the text, so the callback
    // gets all of "wxyz" and nothing after it.
    const char full[4] = {'w', 'x', 'y', 'z'};
    RUDOKeyboardSensor::EnqueueEditEvent(0, KEYBOARD, full, 0, 4, 4);
    input->Update(0);
    EXPECT_EQ(TakeLog(),
              "4,\xe3\x81\x8b"
              "b,1,2\n4,wxyz,0,4");
}

TEST_F(InputTest, KeyCodesHaveTheirValues) {
    // Characters by their unshifted character, other keys 256 + virtual key.
    struct Case {
        // For example A is 97, the code of 'a', and LEFT is 256 + 37 = 293.
        const char* name;
        int value;
    } cases[] = {
        {"BACKSPACE", 264},   {"TAB", 265},          {"RETURN", 269},       {"SHIFT", 272},
        {"CONTROL", 273},     {"ALT", 274},          {"PAUSE", 275},        {"CAPS_LOCK", 276},
        {"ESCAPE", 283},      {"SPACE", 32},         {"PAGE_UP", 289},      {"PAGE_DOWN", 290},
        {"END", 291},         {"HOME", 292},         {"LEFT", 293},         {"UP", 294},
        {"RIGHT", 295},       {"DOWN", 296},         {"PRINT_SCREEN", 300}, {"INSERT", 301},
        {"DELETE", 302},      {"DIGIT_0", 48},       {"DIGIT_9", 57},       {"A", 97},
        {"Z", 122},           {"GUI", 347},          {"APPLICATION", 349},  {"NUM_0", 352},
        {"NUM_9", 361},       {"NUM_MULTIPLY", 362}, {"NUM_PLUS", 363},     {"NUM_MINUS", 365},
        {"NUM_DECIMAL", 366}, {"NUM_DIVIDE", 367},   {"F1", 368},           {"F12", 379},
        {"NUM_LOCK", 400},    {"SCROLL_LOCK", 401},  {"OEM_1", 59},         {"OEM_PLUS", 61},
        {"OEM_COMMA", 44},    {"OEM_MINUS", 45},     {"OEM_PERIOD", 46},    {"OEM_2", 47},
        {"OEM_3", 96},        {"OEM_4", 91},         {"OEM_5", 92},         {"OEM_6", 93},
        {"OEM_7", 39},        {"OEM_8", 479},        {"OEM_102", 482},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Eval((std::string("return RUDOKeyCode.") + c.name).c_str()), std::to_string(c.value)) << c.name;
    }
    // The runs between the named ends, and the whole set.
    EXPECT_EQ(Eval("for i = 0, 9 do if RUDOKeyCode['DIGIT_' .. i] ~= 48 + i or RUDOKeyCode['NUM_' .. i] ~= 352 + i "
                   "then return i end end "
                   "for i = 1, 12 do if RUDOKeyCode['F' .. i] ~= 367 + i then return 'F' .. i end end "
                   "for c = 65, 90 do if RUDOKeyCode[string.char(c)] ~= c + 32 then return c end end return 'ok'"),
              "ok");
    // Counts the numeric entries and stops at the first value used twice, so a new key code must
    // have a free value and raise the 101. Value 364, between NUM_PLUS and NUM_MINUS, belongs to
    // no name.
    EXPECT_EQ(Eval("local n, seen = 0, {} for k, v in pairs(RUDOKeyCode) do if type(v) == 'number' then n = n + 1 "
                   "if seen[v] then return 'twice ' .. v end seen[v] = true end end "
                   "return n .. ' ' .. tostring(seen[364])"),
              "101 nil");
}
