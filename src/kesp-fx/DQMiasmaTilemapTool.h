// DQMiasmaTilemapTool: pairs a miasma tile grid set by the script with a
// mesh that scripts can hand to a prop. Filling and meshing are accepted
// and do nothing here, so the mesh stays empty (triangles, no buffers, no
// elements) and draws nothing; scripts that call them keep working.
#pragma once

#include "jb-core/JBStrongPtr.h"
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"
#include "rudo-grid/RUDOGrid.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-vector/RUDOMesh.h"

// The tool's mesh: to scripts, a mesh like any other.
class DQMiasmaTilemapMesh : public RUDOMesh {
public:
    DQMiasmaTilemapMesh() { JB_RTTI_INIT(RUDOMesh); }
};

class DQMiasmaTilemapTool : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(DQMiasmaTilemapTool)
    DQMiasmaTilemapTool();

    RUDOGrid* GetTargetGrid() const { return mTargetGrid.Get(); }
    void SetTargetGrid(RUDOGrid* grid) { mTargetGrid.Set(this, grid); }
    DQMiasmaTilemapMesh* GetMesh() const { return mMesh.Get(); }
    // Kept for the meshing; nothing reads it yet.
    RUDOGfxBuffer* GetBuffer() const { return mBuffer.Get(); }

private:
    RUDOLuaSharedPtr<RUDOGrid> mTargetGrid;
    // Native holds only: the registration's prototype must leave nothing
    // behind for the collector.
    JBStrongPtr<DQMiasmaTilemapMesh> mMesh;
    JBStrongPtr<RUDOGfxBuffer> mBuffer;
};
