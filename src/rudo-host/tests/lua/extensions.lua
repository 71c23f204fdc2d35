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
local e = RUDOTestEmitter.new()
e:pin(lpeg.P("y"))
print("EXTENSIONS SCRIPT DONE")
