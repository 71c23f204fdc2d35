// RUDOLight: a light that materials keep by light id, with its format (what
// textures and uniforms a light of that kind declares). It carries no
// uniform values of its own: its uniform lookup always answers the empty
// handle, and its texture, transform and uniform setters change nothing.
#pragma once

#include "rudo-gfx/RUDOLightFormat.h"
#include "rudo-gfx/RUDOShaderUniformSchema.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"

class RUDOLight : public virtual RUDOLuaObject, public RUDOShaderUniformSchema {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOLight)
    RUDOLight() { JB_RTTI_INIT(RUDOLuaObject); }

    RUDOShaderUniformHandle GetUniformHandle(uint32_t, uint32_t) override { return RUDOShaderUniformHandle(); }
    using RUDOShaderUniformSchema::GetUniformHandle;

    void SetFormat(RUDOLightFormat* format) { mFormat.Set(this, format); }
    RUDOLightFormat* GetFormat() const { return mFormat.Get(); }

private:
    RUDOLuaSharedPtr<RUDOLightFormat> mFormat;
};
