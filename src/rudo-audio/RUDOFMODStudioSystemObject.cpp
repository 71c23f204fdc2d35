/*
 * A dying wrapper has its system, if still set, forget it.
 */
#include "rudo-audio/RUDOFMODStudioSystemObject.h"

#include "rudo-audio/RUDOFMODStudioSystem.h"

RUDOFMODStudioSystemObject::~RUDOFMODStudioSystemObject() {
    if (mSystem) mSystem->Forget(this);
}
