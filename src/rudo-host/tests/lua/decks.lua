-- The sprite deck's script face as a game uses it, under the test manager:
-- each case is a test of its own, and a mismatch records a failure.
local function same (got, want)
    if #got ~= #want then return false end
    for i = 1, #want do
        if got[i] ~= want[i] then return false end
    end
    return true
end
local function check (name, got, want)
    RUDOTestMgr.pushTest (name)
    if not same (got, want) then
        RUDOTestMgr.error ("got {" .. table.concat (got, ", ") .. "}, want {" .. table.concat (want, ", ") .. "}")
    end
    RUDOTestMgr.popTest ()
end

RUDOTestMgr.suite ("decks")
RUDOTestMgr.pushTest ("sprite deck")

local deck = RUDOSpriteDeck2D.new ()
-- Nine values: no index, quad 1 from arguments 2-9.
deck:setQuad (-1, 2, 1, 2, 1, -2, -1, -2)
check ("setQuad with nine values sets quad 1", { deck:getQuad () }, { -1, 2, 1, 2, 1, -2, -1, -2 })
-- Ten values: the second is the index; the quads grow to it.
deck:setQuad (3, 0, 1, 4, 1, 4, 0, 0, 0)
check ("setQuad with ten values sets that quad", { deck:getQuad (3) }, { 0, 1, 4, 1, 4, 0, 0, 0 })
check ("getQuad without an index is quad 1", { deck:getQuad () }, { -1, 2, 1, 2, 1, -2, -1, -2 })
check ("a quad made by growing reads as zeros", { deck:getQuad (2) }, { 0, 0, 0, 0, 0, 0, 0, 0 })
check ("getQuad past the end gives nothing", { deck:getQuad (4) }, {})
check ("getQuad at 0 gives nothing", { deck:getQuad (0) }, {})
check ("getRect of quad 3", { deck:getRect (3) }, { 0, 0, 4, 1 })

deck:setUVRect (0, 0, 0.5, 0.5)
check ("setUVRect with five values sets UV quad 1", { deck:getUVQuad (1) }, { 0, 0.5, 0.5, 0.5, 0.5, 0, 0, 0 })
check ("getUVQuad past the end gives nothing though there are more quads", { deck:getUVQuad (2) }, {})
check ("getUVRect of UV quad 1", { deck:getUVRect (1) }, { 0, 0, 0.5, 0.5 })

check ("getBounds of the deck covers every quad", { deck:getBounds () }, { -1, -2, 0, 4, 2, 0 })
check ("getBounds of item 3 (no sprites: quad 3)", { deck:getBounds (3) }, { 0, 0, 0, 4, 1, 0 })
check ("getBounds of item 4 wraps to quad 1", { deck:getBounds (4) }, { -1, -2, 0, 1, 2, 0 })
check ("getBounds of item 0 (4294967295 % 3 = 0) is quad 1", { deck:getBounds (0) }, { -1, -2, 0, 1, 2, 0 })

-- Sprites and lists: item 1 is list 1 of sprites 3 and 1 (quads 3 and 1).
deck:reserveSprites (3)
deck:setSprite (1, 1, 1, 1)
deck:setSprite (3, 1, 3, 1)
deck:setSpriteList (1, 3, 2)
check ("getBounds of a list grows by each sprite's quad", { deck:getBounds (1) }, { -1, -2, 0, 4, 2, 0 })

-- Bad indices change nothing.
deck:setQuad (0, 9, 9, 9, 9, 9, 9, 9, 9)
deck:setSprite (0, 1, 1, 1)
check ("setQuad at index 0 changes nothing", { deck:getQuad (1) }, { -1, 2, 1, 2, 1, -2, -1, -2 })

local new = RUDOSpriteDeck2D.new ()
check ("a new deck has no whole-deck bounds", { new:getBounds () }, { 0, 0, 0, 0, 0, 0 })
check ("a new deck's items are the half-unit square", { new:getBounds (1) }, { -0.5, -0.5, 0, 0.5, 0.5, 0 })

RUDOTestMgr.popTest ()
print ("DECKS SCRIPT DONE")
