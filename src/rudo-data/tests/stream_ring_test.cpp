// The adapter's ring over a target, opened in one call: a window of the size
// asked from the target's cursor, or, for no size, nothing opened.
#include <gtest/gtest.h>

#include <string>

#include "rudo-data/RUDOStreamAdapter.h"
#include "rudo-data/RUDOStreams.h"
#include "rudo-data/tests/HeldObject.h"

TEST(StreamRing, OpenRingWindowsTheTargetFromItsCursor) {
    const struct {
        uint64_t size;
        bool opened;
        std::string after;  // the target after "abcdef" is written
    } cases[] = {
        {4, true, "..efcd.."},  // from the cursor at 2: cd, then round to ab, ef
        {6, true, "..abcdef"},
        {1, true, "..f....."},
        {0, false, "........"},
    };
    for (const auto& c : cases) {
        Held<RUDOStreamAdapter> adapter;
        Held<RUDOMemStream> target;
        target->WriteBytes("........", 8);
        target->SetCursor(2);
        EXPECT_EQ(adapter->OpenRing(target.p, c.size), c.opened) << c.size;
        if (c.opened) {
            EXPECT_EQ(adapter->GetLength(), c.size);
            EXPECT_EQ(adapter->WriteBytes("abcdef", 6).size, 6u) << c.size;
        } else {
            EXPECT_EQ(adapter->GetTargetStream(), nullptr);
            EXPECT_EQ(adapter->WriteBytes("abcdef", 6).size, 0u);
        }
        adapter->Close();
        std::string got(8, '\0');
        target->SetCursor(0);
        target->ReadBytes(&got[0], 8);
        EXPECT_EQ(got, c.after) << c.size;
    }
}
