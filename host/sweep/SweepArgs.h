// The argument sets of the sweep: for each row, the calls its letters call
// for, each value hostile in one position at a time (the short mode), or in
// pairs of positions and all positions at once (the long mode).
#pragma once

#include <string>
#include <vector>

// One argument value, as the sweep pushes it.
struct SweepArg {
    enum Kind {
        NIL,
        NUMBER,
        TRUE_,
        FALSE_,
        TEXT,         // a short ordinary string
        EMPTY_TEXT,   // ""
        BIG_TEXT,     // 1 MiB
        BAD_TEXT,     // NUL bytes and invalid UTF-8
        SELF,         // the object under test (the class table for class functions)
        STALE,        // an engine object whose native side was deleted
        OTHER,        // a live engine object of another class
        TABLE,        // a fresh empty table
        SELF_TABLE,   // a table containing itself
        FIELD_TABLE,  // a table whose every string key reads as `number`
        FUNCTION,     // a function that returns
        RAISING,      // a function that raises
        THREAD,       // a coroutine
        LIGHT,        // a light userdata (null)
    };
    Kind kind = NIL;
    double number = 0;
};

using SweepArgs = std::vector<SweepArg>;

// The calls for one row: `letters` as the face states them (empty when it
// states none); `method` when argument 1 is the object itself.
std::vector<SweepArgs> SweepCallsFor(const std::string& letters, bool method, bool longMode);
// The one call of a row with ordinary values (the pass after the hostile one).
SweepArgs SweepOrdinaryCall(const std::string& letters, bool method);

// "(1, nan, <1 MiB string>)": the arguments as the report names them.
std::string DescribeArgs(const SweepArgs& args);
