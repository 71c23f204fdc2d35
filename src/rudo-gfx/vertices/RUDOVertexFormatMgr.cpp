/*
 * Builds a predefined vertex format the first time its id is asked for and hands out the same
 * object on later requests.
 */
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"

#include "jb-gfx/JGLEnum.h"

RUDOVertexFormat* RUDOVertexFormatMgr::GetFormat(uint32_t id) {
    if (id >= TOTAL_FORMATS) return nullptr;
    if (mFormats[id]) return mFormats[id];
    RUDOVertexFormat* f = new RUDOVertexFormat();
    mFormats[id] = f;
    const bool w = id != XYZC;
    const bool normal = id == XYZWNNNC || id == XYZWNNNUVC;
    const bool uv = id == XYZWUVC || id == XYZWNNNUVC;
    // Declaration order fixes the byte layout: XYZWNNNUVC gives 16 + 12 + 8 + 4 = 40 bytes, with
    // the colour last.
    f->DeclareAttribute(-1, JGL_TYPE_FLOAT, w ? 4 : 3, RUDOVertexFormat::ATTRIBUTE_COORD, false);
    if (normal) f->DeclareAttribute(-1, JGL_TYPE_FLOAT, 3, RUDOVertexFormat::ATTRIBUTE_NORMAL, false);
    if (uv) f->DeclareAttribute(-1, JGL_TYPE_FLOAT, 2, RUDOVertexFormat::ATTRIBUTE_TEX_COORD, false);
    f->DeclareAttribute(-1, JGL_TYPE_UNSIGNED_BYTE, 4, RUDOVertexFormat::ATTRIBUTE_COLOR, true);
    return f;
}
