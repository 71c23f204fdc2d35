// The field's evolution against tests/miasma_oracle.py, which implements
// the generator (SFMT-19937 from its published recurrence and parameters,
// checked there against the published first outputs for seed 1234) and
// the field's rules on its own in float32 arithmetic. A seeded 6 x 4 field
// runs 300 steps of 1/30 s: cells set with delays, cleaned, locked,
// removed by cell, column and row, settings changed, two targets moving
// and one without a transform; each step runs the update, then the draw's
// animation. This test writes the operations and, after every step, what
// the field holds (events, flags, every cell and spore, the drawn spores'
// matrices); the script replays the operations and compares.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "kesp-miasma/tests/MiasmaTestSupport.h"

namespace {

// The fixture builds the field and both transforms in Lua and keeps plain pointers to them. The
// Lua globals field, t0 and t1 hold the objects, so a test must not clear them while it uses the
// pointers.
class MiasmaOracleTest : public MiasmaTest {
protected:
    void SetUp() override {
        MiasmaTest::SetUp();
        // The index table turns a transform back into its 0-based number, so an event names its
        // target as the trace's target lines do. Three slots are reserved but Lua fills only slots
        // 1 and 2, which leaves the third without a transform.
        Expect(R"(
            field = DQMiasmaFieldRenderer.new()
            t0 = RUDOTransform.new() t1 = RUDOTransform.new()
            index = {[t0] = 0, [t1] = 1}
            events = {}
            field:setListener(DQMiasmaFieldRenderer.EVENT_ENTER_MIASMA, function(f, t)
                events[#events + 1] = 'enter ' .. index[t] end)
            field:setListener(DQMiasmaFieldRenderer.EVENT_EXIT_MIASMA, function(f, t)
                events[#events + 1] = 'exit ' .. index[t] end)
            field:reserveTargets(3)
            field:setTarget(1, t0)
            field:setTarget(2, t1)
            field:setLoc(10, -5, 0)
            field:forceUpdate())");
        field = Global<DQMiasmaFieldRenderer>("field");
        targets[0] = Global<RUDOTransform>("t0");
        targets[1] = Global<RUDOTransform>("t1");
    }
    DQMiasmaFieldRenderer* field = nullptr;
    RUDOTransform* targets[2] = {};
};

// Nine significant digits bring a float back exactly when it is read again, so the script can
// compare without loss from the text.
std::string G(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

}  // namespace

TEST_F(MiasmaOracleTest, ThreeHundredStepsMatchThePythonRules) {
    const uint32_t seed = 20261216u;
    const double dt = 1.0 / 30.0;
    field->Seed(seed);
    std::string path = ::testing::TempDir() + "miasma_trace.txt";
    std::ofstream out(path);
    // This position repeats the setLoc(10, -5, 0) of SetUp; change both together.
    out << "seed " << seed << "\nfield 10 -5\n";
    char dtText[40];
    // The step length is a double and needs 17 digits to survive the text.
    std::snprintf(dtText, sizeof dtText, "%.17g", dt);
    // The grown view rectangle (field-local): columns 0-3 and rows 0-2 of
    // the 50-unit cells lie inside; later, narrower cells move in and out.
    const JBMetaRect<float> rect{-30.0f, 180.0f, -30.0f, 130.0f};
    out << "rect " << G(rect.xMin) << " " << G(rect.xMax) << " " << G(rect.yMin) << " " << G(rect.yMax) << "\n";
    std::vector<DQMiasmaDrawnSpore> drawn;
    int events = 0, fadingDraws = 0;
    for (int step = 0; step < 300; ++step) {
        out << "step " << step << " " << dtText << "\n";
        // Each change to the field is paired with an op line, in the order it was made. A change
        // made without its line would leave the replay behind from that step on.
        auto op = [&](const std::string& text) { out << "op " << text << "\n"; };
        auto set = [&](int c, int r, int v, float delay) {
            field->SetCell({c, r}, v, delay);
            op("setCell " + std::to_string(c) + " " + std::to_string(r) + " " + std::to_string(v) + " " + G(delay));
        };
        auto clean = [&](int c, int r, float d) {
            field->CleanCell({c, r}, d);
            op("cleanCell " + std::to_string(c) + " " + std::to_string(r) + " " + G(d));
        };
        // The setting is written straight into the field's member, past SetParams, and the line
        // records the value as the float holds it.
        auto param = [&](const char* name, float& setting, float v) {
            setting = v;
            op(std::string("param ") + name + " " + G(v));
        };
        switch (step) {
            case 0:
                // Values run from 1 to 3 and odd columns wait half a second: cell (2, 1) gets 1 +
                // 2 % 3 = 3 at once, cell (5, 3) gets 1 + 15 % 3 = 1 after 0.5 s.
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 6; ++c) set(c, r, 1 + (c * r) % 3, (c % 2) * 0.5f);
                field->LockCell({5, 3}, true);
                op("lockCell 5 3 1");
                break;
            case 20: clean(1, 1, 1.0f); break;
            case 25: clean(2, 2, 0.5f); break;
            case 40:
                param("Density", field->mDensity, 1.6f);
                set(0, 0, 3, 0.2f);
                break;
            case 60: set(1, 1, 1, 0.0f); break;
            case 80:
                field->RemoveCol(4);
                op("removeCol 4");
                break;
            case 90:
                // Row 3 includes cell (5, 3), locked in step 0, so the trace also records what a
                // row removal does to a locked cell.
                field->RemoveRow(3);
                op("removeRow 3");
                break;
            case 100:
                // With the new width in place, the sets address a cell still in the field, a
                // column beyond the first six, and column 4, which was removed in step 80.
                param("CellWidth", field->mCellWidth, 40.0f);
                set(3, 1, 2, 0.0f);
                set(7, 1, 2, 0.0f);
                set(4, 2, 1, 0.0f);
                break;
            case 120:
                param("ReactionRangeMin", field->mReactionRangeMin, 30.0f);
                param("ReactionRangeMax", field->mReactionRangeMax, 120.0f);
                param("MinCellStrength", field->mMinCellStrength, 0.1f);
                break;
            case 150: clean(0, 1, 0.2f); break;
            case 200:
                param("CleanFadeSpeed", field->mCleanFadeSpeed, 1.0f);
                clean(2, 0, 1.0f);
                clean(3, 2, 1.0f);
                break;
            case 230:
                // The same key is removed and set again within one step, this time with a negative
                // delay.
                field->RemoveCell({2, 2});
                op("removeCell 2 2");
                set(2, 2, 1, -0.3f);
                break;
            case 250:
                // The lock comes before the set, so the trace shows how a locked cell answers a
                // new value.
                field->LockCell({0, 0}, true);
                op("lockCell 0 0 1");
                set(0, 0, 5, 0.0f);
                break;
            default: break;
        }
        // Target 0 circles the middle of the view, target 1 crosses it.
        const float a = 0.05f * step;
        // Target 0 starts at (190, 70) and makes about 2.4 turns. Target 1 moves 1.2 units a step:
        // with the field at x 10 the view spans world x -20 to 190, which it enters at step 17 and
        // leaves at step 192.
        const float pos[2][2] = {{110.0f + 80.0f * std::cos(a), 70.0f + 60.0f * std::sin(a)},
                                 {-40.0f + 1.2f * step, 35.0f + 0.1f * step}};
        for (int i = 0; i < 2; ++i) {
            targets[i]->SetLoc(pos[i][0], pos[i][1], 0.0f);
            targets[i]->ForceUpdate();
            op("target " + std::to_string(i) + " " + G(pos[i][0]) + " " + G(pos[i][1]));
        }

        field->OnUpdate(dt);
        const int n = static_cast<int>(Number("return #events"));
        for (int i = 1; i <= n; ++i) out << "event " << String(("return events[" + std::to_string(i) + "]").c_str()) << "\n";
        events += n;
        // The listeners look up the global events at each call, so a fresh table is enough to make
        // the next step report only its own events.
        Expect("events = {}");

        // The generator's state is copied after the update, so a later difference comes from the
        // draw's part of the step alone.
        JBSfmtState before = *field->mRandom;
        drawn.clear();
        field->PlaceTargets(field->GetWorldToLocalMtx());
        field->AnimateSpores(rect, field->mTime, field->GetLocalToWorldMtx(), drawn);
        // A changed state means that the animation took random numbers, which it does for fading
        // spores.
        if (std::memcmp(&before, field->mRandom.get(), sizeof before) != 0) ++fadingDraws;

        out << "time " << G(field->mTime) << "\n";
        for (const DQMiasmaFieldTarget& t : field->GetTargets())
            out << "target " << int(t.mInside) << " " << int(t.mWasInside) << " " << G(t.mLocalPos[0]) << " "
                << G(t.mLocalPos[1]) << "\n";
        for (const auto& entry : field->GetCells()) {
            const DQMiasmaCell& c = *entry.second;
            out << "cell " << c.mKey.first << " " << c.mKey.second << " " << c.mValue << " " << int(c.mLocked) << " "
                << G(c.mCentre[0]) << " " << G(c.mCentre[1]) << " " << G(c.mCleanTimer) << " " << c.mSpores.Size()
                << "\n";
            for (uint64_t i = 0; i < c.mSpores.Size(); ++i) {
                const DQMiasmaSpore& s = c.mSpores[i];
                out << "spore " << G(s.mPos[0]) << " " << G(s.mPos[1]) << " " << G(s.mSize) << " " << G(s.mPhase)
                    << " " << G(s.mBirthTime) << " " << G(s.mLevel) << " " << G(s.mScale) << "\n";
            }
        }
        for (const DQMiasmaDrawnSpore& d : drawn) {
            const DQMiasmaCell& c = *d.mSpore->mCell;
            // The distance from the start of the cell's array gives the spore's index, so a drawn
            // spore can be matched with its spore line. The pointers lead into the cells' own
            // arrays, so they are used before the next step changes any cell.
            out << "drawn " << c.mKey.first << " " << c.mKey.second << " " << (d.mSpore - c.mSpores.Data());
            for (float m : d.mMtx.m) out << " " << G(m);
            out << "\n";
        }
    }
    // Closing writes out what is still buffered; the script would otherwise read a trace cut
    // short.
    out.close();
    // The scenario reaches what it is meant to: events, fading draws.
    EXPECT_GT(events, 4);
    // Agreement alone would not show this, since a run in which nothing fades could match as well.
    EXPECT_GT(fadingDraws, 3);

    // The script's error output joins its normal output, so a failure message carries both.
    std::string command = "/usr/bin/python3 " JB_TEST_DIR "/miasma_oracle.py " + path + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string text;
    char buf[4096];
    while (size_t got = fread(buf, 1, sizeof buf, pipe)) text.append(buf, got);
    // The pipe has been read to its end by now, and a result of 0 means the script exited without
    // error. The step count below catches a script that ends well but replayed fewer steps.
    EXPECT_EQ(pclose(pipe), 0) << text;
    EXPECT_NE(text.find("steps 300"), std::string::npos) << text;
}
