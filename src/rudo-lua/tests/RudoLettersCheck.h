// The letters check of a face: every row that states letters is called with
// ordinary values of exactly those letters, while the face's read watch is
// set, and a row whose body reads past where its letters end is named. The
// letters are what the type check tests, what the sweep derives its calls
// from and what the API reference lists, so a body that reads an argument
// its letters leave out has that argument unchecked, unswept and
// undocumented.
//
// Only reads through the call's reader are seen (Next, NextCount, ...,
// Skip): a body that reads a position by its number is not.
#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "rudo-lua/RUDOLuaState.h"
#include "rudo-lua/object/RUDOLuaFace.h"

class RudoLettersCheck {
public:
    explicit RudoLettersCheck(lua_State* L) : L(L) {}

    // Lua code run before each row, making afresh what the calls use (a row
    // may destroy its object).
    std::string scene;
    // A Lua expression for the object of the methods, or the class table of
    // the functions.
    std::string self;
    // Lua expressions for the userdata arguments after the object, by row
    // (taken in order); rows not listed get `objects`.
    std::vector<std::string> objects;
    std::map<std::string, std::vector<std::string>> objectsFor;

    // One line per row of the face that reads past its letters; `failures`
    // gets the rows whose scene or call raised, or whose body did not run.
    std::vector<std::string> Check(const RUDOLuaFace& face, std::vector<std::string>* failures = nullptr) {
        std::vector<std::string> past;
        for (const RUDOLuaFace::Row* row : face.GetRows()) {
            if (!row->letters) continue;
            std::string error;
            int beyond = 0;
            if (!CheckRow(face, *row, beyond, error)) {
                if (failures) failures->push_back(std::string(row->name) + ": " + error);
                continue;
            }
            if (beyond > 0) past.push_back(PastLine(face, *row, beyond));
        }
        return past;
    }

    // One row: false (with the reason) when its scene or call raised or its
    // body did not run; else `beyond` is how many positions its body read
    // past its letters (0 when within them).
    bool CheckRow(const RUDOLuaFace& face, const RUDOLuaFace::Row& row, int& beyond, std::string& error) {
        int lettersEnd = 0, reached = 0;
        if (!row.letters || !CallRow(face, row, lettersEnd, reached, error)) return false;
        beyond = reached > lettersEnd ? reached - lettersEnd : 0;
        return true;
    }

    static std::string PastLine(const RUDOLuaFace& face, const RUDOLuaFace::Row& row, int beyond) {
        return std::string(face.GetClassName()) + ":" + row.name + " \"" + row.letters + "\" reads " +
               std::to_string(beyond) + " past its letters";
    }

private:
    static inline const RUDOLuaFace::Row* sWatched = nullptr;
    static inline int sLettersEnd = 0, sReached = 0;

    static void Watch(const RUDOLuaFace::Row* row, int lettersEnd, int reached) {
        if (row != sWatched) return;  // rows the body calls in turn
        if (reached > sReached) sReached = reached;
        sLettersEnd = lettersEnd;
    }

    bool Do(const std::string& code, int results, std::string& error) {
        if (luaL_loadbuffer(L, code.data(), code.size(), "=letters") != 0 || lua_pcall(L, 0, results, 0) != 0) {
            error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(no message)";
            lua_pop(L, 1);
            return false;
        }
        return true;
    }

    // The ordinary value of one letter at position `i` (0-based) of a call.
    void PushOrdinary(char letter, const std::vector<std::string>& pool, size_t& nextObject, std::string& error) {
        switch (letter) {
            case 'N': lua_pushnumber(L, 1); return;
            case 'S': lua_pushliteral(L, "letters"); return;
            case 'B': lua_pushboolean(L, 1); return;
            case 'T': lua_newtable(L); return;
            case 'F': Do("return function() end", 1, error); return;
            case 'C': lua_newthread(L); return;
            case 'L': lua_pushlightuserdata(L, nullptr); return;
            case '@': lua_pushnumber(L, 1); return;
            case 'U':
                if (nextObject < pool.size() && Do("return " + pool[nextObject++], 1, error)) return;
                lua_pushnil(L);
                return;
            default: lua_pushnil(L); return;
        }
    }

    bool CallRow(const RUDOLuaFace& face, const RUDOLuaFace::Row& row, int& lettersEnd, int& reached,
                 std::string& error) {
        int top = lua_gettop(L);
        if (!scene.empty() && !Do(scene, 0, error)) return false;
        if (!Do("return " + self, 1, error)) return false;
        if (!lua_istable(L, -1) && lua_type(L, -1) != LUA_TUSERDATA) {
            error = "no receiver: " + self + " is a " + luaL_typename(L, -1);
            lua_settop(L, top);
            return false;
        }
        lua_getfield(L, -1, row.name);
        lua_insert(L, -2);  // the function, then its receiver
        // An instance method's letters start at its object, pushed already;
        // class functions and a singleton's methods start after the class
        // table, which their entry skips.
        bool instance = lua_type(L, -1) == LUA_TUSERDATA;
        auto listed = objectsFor.find(row.name);
        const std::vector<std::string>& pool = listed != objectsFor.end() ? listed->second : objects;
        size_t nextObject = 0;
        const char* letters = row.letters;
        size_t first = instance ? 1 : 0;
        for (size_t i = first; letters[i]; ++i) PushOrdinary(letters[i], pool, nextObject, error);
        if (!error.empty()) {
            lua_settop(L, top);
            return false;
        }
        int args = lua_gettop(L) - top - 1;
        sWatched = &row;
        sLettersEnd = 0;
        sReached = 0;
        rudo_face_detail::gReadWatch.store(&Watch);
        int status = lua_pcall(L, args, 0, 0);
        rudo_face_detail::gReadWatch.store(nullptr);
        sWatched = nullptr;
        if (status != 0) {
            error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(no message)";
            lua_settop(L, top);
            return false;
        }
        lua_settop(L, top);
        if (sLettersEnd == 0) {
            // The entry refused the call, or the row is not this face's.
            error = "the body did not run";
            return false;
        }
        lettersEnd = sLettersEnd;
        reached = sReached;
        (void)face;
        return true;
    }

    lua_State* L;
};
