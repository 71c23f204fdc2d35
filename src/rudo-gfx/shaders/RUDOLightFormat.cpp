// Light formats: the uniform declarations.
#include "rudo-gfx/shaders/RUDOLightFormat.h"

// Entries past the reserved count are dropped, so ReserveUniforms has to come first.
void RUDOLightFormat::SetUniform(uint32_t index, uint32_t type, uint32_t width) {
    if (index >= mUniforms.size()) return;
    mUniforms[index].mType = type;
    mUniforms[index].mWidth = width;
}
