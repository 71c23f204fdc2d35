// Lights: the node attribute operation.
#include "rudo-sim/RUDOLight.h"

#include "rudo-sim/RUDOUniformAttribute.h"

// The operation applies only through a handle, and a light's lookup answers
// none, so it is never handled.
bool RUDOLight::ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) {
    return GetFormat() && RUDOUniformAttrOp(*this, attrID, attr, op);
}
