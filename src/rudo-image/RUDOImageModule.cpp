/*
 * Both functions just pass on to installers; the second runs the first, then adds its own format
 * and the Lua class.
 */
#include "rudo-image/RUDOImageModule.h"

#include "rudo-image/RUDOImage.h"
#include "rudo-image/RUDOImageFormat.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

void RUDOImageInstallEngineFormats() {
    RUDOImageFormatJpgInstall();
    RUDOImageFormatPngInstall();
    RUDOImageFormatWebPInstall();
}

void RUDOImageInitContext() {
    RUDOImageInstallEngineFormats();
    RUDOImageFormatHmgInstall();
    RUDORegisterLuaClasses<RUDOImage>();
}
