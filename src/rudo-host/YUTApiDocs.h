// The documentation of script rows, read from the face files where each row
// is defined. A row's documentation is the block of `///` lines directly
// above it:
//
//     /// (x: number [world units], y: number, degrees: number = 0) -> nothing
//     /// Moves the prop to (x, y) and turns it.
//     {"setLoc", "UNNN", [](RUDOProp& self, RUDOLuaCall& call) { ... }},
//
// A block right above a face's RUDO_LUA_FACE(Name) line is the class's
// example, a few lines of Lua that use it as a game does:
//
//     /// local world = RUDOBox2DWorld.new()
//     /// local body = world:addBody(RUDOBox2DBody.DYNAMIC, 0, 10)
//     RUDO_LUA_FACE(RUDOBox2DBody) {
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
//     const YUTRowDoc* d = docs.Find("RUDOProp", "setLoc", YUTRowKind::METHOD);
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

// A signature's parts: "(x: number, y: number = 0) -> nothing" has the
// arguments "x: number" and "y: number = 0" (y's default "0") and returns
// "nothing".
struct YUTSignature {
    struct Argument {
        std::string text;         // as written, the default cut off
        std::string defaultText;  // after " = ", or "" for none
    };
    std::vector<Argument> arguments;
    std::string returns;

    // False for a line that is no signature.
    bool Parse(const std::string& line);
    // Whether the call answers anything by the text ("nothing" answers nothing).
    bool ReturnsSomething() const { return !returns.empty() && returns != "nothing"; }
    // The signature written back, showing a default only for an argument a
    // call may leave out while the type check is on: one whose letter is past
    // the row's letters, `-` or a letter that takes anything. `firstLetter`
    // is the letter of the first listed argument (1 for an instance method,
    // whose letter 0 is the object; 0 for a class function or a singleton's
    // method); null letters are not checked, and keep every default.
    std::string WrittenFor(const char* letters, size_t firstLetter) const;
    // Whether the letter at that position refuses a missing argument.
    static bool Requires(const char* letters, size_t position);
};

// The list a row is in. A block above a row in no recognised list (ANY)
// stands for a row of that name in any of them.
enum class YUTRowKind : char { ANY = '?', METHOD = 'M', FUNCTION = 'F', CONSTANT = 'C' };

class YUTApiDocs {
public:
    // Reads the face files and the files of row helpers (headers too) under
    // the source tree's src/, host/ and platform/ folders (test folders left
    // out); answers how many it read.
    int ReadTree(const std::string& sourceRoot);
    // Reads one face file's text, `path` being how the reference names it.
    void ReadText(const std::string& path, const std::string& text);

    // The block of the row `name` of that kind in the face (or in a row helper
    // it calls); a block of no known list stands in for any kind, never the
    // block of a row of another kind. ANY takes the block of whichever kind
    // has one.
    const YUTRowDoc* Find(const std::string& face, const std::string& name, YUTRowKind kind = YUTRowKind::ANY) const;
    // The class's example: the Lua lines of the `///` block right above its
    // RUDO_LUA_FACE line, or null. It shows a game using the class in a call
    // or three; the object of the class it shows is the one its last
    // `local name = ...` line makes (the reference check runs the rows on it).
    const std::vector<std::string>* ExampleOf(const std::string& face) const;
    // The file that defines the face (relative to the source root), or "".
    std::string FileOf(const std::string& face) const;

private:
    void AddUse(const std::string& face, const std::string& helper);

    std::map<std::string, std::string> mFiles;  // face -> file
    // Keyed by the kind's letter and the name ("Msave", "Fsave").
    std::map<std::string, std::map<std::string, YUTRowDoc>> mDocs;        // face -> key -> doc
    std::map<std::string, std::map<std::string, YUTRowDoc>> mHelperDocs;  // helper -> key -> doc
    std::map<std::string, std::vector<std::string>> mUses;                // face -> helpers it calls
    std::map<std::string, std::vector<std::string>> mExamples;            // face -> example lines
};
