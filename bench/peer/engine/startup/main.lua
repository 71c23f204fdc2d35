-- Start-up: the Lua heap after a full collect as the game's script starts
-- (what the engine made before it), then a window with a cleared frame; the
-- step after the first frame was presented reports the wall clock, which
-- the runner compares with the time it started the process.
local common = os.getenv("BENCH_COMMON") or "../../common"
local B = dofile(common .. "/bench.lua")
B.report("heap_kb", B.heapKB())
local E = dofile(common .. "/engine.lua")

E.open("startup")
RUDORenderMgr.setRender({(E.layer())})
local steps = 0
E.onFrame(function()
    steps = steps + 1
    if steps == 2 then
        B.report("first_frame_epoch_ms", B.epochMs())
        E.quit()
    end
end)
