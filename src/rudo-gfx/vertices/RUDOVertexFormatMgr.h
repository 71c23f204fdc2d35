// RUDOVertexFormatMgr: the five vertex formats the engine's own drawing
// selects by number, each made on its first request and kept until the
// context ends.
#pragma once

#include <cstdint>

#include "jb-core/JBContext.h"
#include "jb-core/JBStrongPtr.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDOVertexFormatMgr : public JBContextClass<RUDOVertexFormatMgr, RUDOLuaObject> {
public:
    enum : uint32_t { XYZC = 0, XYZWC = 1, XYZWUVC = 2, XYZWNNNC = 3, XYZWNNNUVC = 4, TOTAL_FORMATS = 5 };

    RUDO_LUA_SINGLETON_CLASS(RUDOVertexFormatMgr)
    RUDOVertexFormatMgr() { JB_RTTI_INIT(RUDOLuaObject); }

    // The format of the id, or null above 4.
    RUDOVertexFormat* GetFormat(uint32_t id);

private:
    JBStrongPtr<RUDOVertexFormat> mFormats[TOTAL_FORMATS];
};
