// What a new context publishes to Lua, class by class, checked against the
// modules' lists in data/class-lists.txt (its header says how to edit it).
//
// The globals table is watched from the moment the context's Lua state is
// open: every global set goes through a hook that records its name, so a
// class published twice is seen twice. A published class is a global table
// answering "getClassName" and "getTypeID"; other globals (the extension
// modules) are left out. Its kind is read from its class table: no "new" is
// a singleton; a "new" that gives no instance is refused (an engine class).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "rudo-modules/KESPModules.h"
#include "rudo-host/YUTHost.h"
#include "rudo-image/RUDOImageFormat.h"
#include "rudo-lua/RUDOLuaRuntime.h"

namespace {

struct ClassListLine {
    std::string module;
    std::string name;
    std::string kind;
    bool pending = false;
    bool early = false;  // may publish ahead of the order
    int line = 0;
};

struct PublishedClass {
    std::string name;
    std::string kind;
    std::string className;  // what its "getClassName" answers
};

// The data file, parsed; errors collects what is malformed in it.
std::vector<ClassListLine> ReadClassLists(const std::string& path, std::vector<std::string>& errors) {
    std::vector<ClassListLine> lines;
    std::ifstream in(path);
    if (!in) {
        errors.push_back("cannot read " + path);
        return lines;
    }
    std::string text;
    std::string module;
    std::set<std::string> seen;
    for (int number = 1; std::getline(in, text); ++number) {
        const size_t hash = text.find('#');
        if (hash != std::string::npos) text.erase(hash);
        std::istringstream words(text);
        std::string first;
        if (!(words >> first)) continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (first.front() == '[') {
            const size_t close = text.find(']');
            module = text.substr(text.find('[') + 1,
                                 close == std::string::npos ? std::string::npos : close - text.find('[') - 1);
            continue;
        }
        ClassListLine entry;
        entry.module = module;
        entry.name = first;
        entry.line = number;
        std::string word;
        if (!(words >> entry.kind)) errors.push_back(where + first + " has no kind");
        if (words >> word) {
            if (word == "pending") {
                entry.pending = true;
            } else if (word == "early") {
                entry.early = true;
            } else {
                errors.push_back(where + "\"" + word + "\" after the kind (only \"pending\" or \"early\" may follow)");
            }
        }
        if (words >> word) errors.push_back(where + "more words than name, kind and one of \"pending\", \"early\"");
        static const std::set<std::string> kinds = {"factory", "engine", "singleton", "format"};
        if (!entry.kind.empty() && !kinds.count(entry.kind))
            errors.push_back(where + "unknown kind \"" + entry.kind + "\"");
        if (module.empty()) errors.push_back(where + first + " comes before any [module]");
        if (!seen.insert(first).second) errors.push_back(where + first + " has a line already");
        lines.push_back(entry);
    }
    return lines;
}

// Puts the globals table behind a recording proxy: its new keys land in a
// shadow table reached through __index, so every store of a new global
// reaches __newindex, a second store of the same name included.
const char* const kWatchGlobals = R"lua(
local order, shadow = {}, {}
setmetatable(_G, {
    __index = shadow,
    __newindex = function(_, key, value) order[#order + 1] = key; shadow[key] = value end,
})
rawset(_G, "__published_order", order)
rawset(_G, "__published_shadow", shadow)
)lua";

// Takes the proxy away again and answers the published classes, in order,
// as "name kind className" lines.
const char* const kReadPublished = R"lua(
local order, shadow = rawget(_G, "__published_order"), rawget(_G, "__published_shadow")
setmetatable(_G, nil)
rawset(_G, "__published_order", nil)
rawset(_G, "__published_shadow", nil)
for key, value in pairs(shadow) do rawset(_G, key, value) end
local lines = {}
for _, name in ipairs(order) do
    local class = shadow[name]
    if type(name) == "string" and type(class) == "table" and type(class.getClassName) == "function"
        and type(class.getTypeID) == "function" then
        local kind = "singleton"
        if class.new ~= nil then
            kind = type((class.new())) == "userdata" and "factory" or "engine"
        end
        lines[#lines + 1] = name .. " " .. kind .. " " .. tostring(class.getClassName())
    end
end
return table.concat(lines, "\n")
)lua";

void WatchGlobals(lua_State* L) {
    if (luaL_dostring(L, kWatchGlobals) != 0) {
        ADD_FAILURE() << "watching the globals failed: " << lua_tostring(L, -1);
        lua_pop(L, 1);
    }
}

// A context made as start-up makes one, and what it published: its classes,
// then the image formats of the lists' format lines that it installed (as
// kind "format", in the lists' order).
std::vector<PublishedClass> PublishOneContext(const std::vector<ClassListLine>& lists) {
    std::vector<PublishedClass> published;
    YUTSetLuaOpenedHook(&WatchGlobals);
    JBContext* context = YUTNewContext();
    YUTSetLuaOpenedHook(nullptr);
    YUTModulesContextInitialize();
    KESPModulesContextInitialize();
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) {
        ADD_FAILURE() << "the context has no Lua runtime";
        YUTFreeContext(context);
        return published;
    }
    lua_State* L = runtime->GetMainState().GetLuaState();
    const int top = lua_gettop(L);
    if (luaL_dostring(L, kReadPublished) != 0) {
        ADD_FAILURE() << "reading the published classes failed: " << lua_tostring(L, -1);
    } else {
        std::istringstream lines(lua_tostring(L, -1));
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            PublishedClass entry;
            words >> entry.name >> entry.kind >> entry.className;
            published.push_back(entry);
        }
    }
    lua_settop(L, top);
    RUDOImageFormatMgr* formats = RUDOImageFormatMgr::Get();
    for (const ClassListLine& entry : lists)
        if (entry.kind == "format" && formats && formats->GetFormat(entry.name.c_str()))
            published.push_back({entry.name, "format", entry.name});
    YUTFreeContext(context);
    return published;
}

// Every disagreement between the lists and what was published, one line each.
std::vector<std::string> CompareWithLists(const std::vector<ClassListLine>& lists,
                                          const std::vector<PublishedClass>& published) {
    std::vector<std::string> faults;
    std::map<std::string, const ClassListLine*> byName;
    for (const ClassListLine& entry : lists) byName[entry.name] = &entry;

    std::set<std::string> seen;
    std::vector<const ClassListLine*> publishedListed;  // in publication order
    for (const PublishedClass& c : published) {
        if (!seen.insert(c.name).second) {
            faults.push_back(c.name + " is published twice");
            continue;
        }
        if (c.className != c.name) faults.push_back(c.name + " answers \"getClassName\" with \"" + c.className + "\"");
        auto it = byName.find(c.name);
        if (it == byName.end()) {
            faults.push_back(c.name + " (" + c.kind + ") is published but has no line in the lists: add it");
            continue;
        }
        const ClassListLine& entry = *it->second;
        if (entry.pending)
            faults.push_back(c.name + " is published: delete \"pending\" from its line " + std::to_string(entry.line));
        if (entry.kind != c.kind)
            faults.push_back(c.name + " is published as " + c.kind + ", its line " + std::to_string(entry.line) +
                             " says " + entry.kind);
        // Formats are not Lua globals: their place in the order is not seen.
        if (!entry.early && c.kind != "format") publishedListed.push_back(&entry);
    }
    for (const ClassListLine& entry : lists) {
        if (!entry.pending && !seen.count(entry.name))
            faults.push_back(entry.name + " (line " + std::to_string(entry.line) + ", [" + entry.module +
                             "]) is not published");
    }
    // The order: each published class comes after the one published before it.
    for (size_t i = 1; i < publishedListed.size(); ++i) {
        const ClassListLine& before = *publishedListed[i - 1];
        const ClassListLine& after = *publishedListed[i];
        if (after.line < before.line)
            faults.push_back(after.name + " (line " + std::to_string(after.line) + ") is published after " +
                             before.name + " (line " + std::to_string(before.line) + ")");
    }
    return faults;
}

std::string JoinedFaults(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "  " + line + "\n";
    return text;
}

const std::string kListsPath = std::string(JB_TEST_DIR) + "/data/class-lists.txt";

}  // namespace

TEST(ClassLists, NewContextPublishesTheListsInTheirOrder) {
    YUTInitApp();
    YUTModulesAppInitialize();
    KESPModulesAppInitialize();
    std::vector<std::string> errors;
    const std::vector<ClassListLine> lists = ReadClassLists(kListsPath, errors);
    ASSERT_TRUE(errors.empty()) << kListsPath << ":\n" << JoinedFaults(errors);
    ASSERT_FALSE(lists.empty());

    const std::vector<PublishedClass> first = PublishOneContext(lists);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(JoinedFaults(CompareWithLists(lists, first)), "") << "against " << kListsPath;

    // A further context publishes the same classes again, in the same order.
    const std::vector<PublishedClass> second = PublishOneContext(lists);
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(second[i].name, first[i].name) << i;
        EXPECT_EQ(second[i].kind, first[i].kind) << i;
    }
}

// The comparison itself, on small lists: each fault it must report.
TEST(ClassLists, ComparisonReportsEachKindOfFault) {
    auto line = [](const char* name, const char* kind, bool pending, int number) {
        ClassListLine entry;
        entry.module = "m";
        entry.name = name;
        entry.kind = kind;
        entry.pending = pending;
        entry.line = number;
        return entry;
    };
    std::vector<ClassListLine> lists = {line("A", "factory", false, 1), line("B", "singleton", false, 2),
                                        line("C", "factory", true, 3), line("D", "engine", false, 4)};
    lists.push_back(line("E", "factory", false, 5));
    lists.back().early = true;
    lists.push_back(line("hmg", "format", false, 6));
    // The classes given, then the format line's format as installed.
    auto published = [](std::vector<std::pair<const char*, const char*>> classes, bool format = true) {
        std::vector<PublishedClass> out;
        for (auto& c : classes) out.push_back({c.first, c.second, c.first});
        if (format) out.push_back({"hmg", "format", "hmg"});
        return out;
    };
    struct Case {
        const char* what;
        std::vector<PublishedClass> published;
        std::vector<std::string> faults;
    };
    const std::vector<Case> cases = {
        {"as listed", published({{"A", "factory"}, {"B", "singleton"}, {"D", "engine"}, {"E", "factory"}}), {}},
        {"a built class missing",
         published({{"A", "factory"}, {"D", "engine"}, {"E", "factory"}}),
         {"B (line 2, [m]) is not published"}},
        {"out of order",
         published({{"B", "singleton"}, {"A", "factory"}, {"D", "engine"}, {"E", "factory"}}),
         {"A (line 1) is published after B (line 2)"}},
        {"registered twice",
         published({{"A", "factory"}, {"B", "singleton"}, {"B", "singleton"}, {"D", "engine"}, {"E", "factory"}}),
         {"B is published twice"}},
        {"a pending class that is published",
         published({{"A", "factory"}, {"B", "singleton"}, {"C", "factory"}, {"D", "engine"}, {"E", "factory"}}),
         {"C is published: delete \"pending\" from its line 3"}},
        {"a class without a line",
         published({{"A", "factory"}, {"B", "singleton"}, {"D", "engine"}, {"E", "factory"}, {"F", "factory"}}),
         {"F (factory) is published but has no line in the lists: add it"}},
        {"an early class may come first",
         published({{"E", "factory"}, {"A", "factory"}, {"B", "singleton"}, {"D", "engine"}}),
         {}},
        {"a format not installed",
         published({{"A", "factory"}, {"B", "singleton"}, {"D", "engine"}, {"E", "factory"}}, false),
         {"hmg (line 6, [m]) is not published"}},
        {"another kind",
         published({{"A", "factory"}, {"B", "singleton"}, {"D", "factory"}, {"E", "factory"}}),
         {"D is published as factory, its line 4 says engine"}},
    };
    for (const Case& c : cases) EXPECT_EQ(CompareWithLists(lists, c.published), c.faults) << c.what;
}

TEST(ClassLists, DataFileFaultsAreReported) {
    const std::string path = testing::TempDir() + "class-lists-faulty.txt";
    {
        std::ofstream out(path);
        out << "Early factory\n[m]\nA factory\nA factory\nB widget\nC factory soon\nhmg format\nD\n";
    }
    std::vector<std::string> errors;
    ReadClassLists(path, errors);
    const std::vector<std::string> expected = {
        "line 1: Early comes before any [module]",
        "line 4: A has a line already",
        "line 5: unknown kind \"widget\"",
        "line 6: \"soon\" after the kind (only \"pending\" or \"early\" may follow)",
        "line 8: D has no kind",
    };
    EXPECT_EQ(errors, expected);
}
