-- What the engine's game and the peer's game of each case share, so that
-- both run the same Lua and are timed the same way: the clock, the frame
-- timer (wall time over a number of frames after the same warm-up), the
-- figures printed for the runner, the sprites' motion loop and the text.
--
-- Each game loads this file with dofile (BENCH_COMMON names it) and calls
-- the frame timer's tick once a frame, at the same point of the frame on
-- both sides: the engine's step listener (one step a frame), the peer's
-- update callback; both run before that frame's drawing.
local B = {}

local ffi = require("ffi")
ffi.cdef [[
typedef struct { long tv_sec; long tv_nsec; } bench_timespec;
int clock_gettime(int clock, bench_timespec* t);
]]
local timespec = ffi.new("bench_timespec")
local CLOCK_REALTIME, CLOCK_MONOTONIC = 0, 1

-- Seconds on the monotonic clock.
function B.now()
    ffi.C.clock_gettime(CLOCK_MONOTONIC, timespec)
    return tonumber(timespec.tv_sec) + tonumber(timespec.tv_nsec) * 1e-9
end

-- Milliseconds since the epoch (wall clock): the runner notes the same
-- clock just before it starts the process, which gives the start-up time.
function B.epochMs()
    ffi.C.clock_gettime(CLOCK_REALTIME, timespec)
    return tonumber(timespec.tv_sec) * 1e3 + tonumber(timespec.tv_nsec) * 1e-6
end

function B.number(name, default)
    return tonumber(os.getenv(name) or "") or default
end

-- One figure for the runner: "BENCH <name> <value>".
function B.report(name, value)
    io.stdout:write(string.format("BENCH %s %.6f\n", name, value))
    io.stdout:flush()
end

-- The process's peak resident set so far, in KB (the kernel's VmHWM).
function B.peakKB()
    local f = io.open("/proc/self/status", "r")
    if not f then return -1 end
    local text = f:read("*a")
    f:close()
    return tonumber(text:match("VmHWM:%s*(%d+)")) or -1
end

-- The Lua heap after a full collect, in KB.
function B.heapKB()
    collectgarbage("collect")
    collectgarbage("collect")
    return collectgarbage("count")
end

-- The frame timer: call tick() once a frame. After `warm` frames it notes
-- the time, after `frames` more it reports the wall time per frame (ms) and
-- the peak resident set, then calls done() (which ends the game).
function B.frameTimer(done)
    local warm = B.number("BENCH_WARM", 60)
    local frames = B.number("BENCH_FRAMES", 300)
    local count, t0 = 0, nil
    return function()
        if count == warm then t0 = B.now() end
        if count == warm + frames then
            B.report("ms_per_frame", (B.now() - t0) * 1000 / frames)
            B.report("peak_kb", B.peakKB())
            done()
        end
        count = count + 1
    end
end

-- Nanoseconds per pass of f(n) over n passes: the best of five runs after
-- a warm-up of a tenth of n (as the peer's own call bench times).
function B.perCall(n, f)
    f(math.floor(n / 10))
    local best = math.huge
    for _ = 1, 5 do
        local t0 = B.now()
        f(n)
        best = math.min(best, B.now() - t0)
    end
    return best / n * 1e9
end

-- N sprites at random places with random speeds, the same on both sides.
function B.sprites(n, w, h)
    math.randomseed(11)
    local s = {n = n, w = w, h = h, xs = {}, ys = {}, vx = {}, vy = {}}
    for i = 1, n do
        s.xs[i], s.ys[i] = math.random() * w, math.random() * h
        s.vx[i], s.vy[i] = math.random() * 2 - 1, math.random() * 2 - 1
    end
    return s
end

-- The motion loop: each sprite moves by its speed and bounces off the
-- window's edges.
function B.move(s)
    local xs, ys, vx, vy, w, h = s.xs, s.ys, s.vx, s.vy, s.w, s.h
    for i = 1, s.n do
        local x, y = xs[i] + vx[i], ys[i] + vy[i]
        if x < 0 or x > w then vx[i] = -vx[i] end
        if y < 0 or y > h then vy[i] = -vy[i] end
        xs[i], ys[i] = x, y
    end
end

-- A page of prose-like words (300 words, a line end after every 70th), the
-- same every run.
function B.pageText()
    local words = {"layout", "of", "the", "text", "wraps", "words", "at", "spaces", "and", "every", "line",
                   "keeps", "its", "glyphs", "in", "order", "while", "labels", "draw", "them", "quickly",
                   "enough,", "surely."}
    local parts, seed = {}, 7
    for i = 0, 299 do
        seed = (seed * 75 + 74) % 65537
        parts[#parts + 1] = words[seed % #words + 1]
        parts[#parts + 1] = (i % 70 == 69) and "\n" or " "
    end
    return table.concat(parts)
end

-- Two versions of the page that differ in the case of the first letter,
-- shown in turn so that each frame lays out a text it did not lay out the
-- frame before (a label may skip a text it already shows).
function B.pages()
    local page = B.pageText()
    return {page, page:sub(1, 1):upper() .. page:sub(2)}
end

return B
