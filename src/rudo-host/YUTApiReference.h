// The script API reference: one Markdown text describing every class
// registered in the current context, read from the running engine (the
// class objects, their faces' rows and the live class and interface
// tables), never written by hand.
//
//     HostInitContext(argc, argv);              // the context as a game starts in it
//     YUTApiDocs docs;
//     docs.ReadTree(sourceRoot);                // the rows' `///` documentation
//     std::string text = YUTWriteApiReference(docs);
//
// Per class: its kind (factory or singleton), the faces it
// inherits rows from, its methods and functions with their argument letters,
// its constants and its events (the constants named EVENT_*), and functions
// its tables hold beyond the faces' rows, each row with its documentation
// from the face file (named per class). Bases with rows of their own that
// are no class of their own get a section each. Values stored in class
// tables at run time (the environment's readings) are not listed: they
// differ from machine to machine.
#pragma once

#include <string>
#include <vector>

class YUTApiDocs;

std::string YUTWriteApiReference(const YUTApiDocs& docs);
// Every row, constant and event the reference writes that has no complete
// documentation ("RUDOProp (src/rudo-gfx/RUDOPropLua.cpp): row setLoc").
std::vector<std::string> YUTUndocumentedRows(const YUTApiDocs& docs);
