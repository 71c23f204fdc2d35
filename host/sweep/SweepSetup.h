// The sweep's set-up of a class, as a game prepares an object before using
// it: a path finder given a graph, a region given a polygon, an emitter
// attached to a started system with a pool. Some faults need that set-up to
// show (a generic call on a bare object never reaches the code that breaks),
// and some need a later call as well (the search after `init`, `tesselate`
// after a shape is pushed, the emitter's walk after a move): the exercise.
//
// Both are Lua chunks called with the class's object (its class table for
// a singleton or an engine-made class) and a table that the sweep keeps
// for the class's time, where the set-up leaves the objects it made. The
// set-up runs once after `new`, before the rows; the exercise after each
// call of a row of the class, hostile or ordinary, so that what the call
// left behind meets the code that reads it. Exercises must be cheap: they
// run once per call.
#pragma once

#include <string>

//
// A row whose letters leave a form of its arguments open (an optional
// argument that turns the first number into a set, a table the letters
// call any value) can be given the letters of that form too: its calls are
// made for both.
struct SweepSetup {
    const char* className;
    const char* setUp;     // Lua chunk, or nullptr
    const char* exercise;  // Lua chunk, or nullptr
    const char* forms;     // "row letters" lines, or nullptr
};

// The set-up of a class, or nullptr for a class that needs none.
const SweepSetup* SweepSetupFor(const std::string& className);
// The letters of the other form of a row ("" for none).
std::string SweepFormOf(const SweepSetup* setup, const std::string& row);
