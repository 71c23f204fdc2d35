// Lights: the node attribute operation.
#include "rudo-sim/RUDOLight.h"

bool RUDOLight::ApplyAttrOp(uint32_t attrID, RUDOAttribute&, uint32_t) {
    if (!GetFormat()) return false;
    // A uniform attribute id: block in bits 12-15, uniform in 6-11, item in
    // 0-5. The operation applies only through a handle, and a light's
    // lookup answers none, so it is never handled.
    const uint32_t id = attrID & 0xFFFFu;
    return GetUniformHandle(id >> 12 & 0xFu, id >> 6 & 0x3Fu, id & 0x3Fu).IsValid();
}
