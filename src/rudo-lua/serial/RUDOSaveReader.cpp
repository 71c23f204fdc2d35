// The save reader: a tokenizer, and one parser that runs twice over the
// text, first only checking every statement, then carrying them out, so
// that a save that is refused has done nothing at all.
//
// Sections: tokens; the parser (values, statements, the script); Run.
#include "rudo-lua/serial/RUDOSaveReader.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/RUDOLuaState.h"
#include "rudo-lua/object/RUDOLuaObject.h"
#include "rudo-lua/serial/RUDODeserializer.h"

namespace {

// ---------------------------------------------------------------------------
// Tokens

enum class Tok : uint8_t { Name, Number, String, Punct, End, Bad };

// A token is a slice of the save's own text, not a copy, and is not null-terminated: the buffer
// must outlive the lexer, and each use needs length beside text.
struct Token {
    Tok kind = Tok::End;
    const char* text = nullptr;
    size_t length = 0;
    uint32_t line = 1;

    // Compares the whole token, so "init" does not match "initObject". String tokens never match,
    // so a quoted 'table' cannot pass for the keyword.
    bool Is(const char* word) const {
        return (kind == Tok::Name || kind == Tok::Punct) && std::strlen(word) == length &&
               std::memcmp(word, text, length) == 0;
    }
};

// Plain ASCII ranges, so the locale has no say in what a name is and bytes above 127 never start
// or continue one.
bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }

// A numeral of the two forms the writer uses: decimal with an optional
// fraction and exponent, or hexadecimal digits after "0x".
bool IsNumeral(const char* s, size_t n) {
    size_t i = 0;
    // "0x1F" has its digits checked from index 2. A bare "0x" is too short for this branch, falls
    // to the decimal rules and fails there, since the 'x' is left over after the digit 0.
    if (n > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        for (i = 2; i < n; ++i)
            if (!IsHexDigit(s[i])) return false;
        return true;
    }
    size_t digits = 0;
    while (i < n && IsDigit(s[i])) ++i, ++digits;
    if (digits == 0) return false;
    // Digits after the point are optional, so "5." passes. In "1..2" the second dot is left unread
    // and the final length test refuses it.
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && IsDigit(s[i])) ++i;
    }
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        size_t exponent = 0;
        while (i < n && IsDigit(s[i])) ++i, ++exponent;
        // An exponent mark needs at least one digit: "12.5e-3" passes, while "12e" and "12e+" do
        // not.
        if (exponent == 0) return false;
    }
    return i == n;
}

// Keeps one token of lookahead: mCurrent is already read and mPos stands just behind it. The
// constructor reads the first token, so Current() is usable at once. The first problem met sticks,
// and every later Advance gives a Bad token, so a parse cannot carry on past it.
class Lexer {
public:
    Lexer(const char* text, size_t length) : mText(text), mEnd(text + length), mPos(text) { Advance(); }

    const Token& Current() const { return mCurrent; }
    const char* Problem() const { return mProblem; }

    // A place to come back to. The lookahead token belongs to it because mPos is already past that
    // token; restoring the position alone would leave Current() showing a token from elsewhere.
    // The line goes along so that messages stay right on a second reading.
    struct Mark {
        const char* pos;
        uint32_t line;
        Token current;
    };
    Mark Save() const { return {mPos, mLine, mCurrent}; }
    void Restore(const Mark& mark) {
        mPos = mark.pos;
        mLine = mark.line;
        mCurrent = mark.current;
    }

    void Advance() {
        SkipSpace();
        Token t;
        t.line = mLine;
        t.text = mPos;
        // Tested before anything else because SkipSpace may just have set a problem itself, on a
        // long comment.
        if (mProblem) {
            t.kind = Tok::Bad;
        } else if (mPos >= mEnd) {
            t.kind = Tok::End;
        } else if (IsNameStart(*mPos)) {
            while (mPos < mEnd && IsNameChar(*mPos)) ++mPos;
            t.kind = Tok::Name;
        } else if (IsDigit(*mPos)) {
            // Taken as the script language takes a numeral: letters, digits,
            // dots, and a sign after an exponent mark.
            while (mPos < mEnd && (IsNameChar(*mPos) || *mPos == '.' ||
                                   ((*mPos == '+' || *mPos == '-') && (mPos[-1] == 'e' || mPos[-1] == 'E'))))
                ++mPos;
            // The loop above takes the whole run before judging it, so "0xE+1" is one malformed
            // numeral rather than 0xE followed by "+1", while "1/0" stops at the slash and gives
            // three tokens.
            t.kind = IsNumeral(t.text, static_cast<size_t>(mPos - t.text)) ? Tok::Number : Tok::Bad;
            if (t.kind == Tok::Bad) mProblem = "malformed number";
        } else if (*mPos == '\'') {
            t.kind = LexString() ? Tok::String : Tok::Bad;
        } else if (mEnd - mPos >= 3 && std::memcmp(mPos, "...", 3) == 0) {
            // Has to be tried before the single characters, or the "..." of the save's first
            // statement would arrive as three dots and never match.
            mPos += 3;
            t.kind = Tok::Punct;
        } else if (std::strchr("[](){}=,.:/-", *mPos)) {
            ++mPos;
            t.kind = Tok::Punct;
        } else {
            t.kind = Tok::Bad;
            mProblem = "unexpected character";
        }
        t.length = static_cast<size_t>(mPos - t.text);
        mCurrent = t;
    }

    // The bytes of a string token (its escapes resolved).
    static std::string Decode(const Token& t) {
        std::string out;
        // Call this only on a String token: LexString has already checked the escapes, so nothing
        // is checked again here. The bounds leave out the two quotes.
        for (size_t i = 1; i + 1 < t.length; ++i) {
            char c = t.text[i];
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            char e = t.text[++i];
            if (!IsDigit(e)) {
                out.push_back(e);
                continue;
            }
            int value = 0;
            // Takes at most three digits and stops before the closing quote. In 'a\0651' the
            // escape reads 065, giving 65 or "A", and the following 1 stays an ordinary character,
            // so the result is "aA1".
            for (int d = 0; d < 3 && i < t.length - 1 && IsDigit(t.text[i]); ++d, ++i)
                value = value * 10 + (t.text[i] - '0');
            // The digit loop ends one past the last digit and the for loop steps forward again;
            // without this step back the character after the escape would be lost.
            --i;
            out.push_back(static_cast<char>(value));
        }
        return out;
    }

private:
    void SkipSpace() {
        while (mPos < mEnd) {
            char c = *mPos;
            if (c == '\n') {
                ++mLine;
                ++mPos;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++mPos;
            } else if (c == '-' && mEnd - mPos >= 2 && mPos[1] == '-') {
                // Line comments only: a long comment is no part of a save.
                if (mEnd - mPos >= 3 && mPos[2] == '[') {
                    mProblem = "long comment";
                    return;
                }
                while (mPos < mEnd && *mPos != '\n') ++mPos;
            } else {
                return;
            }
        }
    }

    // Single quotes, printable bytes, and the escapes the writer uses.
    bool LexString() {
        ++mPos;
        while (mPos < mEnd) {
            unsigned char c = static_cast<unsigned char>(*mPos);
            if (c == '\'') {
                ++mPos;
                return true;
            }
            // This also refuses a raw newline inside quotes, so a string stays on one line and
            // mLine needs no counting here. Other bytes have to come as decimal escapes.
            if (c < 32 || c > 126) break;
            if (c == '\\') {
                if (mPos + 1 >= mEnd) break;
                char e = mPos[1];
                if (e == '\\' || e == '\'' || e == '"') {
                    mPos += 2;
                    continue;
                }
                if (!IsDigit(e)) break;
                int value = 0, digits = 0;
                ++mPos;
                while (digits < 3 && mPos < mEnd && IsDigit(*mPos)) value = value * 10 + (*mPos++ - '0'), ++digits;
                // Three digits can reach 999, but an escape stands for one byte: \255 passes and
                // \256 makes the string malformed.
                if (value > 255) break;
                continue;
            }
            ++mPos;
        }
        mProblem = "malformed string";
        return false;
    }

    const char* mText;
    const char* mEnd;
    const char* mPos;
    uint32_t mLine = 1;
    Token mCurrent;
    const char* mProblem = nullptr;
};

// ---------------------------------------------------------------------------
// The parser. With `exec` false it only checks; with `exec` true it also
// carries out each statement, keeping "objects" and "table" in two stack
// slots.

class Parser {
public:
    Parser(RUDOLuaState& state, RUDODeserializer& deserializer, const std::set<std::string>* classes, const char* text,
           size_t length, bool exec)
        : L(state), mState(state), mDeserializer(deserializer), mClasses(classes), mLex(text, length), mExec(exec) {}

    // The whole script; in exec mode the root is left on top.
    bool Script();
    const std::string& Error() const { return mError; }

private:
    const Token& Cur() const { return mLex.Current(); }

    // Keeps the first error, the one nearest the cause, and returns false so that callers can
    // write "return Fail(...)". A lexer problem is reported in place of the expected word.
    bool Fail(const char* what) {
        if (!mError.empty()) return false;
        const Token& t = Cur();
        char text[160];
        if (mLex.Problem()) {
            snprintf(text, sizeof text, "line %u: %s", t.line, mLex.Problem());
        } else if (t.kind == Tok::End) {
            snprintf(text, sizeof text, "line %u: '%s' expected at the end", t.line, what);
        } else {
            // Strings in a save can be long, so at most 40 characters are shown. The precision in
            // the format also stops the print at the token's end, which has no terminator.
            int shown = static_cast<int>(t.length > 40 ? 40 : t.length);
            snprintf(text, sizeof text, "line %u: '%s' expected near '%.*s'", t.line, what, shown, t.text);
        }
        mError = text;
        return false;
    }
    // Accept tests for an optional word and records no error, consuming it only on a match. Expect
    // is the same test for a word that must come, and sets the error otherwise.
    bool Accept(const char* word) {
        if (!Cur().Is(word)) return false;
        mLex.Advance();
        return true;
    }
    bool Expect(const char* word) { return Accept(word) || Fail(word); }
    bool ExpectAll(std::initializer_list<const char*> words) {
        for (const char* w : words)
            if (!Expect(w)) return false;
        return true;
    }

    bool Numeral(double* out) {
        if (Cur().kind != Tok::Number) return Fail("number");
        // strtod needs a terminated string, and the token is a slice of the save, hence the copy.
        // It reads hexadecimal too: "0x1F" gives 31.
        std::string text(Cur().text, Cur().length);
        *out = std::strtod(text.c_str(), nullptr);
        mLex.Advance();
        return true;
    }
    bool Id(uint32_t* out) {
        double value = 0;
        if (Cur().kind != Tok::Number) return Fail("id");
        if (!Numeral(&value)) return false;
        // The upper limit is the largest 32-bit signed int, because ids are later cast to int for
        // lua_rawgeti and lua_rawseti. Fractions such as 1.5 are refused, and so is "1e999", which
        // reads as infinity.
        if (!(value >= 0 && value <= 2147483647.0) || value != std::floor(value)) {
            mError = "id out of range";
            return false;
        }
        *out = static_cast<uint32_t>(value);
        return true;
    }

    // What a reference must name: the writer selects only declared tables
    // to fill and initialises only declared objects. (A value may name an
    // id that is not declared: a singleton's, which reads as nil.)
    enum class Kind : uint8_t { Any, Table, Object };
    struct Need {
        uint32_t id;
        Kind kind;
        uint32_t line;
    };

    // objects [ id ]: pushes the value.
    bool Ref(Kind kind = Kind::Any) {
        uint32_t id = 0;
        uint32_t line = Cur().line;
        if (!ExpectAll({"objects", "["}) || !Id(&id) || !Expect("]")) return false;
        // Exec mode looks the id up, and an empty slot gives nil. Check mode only notes the
        // demand, since statements in the init body come before the declarations they refer to.
        if (mExec) lua_rawgeti(L, mObjects, static_cast<int>(id));
        else if (kind != Kind::Any) mNeeds.push_back({id, kind, line});
        return true;
    }
    // Every reference against the declarations (the check pass, at the end).
    bool CheckNeeds() {
        for (const Need& need : mNeeds) {
            auto found = mDeclared.find(need.id);
            const char* problem = nullptr;
            if (need.kind == Kind::Table && (found == mDeclared.end() || found->second != Kind::Table))
                problem = "is no declared table";
            else if (need.kind == Kind::Object && (found == mDeclared.end() || found->second != Kind::Object))
                problem = "is no declared object";
            if (!problem) continue;
            char text[96];
            snprintf(text, sizeof text, "line %u: objects [ 0x%02X ] %s", need.line, need.id, problem);
            mError = text;
            return false;
        }
        return true;
    }
    // Exec mode has nothing to do here, as the check pass has already seen the same text. emplace
    // leaves an existing entry alone and reports it, so the second use of an id refuses the save.
    bool Declare(uint32_t id, Kind kind) {
        if (mExec) return true;
        if (!mDeclared.emplace(id, kind).second) {
            char text[64];
            snprintf(text, sizeof text, "id 0x%02X declared twice", id);
            mError = text;
            return false;
        }
        return true;
    }
    bool RefOrNil() {
        if (Accept("nil")) {
            if (mExec) lua_pushnil(L);
            return true;
        }
        return Ref();
    }
    // '...' or base64 ( '...' ): pushes the bytes.
    bool String() {
        bool base64 = Accept("base64");
        if (base64 && !Expect("(")) return false;
        if (Cur().kind != Tok::String) return Fail("string");
        if (mExec) {
            std::string bytes = Lexer::Decode(Cur());
            lua_pushlstring(L, bytes.data(), bytes.size());
            if (base64) {
                if (!mState.Base64Decode(-1)) lua_pushnil(L);
                // Removes the encoded text from under the result, so one value remains either way.
                // Undecodable text becomes nil here, unlike the script's base64Decode, which hands
                // the text back.
                lua_remove(L, -2);
            }
        }
        mLex.Advance();
        return !base64 || Expect(")");
    }
    bool Value() {
        if (Cur().Is("true") || Cur().Is("false")) {
            if (mExec) lua_pushboolean(L, Cur().Is("true"));
            mLex.Advance();
            return true;
        }
        if (Cur().Is("objects")) return Ref();
        if (Cur().kind == Tok::String || Cur().Is("base64")) return String();
        // The sign goes to the numerator before the division, so "-1/0" gives minus infinity and
        // "0/0" gives NaN, values that have no numeral of their own. A divisor cannot carry a
        // sign.
        bool negative = Accept("-");
        double value = 0;
        if (Cur().kind != Tok::Number) return Fail("value");
        if (!Numeral(&value)) return false;
        if (negative) value = -value;
        if (Accept("/")) {
            double divisor = 0;
            if (!Numeral(&divisor)) return false;
            value = value / divisor;
        }
        if (mExec) lua_pushnumber(L, value);
        return true;
    }

    bool Statement();
    bool Entry();
    void Store();

    lua_State* L;
    RUDOLuaState& mState;
    RUDODeserializer& mDeserializer;
    const std::set<std::string>* mClasses;
    Lexer mLex;
    bool mExec;
    int mObjects = 0;  // stack slots of "objects" and "table" (exec mode)
    int mTable = 0;
    std::string mError;
    std::vector<Need> mNeeds;                      // check mode: the references that need a kind
    std::unordered_map<uint32_t, Kind> mDeclared;  // check mode: the ids declared
    std::set<std::string> mRefused;                // exec mode: class names refused, reported once each
};

// Key at -2, value at -1 into "table"; both popped. A pair whose key reads
// as nil or NaN (an object that could not be made) is left out.
void Parser::Store() {
    bool usableKey = !lua_isnil(L, -2) && !(lua_type(L, -2) == LUA_TNUMBER && std::isnan(lua_tonumber(L, -2)));
    // The raw set bypasses __newindex, so a metatable the save has already put on the table cannot
    // divert a member. It would raise an error on a nil or NaN key, which is why those are sorted
    // out first; a nil value just leaves the key unset. Until a "table = objects [ id ]" has run,
    // the slot holds nil and pairs are dropped.
    if (usableKey && lua_type(L, mTable) == LUA_TTABLE) {
        lua_rawset(L, mTable);
    } else {
        lua_pop(L, 2);
    }
}

// Reads one statement of the init body. In exec mode it ends with the stack as it found it,
// "table" being changed only in its own slot. Text that fits no form fails here, which also ends
// the caller's loop when "end" is missing.
bool Parser::Statement() {
    int top = mExec ? lua_gettop(L) : 0;
    if (Accept("local")) return Expect("table");
    if (Accept("table")) {
        if (Accept("=")) {
            if (!Ref(Kind::Table)) return false;
            if (mExec) lua_replace(L, mTable);
            return true;
        }
        if (Accept(".")) {
            if (Cur().kind != Tok::Name) return Fail("name");
            if (mExec) lua_pushlstring(L, Cur().text, Cur().length);
            mLex.Advance();
        } else {
            if (!Expect("[") || !Value() || !Expect("]")) return false;
        }
        if (!Expect("=") || !Value()) return false;
        if (mExec) Store();
        return true;
    }
    if (Accept("setmetatable")) {
        if (!ExpectAll({"(", "table", ","}) || !Ref(Kind::Table) || !Expect(")")) return false;
        if (mExec) {
            int metatable = lua_gettop(L);
            // Both can be nil or something else at run time, so they are tested again. The lookup
            // below leaves extra values on the stack; cutting back to the metatable's index puts
            // it on top again, where lua_setmetatable expects it.
            bool fits = lua_type(L, mTable) == LUA_TTABLE && lua_type(L, metatable) == LUA_TTABLE;
            if (fits && lua_getmetatable(L, mTable)) {
                lua_getfield(L, -1, "__metatable");
                fits = lua_isnil(L, -1);  // a protected metatable stays
            }
            lua_settop(L, metatable);
            if (fits) lua_setmetatable(L, mTable);
            lua_settop(L, top);
        }
        return true;
    }
    if (Accept("deserializer")) {
        if (!ExpectAll({":", "initObject", "("})) return false;
        if (Cur().Is("objects")) {
            if (!Ref(Kind::Object)) return false;
        } else if (Accept("nil")) {
            if (mExec) lua_pushnil(L);
        } else if (Cur().kind == Tok::Name) {
            // A singleton, by the name of its global.
            if (mExec) {
                std::string name(Cur().text, Cur().length);
                lua_getfield(L, LUA_GLOBALSINDEX, name.c_str());
                // Any other global is swapped for nil rather than dropped, so the arguments that
                // follow keep their positions.
                if (!RUDODeserializer::FindSingletonGlobal(mState, -1)) {
                    lua_pop(L, 1);
                    lua_pushnil(L);
                }
            }
            mLex.Advance();
        } else {
            return Fail("object");
        }
        if (!Expect(",") || !String()) return false;
        for (int i = 0; i < 3; ++i) {
            if (!Expect(",") || !RefOrNil()) return false;
        }
        if (!Expect(")")) return false;
        if (mExec) {
            // InitObject finds its arguments by position: the object at top + 1, the string at top
            // + 2 and the three references at top + 3 to top + 5.
            mDeserializer.InitObject(mState, top + 1);
            lua_settop(L, top);
        }
        return true;
    }
    return Fail("statement");
}

// One entry of "objects": an empty table or a created object. Tables are filled only later by the
// init body, when every entry exists, so entries may refer to each other in any order, cycles
// included. The comma after an entry is required, even after the last one.
bool Parser::Entry() {
    uint32_t id = 0, recorded = 0;
    if (!Expect("[") || !Id(&id) || !ExpectAll({"]", "="})) return false;
    if (Accept("{")) {
        if (!ExpectAll({"}", ","}) || !Declare(id, Kind::Table)) return false;
        if (mExec) {
            lua_newtable(L);
            lua_rawseti(L, mObjects, static_cast<int>(id));
        }
        return true;
    }
    int top = mExec ? lua_gettop(L) : 0;
    if (!ExpectAll({"deserializer", ":", "registerObjectID", "(", "deserializer", ":", "createObject", "("}) ||
        !String() || !ExpectAll({")", ","}) || !Id(&recorded) || !ExpectAll({")", ","}) || !Declare(id, Kind::Object))
        return false;
    if (mExec) {
        // registerObjectID ( createObject ( name ), id ): the object (or nil).
        // Only a class a save may make is asked for one: any other global
        // with a "new" of its own (a module, a script's table) is not called.
        RUDOLuaObject* object = nullptr;
        if (!RUDODeserializer::MayCreate(mState, top + 1, mClasses)) {
            std::string name(lua_tostring(L, top + 1));
            if (mRefused.insert(name).second) {
                RUDOLogReporter::LogF(nullptr, LOG_ERROR,
                                      "ERROR: RUDODeserializer refused to make a '%s': %s; the object is left out\n",
                                      name.c_str(), mClasses ? "not among the classes given" : "no engine class");
            }
            lua_pushnil(L);
        } else if (mDeserializer.CreateObject(mState, top + 1) > 0) {
            object = mState.GetUserDataObject(-1);
        } else {
            lua_pushnil(L);
        }
        // A "new" may return something that is no engine object; then its value is replaced by
        // nil, so only engine objects and the tables made above get into "objects".
        if (object) {
            mDeserializer.RegisterObjectID(recorded, object);
        } else {
            lua_pop(L, 1);
            lua_pushnil(L);
        }
        lua_rawseti(L, mObjects, static_cast<int>(id));
        lua_settop(L, top);
    }
    return true;
}

// The opening lines are matched word for word but never run: the deserializer handed to the parser
// does the work, whatever the text says about making one.
bool Parser::Script() {
    if (mExec) {
        // These two slots are kept as absolute indexes, so they stay valid while values are pushed
        // and popped above them.
        lua_newtable(L);
        mObjects = lua_gettop(L);
        lua_pushnil(L);
        mTable = lua_gettop(L);
    }
    if (!ExpectAll({"local", "deserializer", "=", "...", "or", "RUDODeserializer", ".", "new", "(", ")"})) return false;
    if (!ExpectAll({"local", "base64", "=", "RUDODeserializer", ".", "base64Decode"})) return false;
    if (!ExpectAll({"local", "function", "init", "(", "objects", ")"})) return false;
    // The body runs when "init ( objects )" comes; until then it is only checked.
    Lexer::Mark body = mLex.Save();
    bool exec = mExec;
    // Off during this first reading even in the exec pass, because "objects" is still empty. It
    // must be set back before the entries are read, or nothing would be created.
    mExec = false;
    while (!Cur().Is("end")) {
        if (!Statement()) return false;
    }
    mExec = exec;
    mLex.Advance();
    if (!ExpectAll({"local", "objects", "=", "{"})) return false;
    while (!Accept("}")) {
        if (!Entry()) return false;
    }
    if (!ExpectAll({"init", "(", "objects", ")"})) return false;
    if (mExec) {
        // Running the body moves the lexer back to the top of the script, so the place after "init
        // ( objects )" is kept and restored to read the return statement.
        Lexer::Mark after = mLex.Save();
        mLex.Restore(body);
        while (!Cur().Is("end")) {
            if (!Statement()) return false;
        }
        mLex.Restore(after);
    }
    if (!Expect("return")) return false;
    if (Accept("nil")) {
        if (mExec) lua_pushnil(L);
    } else if (!Ref()) {
        return false;
    }
    if (Cur().kind != Tok::End) return Fail("end of the save");
    if (!mExec && !CheckNeeds()) return false;
    if (mExec) {
        // With "objects" in slot 1, "table" in 2 and the root in 3, the root moves into slot 1 and
        // the rest is cut off, leaving it alone on top.
        lua_replace(L, mObjects);
        lua_settop(L, mObjects);
    }
    return true;
}

// Carries the arguments through lua_pcall as one light userdata and brings a parser error back. It
// lives in Run's frame, which outlasts the call.
struct Job {
    RUDOLuaState* state;
    RUDODeserializer* deserializer;
    const std::set<std::string>* classes;
    const char* text;
    size_t length;
    std::string error;
};

// The carrying out, under a protected call: an error raised by a class's
// "new" or SerializeIn ends the load, not the caller. Leaves the root.
int RunProtected(lua_State* L) {
    Job* job = static_cast<Job*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    // Room for the classes' "new" and SerializeIn beyond the reader's own slots.
    luaL_checkstack(L, 64, "save reader");
    RUDOLuaState state(L);
    Parser parser(state, *job->deserializer, job->classes, job->text, job->length, true);
    if (!parser.Script()) {
        job->error = parser.Error();
        // A parser failure is no Lua error: no result is returned, lua_pcall fills in nil, and Run
        // recognises the failure by job.error.
        return 0;
    }
    return 1;
}

}  // namespace

// On true the root is left on top of the stack; on false the stack is as before and mError says
// why. A failure in the second pass does not undo the statements already carried out, such as ids
// registered with the deserializer.
bool RUDOSaveReader::Run(const char* text, size_t length) {
    mError.clear();
    {
        Parser check(mState, mDeserializer, mClasses, text, length, false);
        if (!check.Script()) {
            mError = check.Error();
            return false;
        }
    }
    lua_State* L = mState;
    int top = lua_gettop(L);
    Job job{&mState, &mDeserializer, mClasses, text, length, std::string()};
    lua_pushcfunction(L, &RunProtected);
    lua_pushlightuserdata(L, &job);
    int status = lua_pcall(L, 1, 1, 0);
    if (status != 0 || !job.error.empty()) {
        // Read before the stack is cut back, as the message is on it. An error value need not be a
        // string, hence the fallback text.
        if (status != 0) mError = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "error while loading";
        else mError = job.error;
        lua_settop(L, top);
        return false;
    }
    return true;
}
