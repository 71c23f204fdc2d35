// rudo_sweep --docs: whether the script reference's rows hold for the
// engine. The host starts as for a game (as for the letters check, in this
// process, type checking on as a game starts with it) and each published
// class is walked as a script sees it: its class table, and for a factory
// an instance from `new` prepared as the sweep prepares one (its set-up,
// then each reserve row given a few). The rows' documentation is read from
// the face files of the source tree, as the reference generator reads it.
//
// - A row whose reference shows a default for an argument (the first such,
//   and every one after it) is called with only the arguments before it,
//   each an ordinary value of its letter: the call must not be refused.
// - A row the reference says returns something ("-> x: number", not
//   "-> nothing") is called with an ordinary value of each of its letters
//   and must answer at least one value (nil counts when the text says that
//   it may answer nil or nothing).
//
// A class's example (the `///` block above its face, see YUTApiDocs.h) is run
// first when it has one: its object is the first local of the class it
// makes, and the rows run on it, its other locals being the objects they take
// (a joint's bodies); an example that raises or makes no such object fails.
// Objects a row takes are of the class its signature names when there is one
// to be had.
//
// A row holds when it holds on one of the classes that publish it. Rows whose
// answer no prepared object can show yet are listed in
// docs/script-api-returns-unseen.txt, which may only shrink. Prints the
// counts and one line per failing row, and exits 1 when there is one. Rows
// without letters are never refused and are not called for their defaults.
#pragma once

#include <string>

int SweepDocsMain(const std::string& systemPackage, const std::string& sourceRoot, const char* program);
