// Reading `///` blocks out of face files (see YUTApiDocs.h).
#include "rudo-host/YUTApiDocs.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

std::string Trimmed(const std::string& line) {
    size_t from = line.find_first_not_of(" \t\r");
    if (from == std::string::npos) return "";
    size_t to = line.find_last_not_of(" \t\r");
    return line.substr(from, to - from + 1);
}

// A row's name as the program holds it: the quoted text with its simple C
// escapes read ("EVENT_X\t" in the source is a name ending in a TAB).
std::string Unescaped(const std::string& quoted) {
    std::string out;
    for (size_t i = 0; i < quoted.size(); ++i) {
        if (quoted[i] != '\\' || i + 1 == quoted.size()) {
            out += quoted[i];
            continue;
        }
        const char c = quoted[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

bool IsTestPath(const std::filesystem::path& path) {
    for (const auto& part : path) {
        if (part == "tests" || part == "bench" || part == "fuzz" || part == "build") return true;
    }
    return false;
}

}  // namespace

void YUTApiDocs::ReadText(const std::string& path, const std::string& text) {
    static const std::regex face(R"(^\s*RUDO_LUA_FACE\((\w+)\))");
    // A function that adds rows to any face it is handed (the rows several
    // classes share, or one face's rows kept in a file of their own):
    // `void Rows(RUDOLuaFaceOf<J>& face)`. Its rows' blocks are kept under
    // the function's name and belong to every face that calls it.
    static const std::regex helper(R"((\w+)\s*\(\s*RUDOLuaFaceOf<\s*\w+\s*>\s*&)");
    static const std::regex call(R"((\w+)\s*\(\s*face\s*[,)])");
    static const std::regex row(R"(\{\s*"((?:[^"\\]|\\.)+)\")");
    // An entry a face's code copies into its tables by hand (`lua_getfield(L,
    // -1, "create")`): documented as a row of no known list.
    static const std::regex copied(R"re(lua_getfield\(\s*L\s*,\s*-1\s*,\s*"(\w+)"\s*\))re");
    std::istringstream in(text);
    std::string line, current, currentHelper;
    YUTRowKind kind = YUTRowKind::ANY;
    YUTRowDoc pending;
    bool inBlock = false;
    std::smatch m;
    while (std::getline(in, line)) {
        std::string trimmed = Trimmed(line);
        if (trimmed.rfind("///", 0) == 0) {
            std::string body = trimmed.substr(3);
            if (!body.empty() && body[0] == ' ') body.erase(0, 1);
            pending.lines.push_back(Trimmed(body));
            inBlock = true;
            continue;
        }
        const bool comment = trimmed.rfind("//", 0) == 0;
        // The list the rows that follow are in (its first row may share the line).
        if (!comment) {
            if (line.find(".Functions(") != std::string::npos) kind = YUTRowKind::FUNCTION;
            else if (line.find(".Methods(") != std::string::npos || line.find(".PlainMethods(") != std::string::npos)
                kind = YUTRowKind::METHOD;
            else if (line.find(".Constants(") != std::string::npos) kind = YUTRowKind::CONSTANT;
        }
        if (std::regex_search(line, m, face)) {
            current = m[1];
            currentHelper.clear();
            kind = YUTRowKind::ANY;
            mFiles.emplace(current, path);
            // The block right above the face: the class's example.
            if (inBlock && !pending.lines.empty()) mExamples[current] = pending.lines;
            // A face whose whole body is one call: RUDO_LUA_FACE(X) { Rows(face); }
            std::string rest = m.suffix();
            if (std::regex_search(rest, m, call)) AddUse(current, m[1]);
        } else if (!comment && std::regex_search(line, m, helper) && Trimmed(line).back() != ';') {
            // A helper's definition (its declaration, ending in ';', adds no rows).
            currentHelper = m[1];
            current.clear();
            kind = YUTRowKind::ANY;
        } else if (!comment && !current.empty() && std::regex_search(line, m, call)) {
            AddUse(current, m[1]);
        } else if (inBlock && !current.empty() && std::regex_search(line, m, copied)) {
            mDocs[current][static_cast<char>(YUTRowKind::ANY) + std::string(m[1])] = pending;
        } else if (inBlock && (!current.empty() || !currentHelper.empty()) && std::regex_search(line, m, row)) {
            // Empty `///` lines inside a block separate nothing worth keeping.
            pending.lines.erase(std::remove(pending.lines.begin(), pending.lines.end(), std::string()),
                                pending.lines.end());
            const std::string key = static_cast<char>(kind) + Unescaped(m[1]);
            if (!current.empty()) mDocs[current][key] = pending;
            else mHelperDocs[currentHelper][key] = pending;
        }
        pending.lines.clear();
        inBlock = false;
    }
}

void YUTApiDocs::AddUse(const std::string& face, const std::string& helper) {
    std::vector<std::string>& uses = mUses[face];
    if (std::find(uses.begin(), uses.end(), helper) == uses.end()) uses.push_back(helper);
}

int YUTApiDocs::ReadTree(const std::string& sourceRoot) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const char* top : {"src", "host", "platform"}) {
        fs::path dir = fs::path(sourceRoot) / top;
        std::error_code error;
        if (!fs::is_directory(dir, error)) continue;
        for (auto it = fs::recursive_directory_iterator(dir, error); it != fs::recursive_directory_iterator();
             it.increment(error)) {
            if (error) break;
            const fs::path& p = it->path();
            if (!it->is_regular_file(error) || (p.extension() != ".cpp" && p.extension() != ".h")) continue;
            fs::path relative = p.lexically_relative(sourceRoot);
            if (IsTestPath(relative)) continue;
            files.push_back(relative);
        }
    }
    // The same reference whatever order the file system lists them in.
    std::sort(files.begin(), files.end());
    int read = 0;
    for (const fs::path& relative : files) {
        std::ifstream in(fs::path(sourceRoot) / relative, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // Face files, and the files of row helpers (headers among them).
        if (text.str().find("RUDO_LUA_FACE(") == std::string::npos &&
            text.str().find("RUDOLuaFaceOf<") == std::string::npos)
            continue;
        ReadText(relative.generic_string(), text.str());
        ++read;
    }
    return read;
}

const YUTRowDoc* YUTApiDocs::Find(const std::string& face, const std::string& name, YUTRowKind kind) const {
    // The block of the row's own kind first, then one of no known list.
    std::vector<std::string> keys = {static_cast<char>(kind) + name, static_cast<char>(YUTRowKind::ANY) + name};
    if (kind == YUTRowKind::ANY) {
        for (YUTRowKind k : {YUTRowKind::METHOD, YUTRowKind::FUNCTION, YUTRowKind::CONSTANT})
            keys.push_back(static_cast<char>(k) + name);
    }
    auto in = [&keys](const std::map<std::string, YUTRowDoc>& docs) -> const YUTRowDoc* {
        for (const std::string& key : keys) {
            auto d = docs.find(key);
            if (d != docs.end()) return &d->second;
        }
        return nullptr;
    };
    auto f = mDocs.find(face);
    if (f != mDocs.end()) {
        if (const YUTRowDoc* d = in(f->second)) return d;
    }
    // The face's own block first, then those of the row helpers it calls.
    auto u = mUses.find(face);
    if (u == mUses.end()) return nullptr;
    for (const std::string& helper : u->second) {
        auto h = mHelperDocs.find(helper);
        if (h == mHelperDocs.end()) continue;
        if (const YUTRowDoc* d = in(h->second)) return d;
    }
    return nullptr;
}

const std::vector<std::string>* YUTApiDocs::ExampleOf(const std::string& face) const {
    auto e = mExamples.find(face);
    return e == mExamples.end() ? nullptr : &e->second;
}

std::string YUTApiDocs::FileOf(const std::string& face) const {
    auto f = mFiles.find(face);
    return f == mFiles.end() ? "" : f->second;
}

bool YUTSignature::Requires(const char* letters, size_t position) {
    if (!letters || position >= std::strlen(letters)) return false;
    // The letters whose check refuses nil (an absent argument reads as nil).
    return std::strchr("NSBTFUCL@", letters[position]) != nullptr;
}

bool YUTSignature::Parse(const std::string& line) {
    arguments.clear();
    returns.clear();
    if (!YUTRowDoc::IsSignature(line)) return false;
    // The closing parenthesis of the argument list: the first at depth 0.
    int depth = 0;
    size_t close = std::string::npos, from = 1;
    std::vector<std::string> parts;
    for (size_t i = 1; i < line.size() && close == std::string::npos; ++i) {
        const char c = line[i];
        if (c == '(' || c == '[' || c == '{') ++depth;
        else if ((c == ']' || c == '}') && depth > 0) --depth;
        else if (c == ')' && depth > 0) --depth;
        else if (c == ')' || (c == ',' && depth == 0)) {
            parts.push_back(line.substr(from, i - from));
            from = i + 1;
            if (c == ')') close = i;
        }
    }
    if (close == std::string::npos || line.compare(close, 4, ") ->") != 0) return false;
    returns = Trimmed(line.substr(close + 4));
    if (parts.size() == 1 && Trimmed(parts[0]).empty()) parts.clear();
    for (const std::string& part : parts) {
        Argument a;
        a.text = Trimmed(part);
        // The default: after the first " = " outside brackets.
        int d = 0;
        for (size_t i = 0; i + 2 < a.text.size(); ++i) {
            const char c = a.text[i];
            if (c == '(' || c == '[' || c == '{') ++d;
            else if ((c == ')' || c == ']' || c == '}') && d > 0) --d;
            else if (d == 0 && a.text.compare(i, 3, " = ") == 0) {
                a.defaultText = Trimmed(a.text.substr(i + 3));
                a.text = Trimmed(a.text.substr(0, i));
                break;
            }
        }
        arguments.push_back(a);
    }
    return true;
}

std::string YUTSignature::WrittenFor(const char* letters, size_t firstLetter) const {
    std::string out = "(";
    for (size_t i = 0; i < arguments.size(); ++i) {
        const Argument& a = arguments[i];
        out += (i ? ", " : "") + a.text;
        if (!a.defaultText.empty() && !Requires(letters, firstLetter + i)) out += " = " + a.defaultText;
    }
    return out + ") -> " + returns;
}
