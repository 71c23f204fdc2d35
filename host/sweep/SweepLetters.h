// rudo_sweep --letters: whether every row a new context publishes reads only
// the arguments its letters name. The host starts as for a game (window,
// system package, a start script that opens the window), in this process;
// each published class is walked as a script sees it: its class table (class
// functions, a singleton's methods) and, for a factory, an instance from
// `new` for its methods, fresh and again prepared as a game prepares one (the
// sweep's set-up of the class, then each of its reserve rows given a few), so
// that a body that returns early on a bare object (an index into spans none
// reserved) still shows what it reads. Each row is called with exactly its
// letters' ordinary values while the face's read watch is set.
//
// A row's letters are what the type check tests, what the sweep derives its
// calls from and what the API reference lists, so a body that reads past
// them has arguments that are unchecked, unswept and undocumented. Prints
// one line per such row and exits 1 when there is one; the rows no call
// could reach (the methods of a class whose `new` gives no instance and
// whose objects a script cannot find at start-up) are listed without
// failing.
#pragma once

#include <string>

int SweepLettersMain(const std::string& systemPackage, const char* program);
