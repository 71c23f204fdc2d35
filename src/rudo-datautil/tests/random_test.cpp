// Random numbers: the generator against the reference output published with
// it, the mapping of a draw to a range, and the script faces' ranges and
// seeds.
#include <fstream>
#include <sstream>

#include "DataUtilTestSupport.h"

namespace {

// The numbers of the reference file's section for the 32-bit seed
// initialisation (the first block after its "init_gen_rand" line).
std::vector<uint32_t> ReferenceOutput(const std::string& path) {
    // A file that cannot be opened gives no lines and so an empty list, which the caller's size
    // check turns into a failure.
    std::ifstream in(path);
    std::vector<uint32_t> out;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        // The heading line is left out itself, since the numbers start below it.
        if (line.find("init_gen_rand") != std::string::npos) {
            inside = true;
            continue;
        }
        if (!inside) continue;
        // The next heading ends the section; the numbers after it belong to another way of
        // seeding.
        if (line.find("init_by_array") != std::string::npos) break;
        std::istringstream words(line);
        // Takes the numbers from the start of the line up to the first word that is not one. Blank
        // lines and lines of text add nothing.
        for (unsigned long v; words >> v;) out.push_back(static_cast<uint32_t>(v));
    }
    return out;
}

TEST(Sfmt, ReproducesThePublishedOutputForSeed1234) {
    const std::string data = jbtest::SharedDataDir();
    const std::string path = data + "/sfmt/SFMT.19937.out.txt";
    // Missing reference data skips the test instead of failing it, so that a checkout without the
    // shared data can still be tested.
    if (data.empty() || !std::ifstream(path)) GTEST_SKIP() << "the generator's reference output is not there: " << path;
    const std::vector<uint32_t> want = ReferenceOutput(path);
    // Also keeps the loop below from passing without having compared anything.
    ASSERT_GE(want.size(), 1000u);  // more than one block of 624 words
    JBSfmtState state;
    JBSfmt::InitGenRand(state, 1234);
    // Stops at the first wrong word: the later ones come from the same state and would mostly be
    // wrong as well.
    for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(JBSfmt::GenRand32(state), want[i]) << "word " << i;
}

TEST(Sfmt, ADrawMapsOntoTheClosedRange) {
    // The largest draw must land on the upper end exactly, so the divisor is 2^32 - 1 and not
    // 2^32, which would leave 1.0 out of reach.
    EXPECT_EQ(JBSfmt::Range(0xFFFFFFFFu, 0, 1), 1.0);
    EXPECT_EQ(JBSfmt::Range(0xFFFFFFFFu, 3, 5), 5.0);
    EXPECT_EQ(JBSfmt::Range(0, 3, 5), 3.0);
    EXPECT_EQ(JBSfmt::Range(0, 5, 3), 5.0);  // lo above hi is allowed
    // The middle draw lands just above one half, at about 0.50000000012. Here a few units in the
    // last place are allowed, while the ends above must be exact.
    EXPECT_DOUBLE_EQ(JBSfmt::Range(0x80000000u, 0, 1), 2147483648.0 / 4294967295.0);
    uint64_t bits;
    const double k = 2.3283064370807974e-10;
    // Copying the bytes is the defined way to look at a double's bits. The pattern means 2^-32 *
    // (1 + 2^-32), which is the double nearest to 1 / 4294967295; a constant typed with too few
    // digits would differ here.
    std::memcpy(&bits, &k, sizeof bits);
    EXPECT_EQ(bits, 0x3DF0000000100000ull);
}

class RandomScriptTest : public DataUtilTest {};

TEST_F(RandomScriptTest, RangesSeedsAndIndependentGenerators) {
    // A first argument that is not a number gives the range 0 to 1, and a call with a colon passes
    // the table first, which must be skipped. Loops of 700 go past one block of 624 words, so the
    // refill is compared too. A range of 0 to 4294967295 cancels the divisor and gives back the
    // raw word. s must continue its sequence though r was reseeded, and draws from r must not move
    // the generator behind RUDOMath.
    EXPECT_EQ(String(R"(
local M = RUDOMath
local ok = true
for i = 1, 200 do
  local a, b, c, d = M.randSFMT(), M.randSFMT(10), M.randSFMT(3, 5), M.randSFMT("x", 5)
  ok = ok and a >= 0 and a <= 1 and b >= 0 and b <= 10 and c >= 3 and c <= 5 and d >= 0 and d <= 1
  local e = M:randSFMT(7, 2)
  ok = ok and e >= 2 and e <= 7
end
M.seedSFMT(1234); local first = {}; for i = 1, 700 do first[i] = M.randSFMT() end
M.seedSFMT(1234); local same = true; for i = 1, 700 do same = same and M.randSFMT() == first[i] end
-- The same words the generator gives for its reference seed.
M.seedSFMT(1234)
local w1 = M.randSFMT(0, 4294967295)
local r, s = RUDORandom.new(), RUDORandom.new()
r:seed(99); s:seed(99)
local pair = true; for i = 1, 700 do pair = pair and r:rand() == s:rand() end
r:seed(5); local after = s:rand(); s:seed(99); for i = 1, 700 do s:rand() end
local indep = s:rand() == after
M.seedSFMT(1234); r:seed(1); r:rand(); r:rand()
local shared = M.randSFMT(0, 4294967295) == w1
return tostring(ok) .. " " .. tostring(same) .. " " .. string.format("%.0f", w1) .. " " .. tostring(pair) .. " "
  .. tostring(indep) .. " " .. tostring(shared))"),
              "true true 3440181298 true true true");
}

}  // namespace
