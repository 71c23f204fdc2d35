// The letters check: a row whose body reads past its letters is named, one
// that reads within them (or not at all) is not, on every kind of row; rows
// without letters are outside it, and the watch is off outside the check.
#include <string>
#include <vector>

#include "RudoLettersCheck.h"
#include "object_sample.h"

class RUDOLettersThing : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOLettersThing)
    RUDOLettersThing() { JB_RTTI_INIT(RUDOLuaObject); }
    double sum = 0;
};

RUDO_LUA_FACE(RUDOLettersThing) {
    face.Methods({
        // Within: every read has its letter ("*" an optional one).
        {"within", "UNN*",
         [](RUDOLettersThing& self, RUDOLuaCall& call) {
             self.sum = call.Next(0.0) + call.Next(0.0) + call.Next(0.0);
         }},
        // Past by two: an angle and a flag its letters leave out.
        {"pastTwo", "UN",
         [](RUDOLettersThing& self, RUDOLuaCall& call) {
             self.sum = call.Next(0.0) + call.Next(0.0);
             self.sum += call.Next(true) ? 1 : 0;
         }},
        // Past through a structured read: a vector takes two positions.
        {"pastVector", "UN",
         [](RUDOLettersThing& self, RUDOLuaCall& call) {
             JBMetaVec2D<float> v = call.Next(JBMetaVec2D<float>{0, 0});
             self.sum = v.x + v.y;
         }},
        // Past through a checked read after a skip.
        {"pastSkip", "U",
         [](RUDOLettersThing& self, RUDOLuaCall& call) {
             call.Skip();
             uint32_t n = 0;
             if (call.NextCount(n, 10, "count")) self.sum = n;
         }},
        // Reads nothing at all.
        {"none", "UN", [](RUDOLettersThing& self, RUDOLuaCall&) { self.sum = 0; }},
        // Without letters: read as they come, outside the check.
        {"free", "", [](RUDOLettersThing& self, RUDOLuaCall& call) { self.sum = call.Next(0.0) + call.Next(0.0); }},
    });
    face.Functions({
        {"fnWithin", "NS", [](RUDOLuaCall& call) { call.Return(call.Next(0.0), call.Next("")); }},
        {"fnPast", "N", [](RUDOLuaCall& call) { call.Return(call.Next(0.0) + call.Next(0.0)); }},
    });
}

namespace {

class LettersCheckTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        RUDORegisterLuaClass<RUDOLettersThing>();
    }
    const RUDOLuaFace& Face() { return *static_cast<const RUDOLuaFace*>(RUDOLettersThing::RTTIExtra()); }
};

}  // namespace

TEST_F(LettersCheckTest, NamesTheRowsThatReadPastTheirLetters) {
    RudoLettersCheck methods(L);
    methods.scene = "thing = RUDOLettersThing.new()";
    methods.self = "thing";
    std::vector<std::string> failures;
    std::vector<std::string> past = methods.Check(Face(), &failures);
    // The functions are called on the class table: their rows' bodies do
    // not run on an object, and the methods' do not on the class table.
    RudoLettersCheck functions(L);
    functions.self = "RUDOLettersThing";
    std::vector<std::string> functionFailures;
    for (const std::string& line : functions.Check(Face(), &functionFailures)) past.push_back(line);

    const std::vector<std::string> expected = {
        "RUDOLettersThing:pastTwo \"UN\" reads 2 past its letters",
        "RUDOLettersThing:pastVector \"UN\" reads 1 past its letters",
        "RUDOLettersThing:pastSkip \"U\" reads 2 past its letters",
        "RUDOLettersThing:fnPast \"N\" reads 1 past its letters",
    };
    EXPECT_EQ(past, expected);
    // Each kind of receiver runs only its own kind of row.
    EXPECT_EQ(failures.size(), 2u);
    EXPECT_EQ(functionFailures.size(), 5u);
}

TEST_F(LettersCheckTest, TheWatchIsOffOutsideTheCheck) {
    RudoLettersCheck check(L);
    check.scene = "thing = RUDOLettersThing.new()";
    check.self = "thing";
    check.Check(Face());
    EXPECT_EQ(rudo_face_detail::gReadWatch.load(), nullptr);
    // A call the check raised on leaves it off too.
    RudoLettersCheck raising(L);
    raising.scene = "error('no scene')";
    raising.self = "thing";
    std::vector<std::string> failures;
    EXPECT_TRUE(raising.Check(Face(), &failures).empty());
    EXPECT_EQ(failures.size(), 7u);  // every row with letters
    EXPECT_EQ(rudo_face_detail::gReadWatch.load(), nullptr);
}
