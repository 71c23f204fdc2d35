// The script face of the deck tests' counting batch: none of its own.
#include "DeckTestSupport.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(DeckCountingBatch) {}
