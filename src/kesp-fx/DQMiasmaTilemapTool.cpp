// The miasma tilemap tool: its mesh and buffer, made once per tool.
#include "kesp-fx/DQMiasmaTilemapTool.h"

#include "jb-gfx/JGLEnum.h"

DQMiasmaTilemapTool::DQMiasmaTilemapTool() {
    JB_RTTI_INIT(RUDOLuaObject);
    mMesh = JBStrongPtr<DQMiasmaTilemapMesh>(new DQMiasmaTilemapMesh());
    mMesh->mPrimType = JGL_PRIM_TRIANGLES;
    mBuffer = JBStrongPtr<RUDOGfxBuffer>(new RUDOVertexBuffer());
}
