// The miasma tilemap tool: its mesh and buffer, made once per tool.
#include "kesp-fx/DQMiasmaTilemapTool.h"

#include "jb-gfx/JGLEnum.h"

DQMiasmaTilemapTool::DQMiasmaTilemapTool() {
    JB_RTTI_INIT(RUDOLuaObject);
    DQMiasmaTilemapMesh* mesh = new DQMiasmaTilemapMesh();
    mesh->mPrimType = JGL_PRIM_TRIANGLES;
    mMesh.Set(this, mesh);
    mBuffer = JBStrongPtr<RUDOGfxBuffer>(new RUDOVertexBuffer());
}
