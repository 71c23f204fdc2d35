// The documentation of script rows, read from the face files where each row
// is defined. A row's documentation is the block of `///` lines directly
// above it:
//
//     /// (x: number [world units], y: number, degrees: number = 0) -> nothing
//     /// Moves the prop to (x, y) and turns it.
//     {"setLoc", "UNNN", [](RUDOProp& self, RUDOLuaCall& call) { ... }},
//
// For a method or a function the first line is its signature (arguments by
// name, the object itself not listed, then `->` and what it returns) and the
// lines after it say what it does for a game; above a constant or an event
// entry the lines say what it means. A block belongs to the first quoted name
// of the line below it, in the face whose RUDO_LUA_FACE(Name) came last.
// Rows a function adds to whatever face it is handed
// (`void SpringRows(RUDOLuaFaceOf<J>& face)`, in a face file or a header)
// are documented there once, and belong to each face that calls it
// (`SpringRows(face);` inside RUDO_LUA_FACE); the face's own block wins.
//
//     YUTApiDocs docs;
//     docs.ReadTree("/path/to/source");      // every face file of the tree
//     const YUTRowDoc* d = docs.Find("RUDOProp", "setLoc");
#pragma once

#include <map>
#include <string>
#include <vector>

struct YUTRowDoc {
    std::vector<std::string> lines;  // the text after "/// ", one per line

    // A method's or function's documentation: a signature and what it does.
    bool IsRowComplete() const { return lines.size() >= 2 && IsSignature(lines[0]); }
    // A constant's or event's: one line at least.
    bool IsValueComplete() const { return !lines.empty() && !lines[0].empty(); }
    static bool IsSignature(const std::string& line) {
        return !line.empty() && line[0] == '(' && line.find(") ->") != std::string::npos;
    }
};

class YUTApiDocs {
public:
    // Reads the face files and the files of row helpers (headers too) under
    // the source tree's src/, host/ and platform/ folders (test folders left
    // out); answers how many it read.
    int ReadTree(const std::string& sourceRoot);
    // Reads one face file's text, `path` being how the reference names it.
    void ReadText(const std::string& path, const std::string& text);

    const YUTRowDoc* Find(const std::string& face, const std::string& name) const;
    // The file that defines the face (relative to the source root), or "".
    std::string FileOf(const std::string& face) const;

private:
    void AddUse(const std::string& face, const std::string& helper);

    std::map<std::string, std::string> mFiles;                            // face -> file
    std::map<std::string, std::map<std::string, YUTRowDoc>> mDocs;        // face -> name -> doc
    std::map<std::string, std::map<std::string, YUTRowDoc>> mHelperDocs;  // helper -> name -> doc
    std::map<std::string, std::vector<std::string>> mUses;                // face -> helpers it calls
};
