// The JSON parser keeps no state: its work is the conversions of its script
// face (RUDOJsonParserLua.cpp).
#include "rudo-datautil/RUDOJsonParser.h"
