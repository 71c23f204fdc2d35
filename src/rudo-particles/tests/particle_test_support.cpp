// The probe deck's (empty) script face.
#include "ParticleTestSupport.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(ParticleProbeDeck) {}
