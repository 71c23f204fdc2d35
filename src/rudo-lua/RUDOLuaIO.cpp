// The io and os file functions of the scripts, over the engine's stdio layer,
// so that a script can io.open a file inside a mounted archive exactly as a
// file of the operating system.
//
// Replaced after the standard libraries are opened: io.open, io.lines,
// io.read, io.write, io.close, io.input, io.output, io.type, io.stdin,
// io.stdout, io.stderr; the file methods read, write, lines, seek, close,
// flush, setvbuf; os.remove, os.rename, os.tmpname. The functions keep the
// standard library's script-facing behaviour (results, nil-and-message
// failures, and its argument errors).
//
// Sections: the file userdata; reading; file methods; io functions; os
// functions; installation.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "jb-vfs/JBVfsReplaceFile.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-lua/RUDOLuaRuntime.h"

namespace {

// Gives scripts file handles that are Lua userdata wrapping a stream of the engine's stdio layer,
// all sharing one metatable. A handle starts in NewFile, is checked by ToFile or OpenFile at each
// use, and ends in CloseFile, in an iterator that reaches the end of its file, or in the
// collector's f_gc. The read and write functions of io and of the handles run through the same
// helpers, differing only in where the stream comes from. The default input and output are handles
// kept in the Lua registry. Failures of the operating system mostly return nil, a message and a
// number, while misuse raises a Lua error.
const char* const kFileType = "RUDO_VFS_FILE*";
// Only the addresses of these two matter: as light userdata they are registry keys that no other
// code can produce by chance. Their contents are not read.
char gDefaultInputKey;
char gDefaultOutputKey;

// --- the file userdata ---------------------------------------------------------------

struct LuaFile {
    JBVfsFile* file;  // null once closed
    bool standard;    // jb_stdin/jb_stdout/jb_stderr: never closed by scripts
    // A file opened "w" is written beside the old one and put in its place
    // on close; the replacer owns `file` then.
    JBVfsFileReplacer* replacer;
};

// luaL_checkudata raises a Lua error for any other value, so callers need no null check.
LuaFile* ToFile(lua_State* L, int idx) { return static_cast<LuaFile*>(luaL_checkudata(L, idx, kFileType)); }

// luaL_error does not return, so a caller that gets a stream back has an open one. The pointer is
// good until the handle is closed, so fetch it afresh in each call.
JBVfsFile* OpenFile(lua_State* L, int idx) {
    LuaFile* f = ToFile(L, idx);
    if (!f->file) luaL_error(L, "attempt to use a closed file");
    return f->file;
}

LuaFile* NewFile(lua_State* L, JBVfsFile* file, bool standard, JBVfsFileReplacer* replacer = nullptr) {
    // The userdata is raw memory owned by Lua, and no destructor runs for it; f_gc does the
    // cleaning up. The fields are set before the metatable is attached, so f_gc cannot meet a
    // half-filled handle.
    LuaFile* f = static_cast<LuaFile*>(lua_newuserdata(L, sizeof(LuaFile)));
    f->file = file;
    f->standard = standard;
    f->replacer = replacer;
    luaL_getmetatable(L, kFileType);
    lua_setmetatable(L, -2);
    return f;
}

int PushResult(lua_State* L, bool ok, const char* name) {
    // errno is read before any Lua call, since those may change it. Success pushes true; failure
    // pushes three values, for example nil, "a.txt: No such file or directory" and the number of
    // ENOENT.
    int err = errno;
    if (ok) {
        lua_pushboolean(L, 1);
        return 1;
    }
    lua_pushnil(L);
    // With errno at 0, strerror would describe a success, so a neutral text stands in.
    const char* why = err ? strerror(err) : "operation failed";
    if (name) lua_pushfstring(L, "%s: %s", name, why);
    else lua_pushstring(L, why);
    lua_pushinteger(L, err);
    return 3;
}

// Opens the file for a script and pushes it; false (errno set, nothing
// pushed) when it does not open. A "w" mode writes a new file beside the old
// one, which stays as it was until close puts the new one in its place.
bool PushOpened(lua_State* L, const char* name, const char* mode) {
    // Cleared so that a caller can tell a failure that set no reason from one that did; io_open
    // and SetOrGetDefault then report ENOENT.
    errno = 0;
    // Only the first letter decides: "r+" and "a" work on the existing file directly, while "w",
    // "w+" and "wb" go through a replacer.
    if (mode[0] != 'w') {
        JBVfsFile* file = jb_fopen(name, mode);
        if (!file) return false;
        NewFile(L, file, false);
        return true;
    }
    JBVfsFileReplacer* replacer = new JBVfsFileReplacer;
    if (!replacer->Begin(name, false)) {
        // Deleting the replacer may run calls that change errno, so the reason is carried across
        // it.
        const int err = errno;
        delete replacer;
        errno = err;
        return false;
    }
    NewFile(L, replacer->GetFile(), false, replacer);
    return true;
}

// Puts a "w" file in place; false (logged) when it could not be.
bool CommitReplacement(LuaFile* f, std::string* why) {
    JBVfsFileReplacer* replacer = f->replacer;
    // Both fields are cleared before the commit, so the handle counts as closed whatever the
    // outcome, and f_gc will not commit it a second time.
    f->replacer = nullptr;
    f->file = nullptr;
    const bool ok = replacer->Commit();
    if (!ok) {
        jb_report_save_failure("io.close", replacer->GetPath(), replacer->GetReason());
        // The path and reason belong to the replacer, so the message is built before the delete
        // below.
        if (why) *why = replacer->GetPath() + ": " + replacer->GetReason();
    }
    delete replacer;
    return ok;
}

// --- reading --------------------------------------------------------------------------------

bool ReadLine(lua_State* L, JBVfsFile* f, bool keepNewline) {
    // One string is pushed in either case, even when the result is false, so a caller that sees
    // false must pop it.
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    // Tells an empty line from the end of the file: "a\n\nb" gives "a", "" and "b", each with
    // true, then "" with false. A last line without a newline still counts.
    bool any = false;
    for (;;) {
        int c = jb_fgetc(f);
        if (c == EOF) break;
        any = true;
        if (c == '\n') {
            if (keepNewline) luaL_addchar(&b, '\n');
            luaL_pushresult(&b);
            return true;
        }
        luaL_addchar(&b, (char)c);
    }
    luaL_pushresult(&b);
    return any;
}

// Pushes exactly one string. At the end of the file it is empty, which is why the 'a' format
// cannot fail.
void ReadAll(lua_State* L, JBVfsFile* f) {
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    char chunk[LUAL_BUFFERSIZE];
    size_t n;
    while ((n = jb_fread(chunk, 1, sizeof chunk, f)) > 0) luaL_addlstring(&b, chunk, n);
    luaL_pushresult(&b);
}

bool ReadCount(lua_State* L, JBVfsFile* f, size_t count) {
    if (count == 0) {
        // Zero bytes: "" unless at the end of the file.
        int c = jb_fgetc(f);
        if (c == EOF) return false;
        jb_ungetc(c, f);
        lua_pushliteral(L, "");
        return true;
    }
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    char chunk[LUAL_BUFFERSIZE];
    size_t total = 0;
    while (total < count) {
        // Asks for no more than is still missing: a count of two and a half chunks takes two full
        // reads and one of half a chunk, and nothing past the count is consumed.
        size_t want = count - total < sizeof chunk ? count - total : sizeof chunk;
        size_t n = jb_fread(chunk, 1, want, f);
        // The end of the file or an error stops the loop early. A shorter string is still a
        // success as long as one byte came.
        if (n == 0) break;
        luaL_addlstring(&b, chunk, n);
        total += n;
    }
    luaL_pushresult(&b);
    return total > 0;
}

// A number as the C library's "%lf" reads it: blanks skipped, then the
// longest run that can belong to a decimal or hexadecimal number, converted
// whole. The characters after it stay unread.
bool ReadNumber(lua_State* L, JBVfsFile* f) {
    int c;
    do {
        c = jb_fgetc(f);
    } while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v');
    // Holds at most 199 characters and the terminator; a longer run is cut there and the rest
    // stays in the stream.
    char text[200];
    size_t n = 0;
    bool hex = false;
    while (c != EOF && n + 1 < sizeof text) {
        char prev = n ? text[n - 1] : '\0';
        // A sign belongs to the number only at its start or right after the exponent letter.
        // "1e-5" is taken whole, but "1-5" stops at the minus and gives 1. In hexadecimal 'e' is a
        // digit, so there the letter is 'p', as in "0x1p-3".
        bool sign = (c == '+' || c == '-') &&
                    (n == 0 || (!hex && (prev == 'e' || prev == 'E')) || (hex && (prev == 'p' || prev == 'P')));
        bool digit = (c >= '0' && c <= '9') || c == '.';
        bool hexMark = (c == 'x' || c == 'X') && n >= 1 && text[n - 1] == '0' && !hex;
        bool hexDigit = hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
        bool exponent = (!hex && (c == 'e' || c == 'E')) || (hex && (c == 'p' || c == 'P'));
        if (!(sign || digit || hexMark || hexDigit || exponent)) break;
        // From here on the letters a to f count as digits: in "0x1F" the x follows a 0 and sets
        // this, then 1 and F are accepted and strtod yields 31.
        if (hexMark) hex = true;
        text[n++] = (char)c;
        c = jb_fgetc(f);
    }
    // The loop reads one character beyond the number to know that it ended; that one goes back for
    // the next read.
    if (c != EOF) jb_ungetc(c, f);
    text[n] = '\0';
    if (n == 0) return false;
    char* end = nullptr;
    double d = strtod(text, &end);
    // A run of accepted characters need not be a number: "-" or "." alone converts nothing.
    // Nothing is pushed on failure; the caller supplies the nil.
    if (end == text) return false;
    lua_pushnumber(L, d);
    return true;
}

// Reads the formats from `first` on; returns the number of results.
int ReadFormats(lua_State* L, JBVfsFile* f, int first) {
    // For f:read("n", "l") the top is 3 and `first` is 2, so there are 2 formats. With none, one
    // line is read.
    int nargs = lua_gettop(L) - first + 1;
    // Forgets an earlier end of file or error, so a file that has grown can be read on, and the
    // jb_ferror check below speaks of this call only.
    jb_clearerr(f);
    if (nargs <= 0) {
        if (!ReadLine(L, f, false)) {
            lua_pop(L, 1);
            lua_pushnil(L);
        }
        return 1;
    }
    luaL_checkstack(L, nargs + LUA_MINSTACK, "too many arguments");
    int n = first;
    bool ok = true;
    for (; nargs-- && ok; ++n) {
        // Tests the actual type, so the string "5" is not a count; it goes on to the format
        // letters and is refused.
        if (lua_type(L, n) == LUA_TNUMBER) {
            ok = ReadCount(L, f, (size_t)lua_tointeger(L, n));
            if (!ok) lua_pushnil(L);
            continue;
        }
        const char* p = luaL_checkstring(L, n);
        // The star is optional and only the letter after it is looked at, so "*line", "*l" and "l"
        // mean the same.
        if (*p == '*') ++p;
        switch (*p) {
            case 'n':
                ok = ReadNumber(L, f);
                if (!ok) lua_pushnil(L);
                break;
            case 'l':
            case 'L':
                ok = ReadLine(L, f, *p == 'L');
                if (!ok) {
                    // ReadLine left an empty string; nil takes its place so that the format still
                    // yields one value.
                    lua_pop(L, 1);
                    lua_pushnil(L);
                }
                break;
            case 'a': ReadAll(L, f); break;
            default: return luaL_argerror(L, n, "invalid format");
        }
    }
    // Values already pushed are abandoned: Lua takes only the top three as results.
    if (jb_ferror(f)) return PushResult(L, false, nullptr);
    // The loop advances n past the format that failed too, so its nil is counted. For f:read("n",
    // "l", "a") with no line left after the number, n ends at 4 and 2 values return; "a" is not
    // tried.
    return n - first;
}

// After a failed write the loop still goes through the remaining arguments without writing them,
// so one of a wrong type still raises its error. Arguments before it have already been written by
// then.
int WriteValues(lua_State* L, JBVfsFile* f, int first) {
    int nargs = lua_gettop(L) - first + 1;
    bool ok = true;
    for (int arg = first; nargs--; ++arg) {
        // Only true numbers are formatted; a string such as "1.0" is written byte for byte, zero
        // bytes included.
        if (lua_type(L, arg) == LUA_TNUMBER) {
            ok = ok && jb_fprintf(f, LUA_NUMBER_FMT, (double)lua_tonumber(L, arg)) > 0;
        } else {
            size_t len;
            const char* s = luaL_checklstring(L, arg, &len);
            ok = ok && jb_fwrite(s, 1, len, f) == len;
        }
    }
    return ok;
}

// --- file methods ---------------------------------------------------------------------------

int f_read(lua_State* L) { return ReadFormats(L, OpenFile(L, 1), 2); }

int f_write(lua_State* L) {
    JBVfsFile* f = OpenFile(L, 1);
    if (!WriteValues(L, f, 2)) return PushResult(L, false, nullptr);
    lua_settop(L, 1);
    return 1;  // the file, so that writes chain
}

// The first upvalue is the handle put there by PushLines, so its type is not checked again.
// Holding it also keeps the handle from being collected while the loop runs.
int LinesIterator(lua_State* L) {
    LuaFile* f = static_cast<LuaFile*>(lua_touserdata(L, lua_upvalueindex(1)));
    // Checked at each step, because the script may close the file inside its loop.
    if (!f->file) return luaL_error(L, "file is already closed");
    if (ReadLine(L, f->file, false)) return 1;
    // Drops the empty string ReadLine left; returning no value ends the script's for loop.
    lua_pop(L, 1);
    if (lua_toboolean(L, lua_upvalueindex(2)) && !f->standard) {
        jb_fclose(f->file);
        f->file = nullptr;
    }
    return 0;
}

void PushLines(lua_State* L, int fileIdx, bool closeAtEnd) {
    lua_pushvalue(L, fileIdx);
    lua_pushboolean(L, closeAtEnd ? 1 : 0);
    lua_pushcclosure(L, LinesIterator, 2);
}

// OpenFile is called only for its checks, so a closed file fails here rather than at the first
// step of the loop.
int f_lines(lua_State* L) {
    OpenFile(L, 1);
    PushLines(L, 1, false);
    return 1;
}

int f_seek(lua_State* L) {
    // The option's position in this list selects the entry of `whence`, so the two must keep the
    // same order.
    static const char* const modes[] = {"set", "cur", "end", nullptr};
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    JBVfsFile* f = OpenFile(L, 1);
    int op = luaL_checkoption(L, 2, "cur", modes);
    lua_Number offset = luaL_optnumber(L, 3, 0);
    // Positions are 32 bits wide in this layer: an offset of 2147483647 is let through, 2147483648
    // fails instead of being cut down by the cast.
    if (offset > 2147483647.0 || offset < -2147483648.0) return PushResult(L, false, nullptr);
    errno = 0;
    if (jb_fseek(f, (int32_t)offset, whence[op]) != 0) return PushResult(L, false, nullptr);
    // The result is the new position, so f:seek() tells where the file stands and f:seek("end")
    // gives its size.
    int32_t pos = jb_ftell(f);
    if (pos < 0) return PushResult(L, false, nullptr);
    lua_pushnumber(L, (lua_Number)pos);
    return 1;
}

int CloseFile(lua_State* L, int idx) {
    LuaFile* f = ToFile(L, idx);
    if (!f->file) return luaL_error(L, "attempt to use a closed file");
    if (f->standard) {
        lua_pushnil(L);
        lua_pushliteral(L, "cannot close standard file");
        return 2;
    }
    // Must come before the plain close, since here the stream is the replacer's to close.
    // CommitReplacement empties the handle itself.
    if (f->replacer) {
        std::string why;
        if (CommitReplacement(f, &why)) return PushResult(L, true, nullptr);
        lua_pushnil(L);
        lua_pushlstring(L, why.data(), why.size());
        // The reason comes as text from the replacer, not from errno, so a general code fills the
        // third result.
        lua_pushinteger(L, EIO);
        return 3;
    }
    errno = 0;
    int r = jb_fclose(f->file);
    // Cleared even when the close failed, so that neither a later call nor f_gc closes the stream
    // again.
    f->file = nullptr;
    return PushResult(L, r == 0, nullptr);
}

int f_close(lua_State* L) { return CloseFile(L, 1); }

// For a file opened "w" this flushes the new file only; the old one stays in place until the
// close.
int f_flush(lua_State* L) {
    errno = 0;
    return PushResult(L, jb_fflush(OpenFile(L, 1)) == 0, nullptr);
}

int f_setvbuf(lua_State* L) {
    static const char* const modes[] = {"no", "full", "line", nullptr};
    static const int mode[] = {_IONBF, _IOFBF, _IOLBF};
    JBVfsFile* f = OpenFile(L, 1);
    // No default is given, so leaving out the mode is an argument error. The option indexes
    // `mode`, which must keep the same order.
    int op = luaL_checkoption(L, 2, nullptr, modes);
    lua_Integer size = luaL_optinteger(L, 3, LUAL_BUFFERSIZE);
    errno = 0;
    return PushResult(L, jb_setvbuf(f, nullptr, mode[op], (size_t)size) == 0, nullptr);
}

// Runs when the collector drops a handle or the machine closes. A "w" file the script never closed
// is put in place here, and a failure is only logged, as no caller is left to receive it. Closed
// handles and standard streams need nothing.
int f_gc(lua_State* L) {
    LuaFile* f = static_cast<LuaFile*>(lua_touserdata(L, 1));
    if (f && f->replacer) {
        CommitReplacement(f, nullptr);
    } else if (f && f->file && !f->standard) {
        jb_fclose(f->file);
        f->file = nullptr;
    }
    return 0;
}

int f_tostring(lua_State* L) {
    // ToFile rather than OpenFile, since a closed handle must print as well.
    LuaFile* f = ToFile(L, 1);
    if (f->file) lua_pushfstring(L, "file (%p)", (void*)f->file);
    else lua_pushliteral(L, "file (closed)");
    return 1;
}

// --- io functions ---------------------------------------------------------------------------


bool CheckMode(const char* mode) {
    // The empty mode is tested first because strchr would find the terminator and accept it. "r+b"
    // and "wb" pass; "rb+" does not, as the plus must follow the letter directly.
    if (*mode == '\0' || !strchr("rwa", *mode++)) return false;
    if (*mode == '+') ++mode;
    while (*mode == 'b') ++mode;
    return *mode == '\0';
}

int io_open(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    const char* mode = luaL_optstring(L, 2, "r");
    luaL_argcheck(L, CheckMode(mode), 2, "invalid mode");
    if (!PushOpened(L, name, mode)) {
        if (errno == 0) errno = ENOENT;
        return PushResult(L, false, name);
    }
    return 1;
}

void PushDefault(lua_State* L, char* key) {
    lua_pushlightuserdata(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

// The pointer outlives the pop because the registry still holds the handle.
JBVfsFile* DefaultFile(lua_State* L, char* key) {
    PushDefault(L, key);
    LuaFile* f = static_cast<LuaFile*>(luaL_checkudata(L, -1, kFileType));
    lua_pop(L, 1);
    if (!f->file) luaL_error(L, "default %s file is closed", key == &gDefaultInputKey ? "input" : "output");
    return f->file;
}

// A string opens a file, an open handle is taken as it is, and no argument changes nothing; the
// current default is returned in each case. Failure to open raises an error, unlike io.open. The
// previous default is not closed here.
int SetOrGetDefault(lua_State* L, char* key, const char* mode) {
    if (!lua_isnoneornil(L, 1)) {
        if (lua_type(L, 1) == LUA_TSTRING) {
            const char* name = lua_tostring(L, 1);
            if (!PushOpened(L, name, mode))
                return luaL_error(L, "cannot open file '%s' (%s)", name, strerror(errno ? errno : ENOENT));
        } else {
            OpenFile(L, 1);
            lua_pushvalue(L, 1);
        }
        lua_pushlightuserdata(L, key);
        // lua_rawset wants the key below the value, and the handle was pushed first.
        lua_insert(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    PushDefault(L, key);
    return 1;
}

int io_input(lua_State* L) { return SetOrGetDefault(L, &gDefaultInputKey, "r"); }
// A file named here is opened "w", so its contents reach their name only when it is closed or
// collected.
int io_output(lua_State* L) { return SetOrGetDefault(L, &gDefaultOutputKey, "w"); }

int io_read(lua_State* L) { return ReadFormats(L, DefaultFile(L, &gDefaultInputKey), 1); }

int io_write(lua_State* L) {
    JBVfsFile* f = DefaultFile(L, &gDefaultOutputKey);
    if (!WriteValues(L, f, 1)) return PushResult(L, false, nullptr);
    PushDefault(L, &gDefaultOutputKey);
    return 1;
}

int io_close(lua_State* L) {
    // Only a missing argument means the default output; an explicit nil fails the handle check.
    // The closed handle remains the default, so a later io.write raises an error until io.output
    // sets another.
    if (lua_isnone(L, 1)) PushDefault(L, &gDefaultOutputKey);
    else lua_pushvalue(L, 1);
    return CloseFile(L, lua_gettop(L));
}

int io_lines(lua_State* L) {
    if (lua_isnoneornil(L, 1)) {
        PushDefault(L, &gDefaultInputKey);
        // Only checks that the default input is open. That file is left open at the end of the
        // loop, while one opened by name below is closed there, as the script has no handle to it.
        OpenFile(L, -1);
        PushLines(L, lua_gettop(L), false);
        return 1;
    }
    const char* name = luaL_checkstring(L, 1);
    errno = 0;
    JBVfsFile* file = jb_fopen(name, "r");
    if (!file) return luaL_error(L, "%s: %s", name, strerror(errno ? errno : ENOENT));
    NewFile(L, file, false);
    PushLines(L, lua_gettop(L), true);
    return 1;
}

// "file" / "closed file" for our handles; other userdata (the virtual
// machine's own pipes and temporary files) are asked of the original io.type.
int io_type(lua_State* L) {
    luaL_checkany(L, 1);
    void* ud = lua_touserdata(L, 1);
    luaL_getmetatable(L, kFileType);
    // A handle is recognised by its metatable, without raising an error for other values. What
    // these calls leave on the stack does no harm, since one value is returned from the top.
    bool ours = ud && lua_getmetatable(L, 1) && lua_rawequal(L, -2, -1);
    if (ours) {
        if (static_cast<LuaFile*>(ud)->file) lua_pushliteral(L, "file");
        else lua_pushliteral(L, "closed file");
        return 1;
    }
    if (lua_type(L, lua_upvalueindex(1)) == LUA_TFUNCTION) {
        lua_pushvalue(L, lua_upvalueindex(1));
        lua_pushvalue(L, 1);
        lua_call(L, 1, 1);
        return 1;
    }
    lua_pushnil(L);
    return 1;
}

// --- os functions ----------------------------------------------------------------------------

int os_remove(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    errno = 0;
    return PushResult(L, jb_remove(name) == 0, name);
}

int os_rename(lua_State* L) {
    const char* from = luaL_checkstring(L, 1);
    const char* to = luaL_checkstring(L, 2);
    errno = 0;
    return PushResult(L, jb_rename(from, to) == 0, from);
}

int os_tmpname(lua_State* L) {
    char buffer[L_tmpnam + 64];
    if (!jb_tmpnam(buffer)) return luaL_error(L, "unable to generate a unique filename");
    lua_pushstring(L, buffer);
    return 1;
}

}  // namespace

// --- installation --------------------------------------------------------------------------------

void RUDOLuaOpenVfsIO(lua_State* L) {
    jb_vfs_init();
    RUDOScopedLuaState scoped(L);

    // NewFile finds this metatable by its name, so it must exist before the standard handles are
    // made below.
    luaL_newmetatable(L, kFileType);
    static const luaL_Reg methods[] = {
        {"read", f_read},   {"write", f_write}, {"lines", f_lines},     {"seek", f_seek},
        {"close", f_close}, {"flush", f_flush}, {"setvbuf", f_setvbuf}, {nullptr, nullptr},
    };
    // The methods get a table of their own instead of sharing the metatable, so a script indexing
    // a handle does not reach __gc or __tostring.
    lua_newtable(L);
    luaL_register(L, nullptr, methods);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, f_gc);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, f_tostring);
    lua_setfield(L, -2, "__tostring");
    lua_pop(L, 1);

    lua_getglobal(L, "io");
    if (lua_type(L, -1) == LUA_TTABLE) {
        static const luaL_Reg io[] = {
            {"open", io_open},   {"lines", io_lines}, {"read", io_read},     {"write", io_write},
            {"close", io_close}, {"input", io_input}, {"output", io_output}, {nullptr, nullptr},
        };
        // Must be read before the field is replaced; it becomes the upvalue that io_type falls
        // back on.
        lua_getfield(L, -1, "type");  // the original, for handles that are not ours
        lua_pushcclosure(L, io_type, 1);
        lua_setfield(L, -2, "type");
        // With a null name the functions go into the table on top of the stack, replacing entries
        // of the same name and leaving the others.
        luaL_register(L, nullptr, io);
        NewFile(L, jb_stdin, true);
        lua_pushlightuserdata(L, &gDefaultInputKey);
        // The registry gets a copy of the same handle that becomes io.stdin, so at first the
        // default input and io.stdin are one object.
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
        lua_setfield(L, -2, "stdin");
        NewFile(L, jb_stdout, true);
        lua_pushlightuserdata(L, &gDefaultOutputKey);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
        lua_setfield(L, -2, "stdout");
        NewFile(L, jb_stderr, true);
        lua_setfield(L, -2, "stderr");
    }
    lua_pop(L, 1);

    lua_getglobal(L, "os");
    if (lua_type(L, -1) == LUA_TTABLE) {
        static const luaL_Reg os[] = {
            {"remove", os_remove}, {"rename", os_rename}, {"tmpname", os_tmpname}, {nullptr, nullptr}};
        luaL_register(L, nullptr, os);
    }
    lua_pop(L, 1);
}
