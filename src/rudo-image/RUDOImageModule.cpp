#include "rudo-image/RUDOImageModule.h"

#include "rudo-image/RUDOImage.h"
#include "rudo-image/RUDOImageFormat.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

void RUDOImageInitContext() {
    RUDOImageFormatJpgInstall();
    RUDOImageFormatPngInstall();
    RUDOImageFormatWebPInstall();
    // No game module exists yet to install its own format; the image module
    // does it meanwhile.
    RUDOImageFormatHmgInstall();
    RUDORegisterLuaClasses<RUDOImage>();
}
