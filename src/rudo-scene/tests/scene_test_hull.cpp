/*
 * Defines SceneTestHull's RUDO_LUA_FACE with an empty body, which registers nothing itself.
 */
#include "SceneTestHull.h"

RUDO_LUA_FACE(SceneTestHull) {}
