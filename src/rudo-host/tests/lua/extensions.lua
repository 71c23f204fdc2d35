-- The libraries of other projects every virtual machine gets, and foreign
-- userdata of theirs refused by engine methods.
assert(type(lfs) == "table" and type(lfs.currentdir()) == "string")
assert(lpeg.match(lpeg.C(lpeg.R("az") ^ 1), "hello world") == "hello")
assert(bit.band(0xff, 0x0f) == 15)
local socket = require("socket")
assert(type(socket.gettime()) == "number")
assert(require("socket.url").escape("a b") == "a%20b")
assert(require("mime").b64("hi") == "aGk=")
local emit = RUDOTestEmitter.getInterfaceTable().emit
assert(select("#", emit(lpeg.P("x"), 1)) == 0, "an lpeg pattern is no engine object")
assert(select("#", emit(io.stdout, 1)) == 0, "an io file is no engine object")
-- pin holds engine objects only: a foreign userdata leaves the ref table
-- without a pin entry, a real object gets one.
local function pins(holder)
    local n = 0
    for key in pairs(holder:getRefTable()) do
        if type(key) == "userdata" then n = n + 1 end
    end
    return n
end
local e = RUDOTestEmitter.new()
local pattern = lpeg.P("y")
e:pin(pattern)
e:pin(io.stdout)
assert(pins(e) == 0 and e:getRefTable()[pattern] == nil, "a foreign userdata was pinned")
local other = RUDOTestEmitter.new()
e:pin(other)
assert(pins(e) == 1 and e:getRefTable()[other] == 1, "an engine object was not pinned")
-- the studio's modules are there from the first line of a game script
assert(type(immutable) == "function" and rawequal(effil, rawarray))
assert(cjson.decode(cjson.encode({1, "a"}))[2] == "a")
assert(select(2, cmsgpack.unpack_one(cmsgpack.pack(7))) == 7)
assert(select(2, luabins.load(luabins.save("x"))) == "x")
assert(type(lightningmdb.env_create) == "function" and type(kesp_luaext.swap_stack) == "function")
-- every library or module that is a global is what require gives, not a
-- second copy found on the system's library path
for _, name in ipairs({"lfs", "lpeg", "bit", "immutable", "luastream", "proxy", "luabins", "cjson", "cmsgpack",
                       "rawarray", "effil", "lightningmdb", "kesp_luaext"}) do
    package.loaded[name] = nil
    assert(rawequal(require(name), _G[name]), "require('" .. name .. "') is not the global")
    assert(rawequal(require(name), _G[name]), "require('" .. name .. "') a second time")
end
-- a Lua half of LuaSocket that cannot be read is an error of require
package.loaded["socket.tp"] = nil
debug.setupvalue(package.preload["socket.tp"], 1, "no/such/file.lua")
local ok, err = pcall(require, "socket.tp")
assert(not ok and err:find("module 'socket.tp' could not be loaded from", 1, true), err)
print("EXTENSIONS SCRIPT DONE")
