// RUDOLight: a scene-graph node that materials keep by light id, with its
// format (what textures and uniforms a light of that kind declares). It
// carries no uniform values of its own: its uniform lookup always answers
// the empty handle, so no attribute operation on it is ever applied, and
// its texture, transform and uniform setters change nothing.
//
// Materials (in the graphics area, below the nodes) hold their lights as
// Lua objects and tell a light from other objects by its type record.
#pragma once

#include "rudo-gfx/shaders/RUDOLightFormat.h"
#include "rudo-gfx/shaders/RUDOShaderUniformSchema.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-sim/RUDONode.h"

class RUDOLight : public RUDOShaderUniformSchema, public virtual RUDONode {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOLight)
    RUDOLight() { JB_RTTI_INIT(RUDONode); }

    RUDOShaderUniformHandle GetUniformHandle(uint32_t, uint32_t) override { return RUDOShaderUniformHandle(); }
    using RUDOShaderUniformSchema::GetUniformHandle;

    // Without a format nothing is handled; with one, the operation is aimed
    // at the uniform the id addresses, which a light never has.
    bool ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) override;

    void SetFormat(RUDOLightFormat* format) { mFormat.Set(this, format); }
    RUDOLightFormat* GetFormat() const { return mFormat.Get(); }

private:
    RUDOLuaSharedPtr<RUDOLightFormat> mFormat;
};
