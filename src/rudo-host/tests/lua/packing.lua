-- KESPKOVHelper through a script. Run from a directory holding the tree
-- "tree" (written by the test). Packs it with each kind ("tree0.kov",
-- "tree1.kov", "tree2.kov", read back by the test with the Python reader),
-- mounts one and reads it back, and starts background packs. Prints
-- "FAIL ..." for each wrong result, "CALLBACK <n> <value>" for each callback
-- and "PACKING DONE <failures>" at the end.
local failures = 0
local function check(name, got, want)
  if got ~= want then
    failures = failures + 1
    print("FAIL " .. name .. ": got " .. tostring(got) .. ", want " .. tostring(want))
  end
end
local K = KESPKOVHelper
check("COMPRESS_NONE", K.COMPRESS_NONE, 0)
check("COMPRESS_LZ4", K.COMPRESS_LZ4, 1)
check("COMPRESS_ZSTD", K.COMPRESS_ZSTD, 2)

check("pack stored", K.pack("tree", "tree0.kov", K.COMPRESS_NONE), true)
check("pack lz4", K.pack("tree/", "tree1.kov", K.COMPRESS_LZ4), true)
check("pack zstd by default", K.pack("tree\\*", "tree2.kov"), true)
check("pack a file", K.pack("tree/a.txt", "file.kov"), false)
check("nothing written for a file", RUDOFileSystem.checkFileExists("file.kov"), false)
check("pack nothing", K.pack(), false)

-- The packed tree mounts and reads back.
check("mount", RUDOFileSystem.mountVirtualDirectory("m", "tree2.kov"), true)
check("read back", RUDOFileSystem.loadFile("m/sub/c.txt"), RUDOFileSystem.loadFile("tree/sub/c.txt"))
check("listing", table.concat(RUDOFileSystem.listFiles("m"), ","), "a.txt,b.txt")
RUDOFileSystem.mountVirtualDirectory("m")

-- Background packs: one callback each, with exactly one boolean.
local q = RUDOTaskQueue.new()
K.packAsync("tree", "async.kov", K.COMPRESS_LZ4, q, function(...)
  print("CALLBACK " .. select("#", ...) .. " " .. tostring((...)))
end)
K.packAsync("no/such/dir", "never.kov", 0, q, function(...)
  print("CALLBACK " .. select("#", ...) .. " " .. tostring((...)))
end)
K.packAsync("tree", "nocallback.kov", 0, q)
K.packAsync("tree", "number.kov", 0, 7, function() print("CALLBACK from a number queue") end)
K.packAsync("tree", "wrong.kov", 0, RUDOMemStream.new(), function() print("CALLBACK from a stream queue") end)
K.packAsync("tree", "missing.kov", 0)
local published = 0
for _ = 1, 50 do
  published = published + RUDOTestDrainTasks()
  if published >= 3 then break end
end
check("published", published, 3)
check("async archive", RUDOFileSystem.checkFileExists("async.kov"), true)
check("no archive without a queue", RUDOFileSystem.checkFileExists("number.kov"), false)
check("no archive with a wrong queue", RUDOFileSystem.checkFileExists("wrong.kov"), false)
print("PACKING DONE " .. failures)
