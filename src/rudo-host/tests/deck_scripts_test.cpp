// The decks' script faces as a game script uses them, run by the test
// driver under the test manager; the results it wrote to log.json are read
// back with Python's json.
#include "driver_support.h"

TEST(DeckScripts, TheSpriteDeckFaceUnderTheTestManager) {
    JBTEST_REQUIRE_PYTHON("json");
    jbtest::TempDir dir;
    DriverRun r = RunDriver(dir.path(), {"run", Script("decks.lua")});
    ASSERT_TRUE(r.Has("DECKS SCRIPT DONE")) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    // Every case passed, and there were as many as the script has.
    std::string summary;
    ASSERT_EQ(jbtest::RunPythonCode("import json, sys\n"
                                    "tree = json.load(open(sys.argv[1]))\n"
                                    "cases = tree['children']\n"
                                    "failed = [c['name'] + ': ' + c.get('error', '') for c in cases if not c['passed']]\n"
                                    "print(tree['name'], tree['passed'], len(cases))\n"
                                    "for f in failed: print(f)\n",
                                    {dir.file("log.json")}, &summary),
              0);
    EXPECT_EQ(summary, "sprite deck True 18\n");
}
