// DQProp shows scripts KESPProp's face and nothing more.
#include "kesp-game/DQProp.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// local deck = RUDOSpriteDeck2D.new()
/// deck:setRect(-8, -8, 8, 8)
/// local prop = DQProp.new()
/// prop:setDeck(deck)
/// prop:setWorldLoc(10, 20)   -- a world point, whatever its parent
RUDO_LUA_FACE(DQProp) {}
