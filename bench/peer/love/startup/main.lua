-- Start-up: the Lua heap after a full collect as the game's script starts
-- (what the peer made before it), then the cleared frames of the default
-- loop; the update after the first frame was presented reports the wall
-- clock, which the runner compares with the time it started the process.
local common = os.getenv("BENCH_COMMON") or (love.filesystem.getSource() .. "/../../common")
local B = dofile(common .. "/bench.lua")
B.report("heap_kb", B.heapKB())
local updates = 0

function love.update()
    updates = updates + 1
    if updates == 2 then
        B.report("first_frame_epoch_ms", B.epochMs())
        love.event.quit()
    end
end
