// RUDOShaderUniformFormat: the memory layout of a set of uniforms (a
// uniform block's contents). Only its identity is used so far: uniform
// blocks hold one by reference.
#pragma once

#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDOShaderUniformFormat : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOShaderUniformFormat)
    RUDOShaderUniformFormat() { JB_RTTI_INIT(RUDOLuaObject); }
};
