// "lightningmdb": LMDB for scripts. Environments, transactions and cursors
// are userdata whose methods follow the LMDB calls of the same names; a
// failing call returns nil, the LMDB message and the error code.
//
// Lifetimes: a cursor keeps its transaction alive and a transaction its
// environment (through the userdata environment table). Ending a
// transaction closes its open cursors; closing an environment aborts its
// open transactions; so no handle is ever used after LMDB freed it, and a
// closed handle raises "closed" errors instead.
//
// Index:
//   handles and their lists
//   results and argument helpers
//   cursors
//   transactions
//   environments
//   module functions, constants and the opener
#include <cstdint>
#include <cstring>

#include <lmdb.h>
#include <lua.hpp>

#include "luamodules/LuaModules.h"

namespace {

// Lets Lua scripts open LMDB environments, run transactions and move cursors through userdata that
// wrap the raw LMDB handles. The opener registers one metatable per kind of handle; env_create
// makes an environment, txn_begin a transaction in it and cursor_open a cursor in that. Each
// transaction and cursor sits in a linked list of its owner, so that ending the owner can find and
// invalidate what depends on it. Methods check the handle and the arguments, call LMDB and turn
// its return code into Lua values. A null raw pointer marks a dead handle, which the Check
// functions refuse with a Lua error.
const char* const kEnvMeta = "lightningmdb.env";
const char* const kTxnMeta = "lightningmdb.txn";
const char* const kCursorMeta = "lightningmdb.cursor";

// ---------------------------------------------------------------------------
// Handles and their lists

struct Txn;

// Lives inside the userdata, so Lua owns this memory while LMDB owns what `cursor` points to.
// `cursor` and `txn` are set together at opening and both cleared by CloseCursor.
struct Cursor {
    MDB_cursor* cursor;
    MDB_dbi dbi;
    Txn* txn;  // null once closed
    Cursor* prev;
    Cursor* next;
};

struct Env;

// `txn` and `env` are both set while the transaction lives and both null once it has ended; every
// path that ends one takes it off the environment's list as well.
struct Txn {
    MDB_txn* txn;
    Env* env;  // null once ended
    // Only compared with other pointers, never followed after the transaction has begun. It cannot
    // outlive its target usefully, because ending the parent first takes its children off the
    // list.
    Txn* parent;
    Cursor* cursors;
    Txn* prev;
    Txn* next;
};

// `txns` heads a list with the newest transaction first, nested ones included, so a child stands
// before its parent.
struct Env {
    MDB_env* env;
    Txn* txns;
};

// A null `prev` means the cursor is the list's head, so the head pointer moves instead. With B, A
// in the list, removing B makes A the head; removing A sets B's `next` to null.
void UnlinkCursor(Cursor* c) {
    if (!c->txn) return;
    if (c->prev) {
        c->prev->next = c->next;
    } else {
        c->txn->cursors = c->next;
    }
    if (c->next) c->next->prev = c->prev;
    c->prev = c->next = nullptr;
    c->txn = nullptr;
}

// May be called again on a closed cursor: both steps then do nothing. The collector's call after
// an explicit close relies on this.
void CloseCursor(Cursor* c) {
    if (c->cursor) mdb_cursor_close(c->cursor);
    c->cursor = nullptr;
    UnlinkCursor(c);
}

// Closes the transaction's cursors and takes it off its environment's list.
void DetachTxn(Txn* t) {
    while (t->cursors) CloseCursor(t->cursors);
    // A detached transaction has no list to leave, and its neighbours must not be touched again.
    if (!t->env) return;
    if (t->prev) {
        t->prev->next = t->next;
    } else {
        t->env->txns = t->next;
    }
    if (t->next) t->next->prev = t->prev;
    t->prev = t->next = nullptr;
    t->env = nullptr;
}

// LMDB ends child transactions with their parent (committing or aborting
// them): their handles go dead without a call of their own.
void EndChildren(Txn* t) {
    // The search starts over after each child, since the recursion may have unlinked any node and
    // the one just detached has lost its `next`. With the list G, C, P (G a child of C, C of P),
    // ending P's children skips G, finds C, recurses to detach G, detaches C, then scans once more
    // and finds only P.
    bool found = true;
    while (found && t->env) {
        found = false;
        for (Txn* other = t->env->txns; other; other = other->next) {
            if (other->parent != t) continue;
            EndChildren(other);
            DetachTxn(other);
            other->txn = nullptr;
            found = true;
            break;
        }
    }
}

// The order matters: EndChildren searches through `t->env`, which DetachTxn clears, and the
// cursors must be closed while the LMDB transaction still exists. An ended transaction is left
// alone, so explicit aborts, EnvClose and the collector can all come here.
void AbortTxn(Txn* t) {
    if (!t->txn) return;
    EndChildren(t);
    DetachTxn(t);
    mdb_txn_abort(t->txn);
    t->txn = nullptr;
}

// ---------------------------------------------------------------------------
// Results and argument helpers

int PushError(lua_State* L, int rc) {
    // The return value is the number of results, as Lua expects of a C function, so callers can
    // return it directly. LMDB's own codes are negative; positive ones are system errno values,
    // which mdb_strerror also puts into words.
    lua_pushnil(L);
    lua_pushstring(L, mdb_strerror(rc));
    lua_pushinteger(L, rc);
    return 3;
}

// Answers true, or the three error values, for calls that have nothing else to report.
int PushResult(lua_State* L, int rc) {
    if (rc != MDB_SUCCESS) return PushError(L, rc);
    lua_pushboolean(L, 1);
    return 1;
}

// Borrows the bytes of the Lua string without a copy, so the value holds only while the argument
// stays on the stack. The length is passed along, so zero bytes are kept. A number argument is
// turned into its text: the key 5 is stored as the one character "5".
MDB_val CheckVal(lua_State* L, int index) {
    size_t len;
    const char* s = luaL_checklstring(L, index, &len);
    MDB_val v;
    v.mv_size = len;
    v.mv_data = const_cast<char*>(s);
    return v;
}

// Copies the bytes into a Lua string, so the result stays valid after a later write or the end of
// the transaction, when LMDB's own pointer does not.
void PushVal(lua_State* L, const MDB_val& v) { lua_pushlstring(L, static_cast<const char*>(v.mv_data), v.mv_size); }

// Flags that would hand scripts raw pointers into the map are refused.
unsigned CheckPutFlags(lua_State* L, int index) {
    // MDB_MULTIPLE would also make LMDB read the data argument as an array of two values, while
    // the callers here pass the address of a single one. luaL_argerror does not return, so a
    // refused flag never reaches LMDB.
    unsigned flags = static_cast<unsigned>(luaL_optinteger(L, index, 0));
    if (flags & (MDB_RESERVE | MDB_MULTIPLE)) luaL_argerror(L, index, "MDB_RESERVE and MDB_MULTIPLE are not offered");
    return flags;
}

// A wrong type is raised by luaL_checkudata, a closed handle by the test after it. An environment
// that is created but not yet opened passes, since its setters need it in that state.
Env* CheckEnv(lua_State* L, int index) {
    Env* e = static_cast<Env*>(luaL_checkudata(L, index, kEnvMeta));
    if (!e->env) luaL_error(L, "attempt to use a closed environment");
    return e;
}

Txn* CheckTxn(lua_State* L, int index) {
    Txn* t = static_cast<Txn*>(luaL_checkudata(L, index, kTxnMeta));
    if (!t->txn) luaL_error(L, "attempt to use an ended transaction");
    return t;
}

// Also catches a cursor whose transaction has ended, because DetachTxn closes each cursor through
// CloseCursor, which nulls this pointer.
Cursor* CheckCursor(lua_State* L, int index) {
    Cursor* c = static_cast<Cursor*>(luaL_checkudata(L, index, kCursorMeta));
    if (!c->cursor) luaL_error(L, "attempt to use a closed cursor");
    return c;
}

// Database handles are plain numbers to scripts, with no userdata and no lifetime tracked here.
MDB_dbi CheckDbi(lua_State* L, int index) { return static_cast<MDB_dbi>(luaL_checkinteger(L, index)); }

// Gives the userdata at index an environment table holding the value at owner.
void KeepAlive(lua_State* L, int index, int owner) {
    // Both indices must be absolute: the table and the owner are pushed before they are used,
    // which would shift what a negative index means. lua_setfenv pops the table again, so the
    // stack ends as it began.
    lua_createtable(L, 1, 0);
    lua_pushvalue(L, owner);
    lua_rawseti(L, -2, 1);
    lua_setfenv(L, index);
}

void PushStat(lua_State* L, const MDB_stat& s) {
    lua_createtable(L, 0, 6);
    lua_pushinteger(L, s.ms_psize);
    lua_setfield(L, -2, "ms_psize");
    lua_pushinteger(L, s.ms_depth);
    lua_setfield(L, -2, "ms_depth");
    // The page and entry counts are size_t, so they go out as Lua numbers rather than through the
    // signed lua_Integer, which may be narrower. A double holds them exactly up to 2^53.
    lua_pushnumber(L, static_cast<lua_Number>(s.ms_branch_pages));
    lua_setfield(L, -2, "ms_branch_pages");
    lua_pushnumber(L, static_cast<lua_Number>(s.ms_leaf_pages));
    lua_setfield(L, -2, "ms_leaf_pages");
    lua_pushnumber(L, static_cast<lua_Number>(s.ms_overflow_pages));
    lua_setfield(L, -2, "ms_overflow_pages");
    lua_pushnumber(L, static_cast<lua_Number>(s.ms_entries));
    lua_setfield(L, -2, "ms_entries");
}

// ---------------------------------------------------------------------------
// Cursors

int CursorClose(lua_State* L) {
    // Does not use CheckCursor, which would raise on a closed cursor: this is also the __gc
    // handler, and closing twice is allowed.
    Cursor* c = static_cast<Cursor*>(luaL_checkudata(L, 1, kCursorMeta));
    CloseCursor(c);
    return 0;
}

// cursor:get([key], op) -> key, value | nil (not found) | nil, message, code
int CursorGet(lua_State* L) {
    Cursor* c = CheckCursor(L, 1);
    // Zeroed, so that an operation which leaves one of them unset yields an empty string instead
    // of a read through an uninitialised pointer.
    MDB_val key = {0, nullptr};
    MDB_val data = {0, nullptr};
    if (!lua_isnoneornil(L, 2)) key = CheckVal(L, 2);
    // The operation is always the third argument, counting the cursor itself, so a call without a
    // key passes nil in its place: cursor:get(nil, MDB_FIRST).
    MDB_cursor_op op = static_cast<MDB_cursor_op>(luaL_checkinteger(L, 3));
    if (op == MDB_GET_MULTIPLE || op == MDB_NEXT_MULTIPLE) luaL_argerror(L, 3, "multiple-value reads are not offered");
    // These operations read the key as input; without this test they would search with the empty
    // value set above.
    if ((op == MDB_SET || op == MDB_SET_KEY || op == MDB_SET_RANGE || op == MDB_GET_BOTH || op == MDB_GET_BOTH_RANGE) &&
        lua_isnoneornil(L, 2)) {
        luaL_argerror(L, 2, "this operation needs a key");
    }
    // Only these two match on the data as well, so for them the fourth argument is required.
    if (op == MDB_GET_BOTH || op == MDB_GET_BOTH_RANGE) data = CheckVal(L, 4);
    int rc = mdb_cursor_get(c->cursor, &key, &data, op);
    // A lone nil tells the end of a scan or a missing key from a real failure, which adds a
    // message and a code.
    if (rc == MDB_NOTFOUND) {
        lua_pushnil(L);
        return 1;
    }
    if (rc != MDB_SUCCESS) return PushError(L, rc);
    PushVal(L, key);
    PushVal(L, data);
    return 2;
}

// The flags are checked while the call's arguments are evaluated, so a bad one raises before
// anything is written.
int CursorPut(lua_State* L) {
    Cursor* c = CheckCursor(L, 1);
    MDB_val key = CheckVal(L, 2);
    MDB_val data = CheckVal(L, 3);
    return PushResult(L, mdb_cursor_put(c->cursor, &key, &data, CheckPutFlags(L, 4)));
}

int CursorDel(lua_State* L) {
    Cursor* c = CheckCursor(L, 1);
    // With flags 0 only the item under the cursor goes; MDB_NODUPDATA removes all the values of
    // its key.
    return PushResult(L, mdb_cursor_del(c->cursor, static_cast<unsigned>(luaL_optinteger(L, 2, 0))));
}

int CursorCount(lua_State* L) {
    Cursor* c = CheckCursor(L, 1);
    size_t count = 0;
    // Counts the values under the current key, which LMDB offers only for MDB_DUPSORT databases;
    // on others the script gets the error values.
    int rc = mdb_cursor_count(c->cursor, &count);
    if (rc != MDB_SUCCESS) return PushError(L, rc);
    lua_pushnumber(L, static_cast<lua_Number>(count));
    return 1;
}

int CursorDbi(lua_State* L) {
    lua_pushinteger(L, CheckCursor(L, 1)->dbi);
    return 1;
}

int CursorTxn(lua_State* L) {
    // Called only for its error on a closed cursor. The result is the very userdata that KeepAlive
    // stored in slot 1, so it compares equal to the transaction the cursor was opened from.
    CheckCursor(L, 1);
    lua_getfenv(L, 1);
    lua_rawgeti(L, -1, 1);
    return 1;
}

// ---------------------------------------------------------------------------
// Transactions

int TxnCommit(lua_State* L) {
    Txn* t = CheckTxn(L, 1);
    // Children first, while `t->env` is still set, then the cursors and the list entry, and the
    // commit last.
    EndChildren(t);
    DetachTxn(t);
    int rc = mdb_txn_commit(t->txn);
    // Cleared even when the commit fails: LMDB frees the transaction either way, so a failed
    // commit cannot be retried and a later abort must find nothing to do.
    t->txn = nullptr;
    return PushResult(L, rc);
}

int TxnAbort(lua_State* L) {
    // Skips CheckTxn so that an abort after a commit or another abort is a quiet no-op.
    Txn* t = static_cast<Txn*>(luaL_checkudata(L, 1, kTxnMeta));
    AbortTxn(t);
    return 0;
}

int TxnReset(lua_State* L) {
    Txn* t = CheckTxn(L, 1);
    while (t->cursors) CloseCursor(t->cursors);
    // The transaction keeps its LMDB handle and its place in the environment's list, so it can be
    // renewed and EnvClose still aborts it.
    mdb_txn_reset(t->txn);
    return 0;
}

// Gives a reset read-only transaction a fresh snapshot. Cursors closed by the reset stay closed,
// so scripts must open new ones.
int TxnRenew(lua_State* L) { return PushResult(L, mdb_txn_renew(CheckTxn(L, 1)->txn)); }

int TxnId(lua_State* L) {
    lua_pushnumber(L, static_cast<lua_Number>(mdb_txn_id(CheckTxn(L, 1)->txn)));
    return 1;
}

int TxnEnv(lua_State* L) {
    CheckTxn(L, 1);
    lua_getfenv(L, 1);
    lua_rawgeti(L, -1, 1);
    return 1;
}

// txn:dbi_open([name], [flags]) -> dbi
int TxnDbiOpen(lua_State* L) {
    Txn* t = CheckTxn(L, 1);
    // Without a name LMDB opens the main, unnamed database. Named ones need room set by set_maxdbs
    // before the environment is opened.
    const char* name = luaL_optstring(L, 2, nullptr);
    unsigned flags = static_cast<unsigned>(luaL_optinteger(L, 3, 0));
    MDB_dbi dbi;
    int rc = mdb_dbi_open(t->txn, name, flags, &dbi);
    if (rc != MDB_SUCCESS) return PushError(L, rc);
    lua_pushinteger(L, dbi);
    return 1;
}

int TxnStat(lua_State* L) {
    Txn* t = CheckTxn(L, 1);
    MDB_stat s;
    int rc = mdb_stat(t->txn, CheckDbi(L, 2), &s);
    if (rc != MDB_SUCCESS) return PushError(L, rc);
    PushStat(L, s);
    return 1;
}

int TxnDrop(lua_State* L) {
    Txn* t = CheckTxn(L, 1);
    // A true third argument deletes the database and closes its handle; otherwise it is only
    // emptied. Lua's truth rules apply, so passing 0 counts as true and deletes.
    return PushResult(L, mdb_drop(t->txn, CheckDbi(L, 2), lua_toboolean(L, 3) ? 1 : 0));
}

// txn:get(dbi, key) -> value | nil (not found) | nil, message, code
int TxnGet(lua_State* L) {
    Txn* t = CheckTxn(L, 1);
    MDB_dbi dbi = CheckDbi(L, 2);
    MDB_val key = CheckVal(L, 3);
    MDB_val data;
    int rc = mdb_get(t->txn, dbi, &key, &data);
    if (rc == MDB_NOTFOUND) {
        lua_pushnil(L);
        return 1;
    }
    if (rc != MDB_SUCCESS) return PushError(L, rc);
    // `data` points into LMDB's memory map, so it is copied out here, before any later call can
    // change the page.
    PushVal(L, data);
    return 1;
}

int TxnPut(lua_State* L) {
    Txn* t = CheckTxn(L, 1);
    MDB_dbi dbi = CheckDbi(L, 2);
    MDB_val key = CheckVal(L, 3);
    MDB_val data = CheckVal(L, 4);
    // With MDB_NOOVERWRITE a key already present gives nil, the message and MDB_KEYEXIST; the
    // existing value that LMDB puts into `data` is not handed back.
    return PushResult(L, mdb_put(t->txn, dbi, &key, &data, CheckPutFlags(L, 5)));
}

int TxnDel(lua_State* L) {
    Txn* t = CheckTxn(L, 1);
    MDB_dbi dbi = CheckDbi(L, 2);
    MDB_val key = CheckVal(L, 3);
    MDB_val data;
    // Null means no value was given, and all values of the key are deleted. In a MDB_DUPSORT
    // database a given value removes just that pair. Unlike in TxnGet, a missing key returns the
    // message and code too.
    MDB_val* dataPtr = nullptr;
    if (!lua_isnoneornil(L, 4)) {
        data = CheckVal(L, 4);
        dataPtr = &data;
    }
    return PushResult(L, mdb_del(t->txn, dbi, &key, dataPtr));
}

int TxnCursorOpen(lua_State* L) {
    Txn* t = CheckTxn(L, 1);
    MDB_dbi dbi = CheckDbi(L, 2);
    MDB_cursor* cursor;
    int rc = mdb_cursor_open(t->txn, dbi, &cursor);
    if (rc != MDB_SUCCESS) return PushError(L, rc);
    Cursor* c = static_cast<Cursor*>(lua_newuserdata(L, sizeof(Cursor)));
    // All fields are filled before the metatable is attached, because the metatable brings __gc,
    // and CursorClose reads them.
    c->cursor = cursor;
    c->dbi = dbi;
    c->txn = t;
    c->prev = nullptr;
    // Put in at the head, so nothing needs searching; the old head, if any, gets its back link.
    c->next = t->cursors;
    if (t->cursors) t->cursors->prev = c;
    t->cursors = c;
    luaL_getmetatable(L, kCursorMeta);
    lua_setmetatable(L, -2);
    // Index 1 is the transaction, which in turn holds its environment, so a reachable cursor keeps
    // both from being collected.
    KeepAlive(L, lua_gettop(L), 1);
    return 1;
}

int TxnGc(lua_State* L) {
    AbortTxn(static_cast<Txn*>(luaL_checkudata(L, 1, kTxnMeta)));
    return 0;
}

// ---------------------------------------------------------------------------
// Environments

int EnvClose(lua_State* L) {
    Env* e = static_cast<Env*>(luaL_checkudata(L, 1, kEnvMeta));
    // Also the __gc handler, so a second call must do nothing.
    if (!e->env) return 0;
    while (e->txns) AbortTxn(e->txns);
    // LMDB needs every transaction ended before this. The loop above takes a new head each time,
    // as each abort unlinks at least that one; newest first, a child is aborted before its parent.
    mdb_env_close(e->env);
    e->env = nullptr;
    return 0;
}

int EnvOpen(lua_State* L) {
    Env* e = CheckEnv(L, 1);
    const char* path = luaL_checkstring(L, 2);
    unsigned flags = static_cast<unsigned>(luaL_optinteger(L, 3, 0));
    // The default is octal: the owner may read and write, others only read. If opening fails, the
    // handle still has to be closed, by the script or the collector, and not opened again.
    mdb_mode_t mode = static_cast<mdb_mode_t>(luaL_optinteger(L, 4, 0644));
    return PushResult(L, mdb_env_open(e->env, path, flags, mode));
}

int EnvSetMapsize(lua_State* L) {
    // Read as a number, not an integer, so sizes such as 4294967296 (4 GiB) pass even where
    // lua_Integer has 32 bits.
    return PushResult(L, mdb_env_set_mapsize(CheckEnv(L, 1)->env, static_cast<size_t>(luaL_checknumber(L, 2))));
}

int EnvSetMaxdbs(lua_State* L) {
    // LMDB accepts this only before the environment is opened, as it does the reader limit below.
    return PushResult(L, mdb_env_set_maxdbs(CheckEnv(L, 1)->env, static_cast<MDB_dbi>(luaL_checkinteger(L, 2))));
}

int EnvSetMaxreaders(lua_State* L) {
    return PushResult(L, mdb_env_set_maxreaders(CheckEnv(L, 1)->env, static_cast<unsigned>(luaL_checkinteger(L, 2))));
}

// A true argument forces the flush even when the environment was opened with MDB_NOSYNC; a missing
// one counts as false.
int EnvSync(lua_State* L) { return PushResult(L, mdb_env_sync(CheckEnv(L, 1)->env, lua_toboolean(L, 2))); }

int EnvCopy(lua_State* L) { return PushResult(L, mdb_env_copy(CheckEnv(L, 1)->env, luaL_checkstring(L, 2))); }

int EnvGetPath(lua_State* L) {
    const char* path = nullptr;
    int rc = mdb_env_get_path(CheckEnv(L, 1)->env, &path);
    if (rc != MDB_SUCCESS) return PushError(L, rc);
    // The path belongs to the environment, so Lua takes a copy; a null path becomes nil.
    lua_pushstring(L, path);
    return 1;
}

int EnvGetFlags(lua_State* L) {
    unsigned flags = 0;
    int rc = mdb_env_get_flags(CheckEnv(L, 1)->env, &flags);
    if (rc != MDB_SUCCESS) return PushError(L, rc);
    lua_pushinteger(L, flags);
    return 1;
}

int EnvSetFlags(lua_State* L) {
    Env* e = CheckEnv(L, 1);
    // The third argument says whether to set or clear, so leaving it out clears the flags named.
    return PushResult(
        L, mdb_env_set_flags(e->env, static_cast<unsigned>(luaL_checkinteger(L, 2)), lua_toboolean(L, 3) ? 1 : 0));
}

int EnvStat(lua_State* L) {
    MDB_stat s;
    int rc = mdb_env_stat(CheckEnv(L, 1)->env, &s);
    if (rc != MDB_SUCCESS) return PushError(L, rc);
    PushStat(L, s);
    return 1;
}

int EnvInfo(lua_State* L) {
    MDB_envinfo info;
    int rc = mdb_env_info(CheckEnv(L, 1)->env, &info);
    if (rc != MDB_SUCCESS) return PushError(L, rc);
    // The map's address, which LMDB also reports, is left out of the table.
    lua_createtable(L, 0, 5);
    lua_pushnumber(L, static_cast<lua_Number>(info.me_mapsize));
    lua_setfield(L, -2, "me_mapsize");
    lua_pushnumber(L, static_cast<lua_Number>(info.me_last_pgno));
    lua_setfield(L, -2, "me_last_pgno");
    lua_pushnumber(L, static_cast<lua_Number>(info.me_last_txnid));
    lua_setfield(L, -2, "me_last_txnid");
    lua_pushinteger(L, info.me_maxreaders);
    lua_setfield(L, -2, "me_maxreaders");
    lua_pushinteger(L, info.me_numreaders);
    lua_setfield(L, -2, "me_numreaders");
    return 1;
}

// env:txn_begin([parent], [flags]) -> txn
int EnvTxnBegin(lua_State* L) {
    Env* e = CheckEnv(L, 1);
    Txn* parent = lua_isnoneornil(L, 2) ? nullptr : CheckTxn(L, 2);
    unsigned flags = static_cast<unsigned>(luaL_optinteger(L, 3, 0));
    // EndChildren looks for children only in the parent's own environment list, so a child in
    // another one would never be marked dead with its parent.
    if (parent && parent->env != e) luaL_argerror(L, 2, "transaction of another environment");
    MDB_txn* txn;
    int rc = mdb_txn_begin(e->env, parent ? parent->txn : nullptr, flags, &txn);
    if (rc != MDB_SUCCESS) return PushError(L, rc);
    Txn* t = static_cast<Txn*>(lua_newuserdata(L, sizeof(Txn)));
    t->txn = txn;
    t->env = e;
    t->parent = parent;
    t->cursors = nullptr;
    t->prev = nullptr;
    t->next = e->txns;
    if (e->txns) e->txns->prev = t;
    e->txns = t;
    luaL_getmetatable(L, kTxnMeta);
    lua_setmetatable(L, -2);
    // Only the environment is kept alive, not the parent. If a script drops the parent and it is
    // collected, TxnGc ends this transaction along with it.
    KeepAlive(L, lua_gettop(L), 1);
    return 1;
}

int EnvDbiClose(lua_State* L) {
    mdb_dbi_close(CheckEnv(L, 1)->env, CheckDbi(L, 2));
    return 0;
}

// ---------------------------------------------------------------------------
// Module functions, constants and the opener

int Version(lua_State* L) {
    int major, minor, patch;
    const char* text = mdb_version(&major, &minor, &patch);
    lua_pushstring(L, text);
    lua_pushinteger(L, major);
    lua_pushinteger(L, minor);
    lua_pushinteger(L, patch);
    return 4;
}

int StrError(lua_State* L) {
    lua_pushstring(L, mdb_strerror(static_cast<int>(luaL_checkinteger(L, 1))));
    return 1;
}

int EnvCreate(lua_State* L) {
    MDB_env* env;
    int rc = mdb_env_create(&env);
    if (rc != MDB_SUCCESS) return PushError(L, rc);
    // `e->env` is set from here on, but the environment still has to be opened; size and count
    // limits are set in between.
    Env* e = static_cast<Env*>(lua_newuserdata(L, sizeof(Env)));
    e->env = env;
    e->txns = nullptr;
    luaL_getmetatable(L, kEnvMeta);
    lua_setmetatable(L, -2);
    return 1;
}

// luaL_checkudata recognises a handle by the metatable registered under `name`. The methods go in
// a separate __index table, so scripts cannot reach __gc as a method. The list ends at a null
// name, and the final pop leaves the stack as it was.
void NewClass(lua_State* L, const char* name, const luaL_Reg* methods, lua_CFunction gc) {
    luaL_newmetatable(L, name);
    lua_newtable(L);
    for (const luaL_Reg* m = methods; m->name; ++m) {
        lua_pushcfunction(L, m->func);
        lua_setfield(L, -2, m->name);
    }
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, gc);
    lua_setfield(L, -2, "__gc");
    lua_pop(L, 1);
}

struct Constant {
    const char* name;
    int value;
};

// The # operator takes the argument unexpanded, so scripts see LMDB's own names even where these
// are macros.
#define JB_MDB_CONSTANT(name) \
    { #name, static_cast < int>(name) }
// The flags and operations that CheckPutFlags and CursorGet refuse are not listed here.
const Constant kConstants[] = {
    JB_MDB_CONSTANT(MDB_VERSION_MAJOR),
    JB_MDB_CONSTANT(MDB_VERSION_MINOR),
    JB_MDB_CONSTANT(MDB_VERSION_PATCH),
    JB_MDB_CONSTANT(MDB_FIXEDMAP),
    JB_MDB_CONSTANT(MDB_NOSUBDIR),
    JB_MDB_CONSTANT(MDB_NOSYNC),
    JB_MDB_CONSTANT(MDB_RDONLY),
    JB_MDB_CONSTANT(MDB_NOMETASYNC),
    JB_MDB_CONSTANT(MDB_WRITEMAP),
    JB_MDB_CONSTANT(MDB_MAPASYNC),
    JB_MDB_CONSTANT(MDB_NOTLS),
    JB_MDB_CONSTANT(MDB_NOLOCK),
    JB_MDB_CONSTANT(MDB_NORDAHEAD),
    JB_MDB_CONSTANT(MDB_NOMEMINIT),
    JB_MDB_CONSTANT(MDB_REVERSEKEY),
    JB_MDB_CONSTANT(MDB_DUPSORT),
    JB_MDB_CONSTANT(MDB_INTEGERKEY),
    JB_MDB_CONSTANT(MDB_DUPFIXED),
    JB_MDB_CONSTANT(MDB_INTEGERDUP),
    JB_MDB_CONSTANT(MDB_REVERSEDUP),
    JB_MDB_CONSTANT(MDB_CREATE),
    JB_MDB_CONSTANT(MDB_NOOVERWRITE),
    JB_MDB_CONSTANT(MDB_NODUPDATA),
    JB_MDB_CONSTANT(MDB_CURRENT),
    JB_MDB_CONSTANT(MDB_APPEND),
    JB_MDB_CONSTANT(MDB_APPENDDUP),
    JB_MDB_CONSTANT(MDB_FIRST),
    JB_MDB_CONSTANT(MDB_FIRST_DUP),
    JB_MDB_CONSTANT(MDB_GET_BOTH),
    JB_MDB_CONSTANT(MDB_GET_BOTH_RANGE),
    JB_MDB_CONSTANT(MDB_GET_CURRENT),
    JB_MDB_CONSTANT(MDB_LAST),
    JB_MDB_CONSTANT(MDB_LAST_DUP),
    JB_MDB_CONSTANT(MDB_NEXT),
    JB_MDB_CONSTANT(MDB_NEXT_DUP),
    JB_MDB_CONSTANT(MDB_NEXT_NODUP),
    JB_MDB_CONSTANT(MDB_PREV),
    JB_MDB_CONSTANT(MDB_PREV_DUP),
    JB_MDB_CONSTANT(MDB_PREV_NODUP),
    JB_MDB_CONSTANT(MDB_SET),
    JB_MDB_CONSTANT(MDB_SET_KEY),
    JB_MDB_CONSTANT(MDB_SET_RANGE),
    JB_MDB_CONSTANT(MDB_SUCCESS),
    JB_MDB_CONSTANT(MDB_KEYEXIST),
    JB_MDB_CONSTANT(MDB_NOTFOUND),
    JB_MDB_CONSTANT(MDB_PAGE_NOTFOUND),
    JB_MDB_CONSTANT(MDB_CORRUPTED),
    JB_MDB_CONSTANT(MDB_PANIC),
    JB_MDB_CONSTANT(MDB_VERSION_MISMATCH),
    JB_MDB_CONSTANT(MDB_INVALID),
    JB_MDB_CONSTANT(MDB_MAP_FULL),
    JB_MDB_CONSTANT(MDB_DBS_FULL),
    JB_MDB_CONSTANT(MDB_READERS_FULL),
    JB_MDB_CONSTANT(MDB_TLS_FULL),
    JB_MDB_CONSTANT(MDB_TXN_FULL),
    JB_MDB_CONSTANT(MDB_CURSOR_FULL),
    JB_MDB_CONSTANT(MDB_PAGE_FULL),
    JB_MDB_CONSTANT(MDB_MAP_RESIZED),
    JB_MDB_CONSTANT(MDB_INCOMPATIBLE),
    JB_MDB_CONSTANT(MDB_BAD_RSLOT),
    JB_MDB_CONSTANT(MDB_BAD_TXN),
    JB_MDB_CONSTANT(MDB_BAD_VALSIZE),
    JB_MDB_CONSTANT(MDB_BAD_DBI),
};
#undef JB_MDB_CONSTANT

}  // namespace

extern "C" int luamodule_open_lightningmdb(lua_State* L) {
    static const luaL_Reg kEnvMethods[] = {
        {"open", EnvOpen},
        {"close", EnvClose},
        {"set_mapsize", EnvSetMapsize},
        {"set_maxdbs", EnvSetMaxdbs},
        {"set_maxreaders", EnvSetMaxreaders},
        {"sync", EnvSync},
        {"copy", EnvCopy},
        {"get_path", EnvGetPath},
        {"get_flags", EnvGetFlags},
        {"set_flags", EnvSetFlags},
        {"stat", EnvStat},
        {"info", EnvInfo},
        {"txn_begin", EnvTxnBegin},
        {"dbi_close", EnvDbiClose},
        {nullptr, nullptr},
    };
    static const luaL_Reg kTxnMethods[] = {
        {"commit", TxnCommit},
        {"abort", TxnAbort},
        {"reset", TxnReset},
        {"renew", TxnRenew},
        {"id", TxnId},
        {"env", TxnEnv},
        {"dbi_open", TxnDbiOpen},
        {"stat", TxnStat},
        {"drop", TxnDrop},
        {"get", TxnGet},
        {"put", TxnPut},
        {"del", TxnDel},
        {"cursor_open", TxnCursorOpen},
        {nullptr, nullptr},
    };
    static const luaL_Reg kCursorMethods[] = {
        {"get", CursorGet}, {"put", CursorPut}, {"del", CursorDel},     {"count", CursorCount},
        {"dbi", CursorDbi}, {"txn", CursorTxn}, {"close", CursorClose}, {nullptr, nullptr},
    };
    // The metatables come first, since the functions that create handles look them up by name.
    NewClass(L, kEnvMeta, kEnvMethods, EnvClose);
    NewClass(L, kTxnMeta, kTxnMethods, TxnGc);
    NewClass(L, kCursorMeta, kCursorMethods, CursorClose);

    lua_newtable(L);
    lua_pushcfunction(L, Version);
    lua_setfield(L, -2, "version");
    lua_pushcfunction(L, StrError);
    lua_setfield(L, -2, "strerror");
    lua_pushcfunction(L, EnvCreate);
    lua_setfield(L, -2, "env_create");
    for (const Constant& c : kConstants) {
        lua_pushinteger(L, c.value);
        lua_setfield(L, -2, c.name);
    }
    // The module table is left on top of the stack as the single result.
    return 1;
}
