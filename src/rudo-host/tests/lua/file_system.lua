-- RUDOFileSystem through a script. Run from a directory holding "zip.zip"
-- (made by the test with Python's zipfile). Prints "FAIL ..." for each wrong
-- result, a few "SHOW" lines the test compares itself, and
-- "FILE SYSTEM DONE <failures>" at the end.
local FS = RUDOFileSystem
local failures = 0
local function check(name, got, want)
  if got ~= want then
    failures = failures + 1
    print("FAIL " .. name .. ": got " .. tostring(got) .. ", want " .. tostring(want))
  end
end
local function count(...) return select("#", ...) end
local function join(t) return t and table.concat(t, ",") or "nil" end

local allBytes = {}
for i = 0, 255 do allBytes[#allBytes + 1] = string.char(i) end
allBytes = table.concat(allBytes) .. "\0\255\0"

-- Binary-safe load and save, directories created on the way.
FS.saveFile("made/on/the/way/bytes.bin", allBytes)
check("load all bytes", FS.loadFile("made/on/the/way/bytes.bin"), allBytes)
check("file exists", FS.checkFileExists("made/on/the/way/bytes.bin"), true)
check("path exists", FS.checkPathExists("made/on/the/way"), true)
FS.saveFile("empty.bin", "")
check("empty file", FS.loadFile("empty.bin"), "")
FS.saveFile("notastring.bin", 42)
check("non-string data leaves an empty file", FS.loadFile("notastring.bin"), "")
check("class-table call form", FS:loadFile("empty.bin"), "")
-- No value at all (not nil) for a directory, a missing file, a non-string.
check("load directory", count(FS.loadFile("made")), 0)
check("load missing", count(FS.loadFile("missing.bin")), 0)
check("load number", count(FS.loadFile(5)), 0)

-- Listings of the operating system's directories: bare names, sorted.
FS.saveFile("list/b.txt", "b"); FS.saveFile("list/a.txt", "a"); FS.saveFile("list/C.txt", "c")
FS.affirmPath("list/sub/")
local wd = FS.getWorkingDirectory()
check("listFiles", join(FS.listFiles("list")), "C.txt,a.txt,b.txt")
check("listDirectories", join(FS.listDirectories("list")), "sub")
check("listFiles missing", count(FS.listFiles("no/such/dir")), 0)
check("working directory kept", FS.getWorkingDirectory(), wd)

-- A mounted zip: sorted names, '/' on directories, read-only.
check("mount zip", FS.mountVirtualDirectory("mnt", "zip.zip", "zip"), true)
check("zip files", join(FS.listFiles("mnt/docs")), "a.txt,b.bin,z.txt")
check("zip dirs", join(FS.listDirectories("mnt")), "docs/,empty/,more/")
check("zip root files", join(FS.listFiles("mnt")), "top.txt")
local here = {}
for _, n in ipairs(FS.listDirectories(".")) do here[n] = true end
check("mount point listed, without slash", tostring(here["mnt"]) .. tostring(here["mnt/"]), "truenil")
check("zip content", FS.loadFile("mnt/docs/b.bin"), "\0\1\2\255")
local before = FS.loadFile("mnt/top.txt")
FS.saveFile("mnt/top.txt", "overwritten")
check("save into a mount leaves the archive", FS.loadFile("mnt/top.txt"), before)
FS.saveFile("mnt/new.txt", "x")
check("save into a mount creates nothing", count(FS.loadFile("mnt/new.txt")), 0)
local info = {FS.getVirtualPathInfo("mnt/docs/a.txt")}
check("virtual info count", #info, 4)
check("virtual info path", info[2], "docs/a.txt")
check("virtual info zeros", tostring(info[3]) .. tostring(info[4]), "00")
check("virtual info of a missing entry", count(FS.getVirtualPathInfo("mnt/docs/none.txt")), 2)
check("virtual info outside", count(FS.getVirtualPathInfo("list/a.txt")), 0)
check("unknown archive type", FS.mountVirtualDirectory("mnt2", "zip.zip", "rar"), false)
check("unmount", FS.mountVirtualDirectory("mnt"), true)
check("unmounted", count(FS.loadFile("mnt/top.txt")), 0)

-- Deleting trees.
FS.saveFile("tree/x/y/z.txt", "z")
check("delete non-recursive refuses a full tree", FS.deleteDirectory("tree"), false)
check("still there", FS.checkFileExists("tree/x/y/z.txt"), true)
check("delete recursive", FS.deleteDirectory("tree", true), true)
check("gone", FS.checkPathExists("tree"), false)
FS.affirmPath("hollow/")
check("delete empty", FS.deleteDirectory("hollow"), true)

-- Path references and conversions.
FS.setPathRef("assets", wd .. "list/")
check("pathFromRef", FS.pathFromRef("<assets>a.txt"), wd .. "list/a.txt")
check("load through a reference", FS.loadFile("<assets>b.txt"), "b")
FS.setPathRef("assets")
check("reference removed", count(FS.loadFile("<assets>b.txt")), 0)
check("absolute dir ends in slash", FS.getAbsoluteDirectoryPath("list"), wd .. "list/")
check("relative path", FS.getRelativePath(wd .. "list/a.txt"), "list/a.txt")
check("copy", FS.copy("list/a.txt", "copied.txt"), true)
check("copied", FS.loadFile("copied.txt"), "a")
check("rename", FS.rename("copied.txt", "renamed.txt"), true)
check("deleteFile", FS.deleteFile("renamed.txt"), true)
check("setWorkingDirectory", FS.setWorkingDirectory("list"), true)
check("relative after cd", FS.loadFile("a.txt"), "a")
FS.setWorkingDirectory(wd)

print("FILE SYSTEM DONE " .. failures)
