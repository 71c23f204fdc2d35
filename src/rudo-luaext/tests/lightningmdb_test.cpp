// The LMDB module over a real environment in a temporary folder: puts,
// gets, cursors and transactions, data there after reopening (read back by
// Python's LMDB binding as well), and handles used after they ended.
#include <gtest/gtest.h>

#include "LuaExtTestFixture.h"

namespace {

// Runs Lua scripts against the lightningmdb module and treats an empty string from Lua() as a
// script that finished without an error. SetUp leaves two Lua globals behind, the folder path DIR
// and the helper open_env, and each test opens its environment through that helper. Within one
// test, a second open_env therefore reaches the data the first one committed. Scripts go from
// environment to transaction to database handle to cursor, then end these in various orders to see
// that a stale handle raises a Lua error.
class LightningMDB : public LuaExtTest {
protected:
    // The base SetUp has to run first, because the next lines already push onto L and read dir.
    // The script's functions are globals so that later, separate Lua() chunks of the same test can
    // call them.
    void SetUp() override {
        LuaExtTest::SetUp();
        lua_pushstring(L, dir.path().c_str());
        lua_setglobal(L, "DIR");
        // LMDB wants the map size and the number of named databases set before the environment is
        // opened, hence the order in open_env. The mode is decimal because Lua has no octal
        // literals: 420 is 0644. ASSERT stops here, since no test could run without the helper.
        ASSERT_EQ(Lua(R"LUA(
          mdb = lightningmdb
          function open_env(flags)
            local env = assert(mdb.env_create())
            assert(env:set_mapsize(16 * 1024 * 1024))
            assert(env:set_maxdbs(4))
            assert(env:open(DIR, flags or 0, 420))
            return env
          end
        )LUA"),
                  "");
    }
};

TEST_F(LightningMDB, PutGetAndCursorWalk) {
    // Keys go in as b, a, d, c and must come out in byte order; "bin\0key" falls between b and c
    // and shows that keys and values are length-counted, not cut at a zero byte. MDB_SET_RANGE
    // takes the first key not below the one given, so "bz" lands on c. LMDB's own failures come
    // back as nil, message and code, while misuse of a handle raises. Five entries less the
    // deleted b leave four.
    EXPECT_EQ(Lua(R"LUA(
      local text, major, minor, patch = mdb.version()
      eq(type(text), "string"); eq(major, mdb.MDB_VERSION_MAJOR); eq(minor, mdb.MDB_VERSION_MINOR)
      eq(type(mdb.strerror(mdb.MDB_NOTFOUND)), "string")
      local env = open_env()
      local txn = assert(env:txn_begin(nil, 0))
      local dbi = assert(txn:dbi_open(nil, 0))
      for _, k in ipairs({"b", "a", "d", "c"}) do assert(txn:put(dbi, k, "v" .. k, 0)) end
      assert(txn:put(dbi, "bin\0key", "\0\1\2", 0))
      eq(txn:get(dbi, "a"), "va")
      eq(txn:get(dbi, "bin\0key"), "\0\1\2")
      eq(txn:get(dbi, "zz"), nil)
      local none, msg, code = txn:put(dbi, "a", "again", mdb.MDB_NOOVERWRITE)
      eq(none, nil); eq(code, mdb.MDB_KEYEXIST); eq(msg, mdb.strerror(mdb.MDB_KEYEXIST))
      local cur = assert(txn:cursor_open(dbi))
      local keys = {}
      local k, v = cur:get(nil, mdb.MDB_FIRST)
      while k do keys[#keys + 1] = k .. "=" .. v; k, v = cur:get(nil, mdb.MDB_NEXT) end
      eq(table.concat(keys, ","), "a=va,b=vb,bin\0key=\0\1\2,c=vc,d=vd")
      k, v = cur:get("bz", mdb.MDB_SET_RANGE)
      eq(k, "c"); eq(v, "vc")
      k = cur:get(nil, mdb.MDB_LAST); eq(k, "d")
      eq(cur:get("nope", mdb.MDB_SET), nil)
      raises("needs a key", cur.get, cur, nil, mdb.MDB_SET)
      cur:close()
      raises("closed cursor", cur.get, cur, nil, mdb.MDB_FIRST)
      assert(txn:del(dbi, "b"))
      eq(txn:stat(dbi).ms_entries, 4)
      assert(txn:commit())
      raises("ended transaction", txn.get, txn, dbi, "a")
      raises("MDB_RESERVE", function()
        local t = env:txn_begin(nil, 0); t:put(dbi, "x", "y", 0x10000)
      end)
      env:close()
      raises("closed environment", env.txn_begin, env, nil, 0)
    )LUA"),
              "");
}

TEST_F(LightningMDB, TransactionsCommitAbortAndNest) {
    // The dbi opened in the first transaction stays usable in later ones because that transaction
    // committed. A child's writes reach the file only when both it and its parent commit, so
    // from_child survives and child_aborted does not. The closing collection has no assertion of
    // its own: it passes if finalizing the three dropped handles neither raises nor crashes.
    EXPECT_EQ(Lua(R"LUA(
      local env = open_env()
      local txn = env:txn_begin(nil, 0)
      local dbi = txn:dbi_open("named", mdb.MDB_CREATE)
      txn:put(dbi, "kept", "1", 0)
      txn:commit()
      txn = env:txn_begin(nil, 0)
      txn:put(dbi, "dropped", "1", 0)
      txn:abort()
      local child_parent = env:txn_begin(nil, 0)
      local child = env:txn_begin(child_parent, 0)
      child:put(dbi, "from_child", "c", 0)
      assert(child:commit())
      local aborted_child = env:txn_begin(child_parent, 0)
      aborted_child:put(dbi, "child_aborted", "x", 0)
      aborted_child:abort()
      local live_child = env:txn_begin(child_parent, 0)
      local cur = live_child:cursor_open(dbi)
      assert(child_parent:commit())  -- ends the live child and its cursor with it
      raises("ended transaction", live_child.get, live_child, dbi, "kept")
      raises("closed cursor", cur.get, cur, nil, mdb.MDB_FIRST)
      local ro = env:txn_begin(nil, mdb.MDB_RDONLY)
      eq(ro:get(dbi, "kept"), "1"); eq(ro:get(dbi, "dropped"), nil)
      eq(ro:get(dbi, "from_child"), "c"); eq(ro:get(dbi, "child_aborted"), nil)
      local none, msg, code = ro:put(dbi, "x", "y", 0)
      eq(none, nil); eq(type(code), "number")
      local rcur = ro:cursor_open(dbi)
      -- closing the environment ends what is still open, cursors first
      env:close()
      raises("closed cursor", rcur.get, rcur, nil, mdb.MDB_FIRST)
      raises("ended transaction", ro.get, ro, dbi, "kept")
      -- handles left to the collector in any order
      local e2 = open_env()
      local t2 = e2:txn_begin(nil, mdb.MDB_RDONLY)
      local c2 = t2:cursor_open(t2:dbi_open("named", 0))
      e2, t2, c2 = nil, nil, nil
      collectgarbage(); collectgarbage()
    )LUA"),
              "");
}

TEST_F(LightningMDB, DataIsThereAfterReopening) {
    // Zero-padded numbers make byte order equal numeric order, which the index check in Python
    // relies on. Value lengths are i % 50, so key0049 holds 49 bytes and key0050 an empty string.
    ASSERT_EQ(Lua(R"LUA(
      local env = open_env()
      local txn = env:txn_begin(nil, 0)
      local dbi = txn:dbi_open(nil, 0)
      for i = 1, 1000 do txn:put(dbi, string.format("key%04d", i), string.rep("v", i % 50)) end
      assert(txn:commit())
      env:close()
    )LUA"),
              "");
    EXPECT_EQ(Lua(R"LUA(
      local env = open_env()
      local txn = env:txn_begin(nil, mdb.MDB_RDONLY)
      local dbi = txn:dbi_open(nil, 0)
      eq(txn:get(dbi, "key0049"), string.rep("v", 49))
      eq(txn:stat(dbi).ms_entries, 1000)
      local cur = txn:cursor_open(dbi)
      local n = 0
      local k = cur:get(nil, mdb.MDB_FIRST)
      while k do n = n + 1; k = cur:get(nil, mdb.MDB_NEXT) end
      eq(n, 1000)
      eq(env:info().me_mapsize, 16 * 1024 * 1024)
      txn:abort()
      env:close()
    )LUA"),
              "");
    // The skip leaves the test here, after the Lua checks have already run.
    if (!jbtest::PythonHas("lmdb")) GTEST_SKIP() << "python3-lmdb is not installed: the independent read is skipped";
    std::string out;
    // The Lua side has closed its environment by now, so reading without a lock is fine. Python
    // counts from zero, which puts key0049 at items[48].
    ASSERT_EQ(jbtest::RunPythonCode("import lmdb, sys\n"
                                    "env = lmdb.open(sys.argv[1], readonly=True, lock=False)\n"
                                    "with env.begin() as t:\n"
                                    "    items = list(t.cursor())\n"
                                    "assert len(items) == 1000, len(items)\n"
                                    "assert items[48] == (b'key0049', b'v' * 49), items[48]\n"
                                    "print('ok')\n",
                                    {dir.path()}, &out),
              0)
        << out;
    EXPECT_EQ(out, "ok\n");
}

}  // namespace
