// The engine modules' start-up and update, in the modules' order: physics,
// the hash writers' digests, the HTTP client, the script extension modules,
// the simulation (its managers, then its classes), the image formats,
// steering, the utilities.
#include "rudo-files/RUDOHashWriterCrypto.h"
#include "rudo-host/YUTHost.h"
#include "rudo-http/RUDOHttpModule.h"
#include "rudo-image/RUDOImageModule.h"
#include "rudo-modules/YUTClassLists.h"
#include "rudo-task/RUDOTask.h"
#include "rudo-vector/RUDOGeometryWriter.h"

// Of the engine modules only the HTTP client works process-wide.
void YUTModulesAppInitialize() { RUDOHttpAppInitialize(); }

void YUTModulesContextInitialize() {
    YUTInitBox2DContext();
    RUDOHashWriterCryptoInit();
    RUDOHttpContextInitialize();
    YUTOpenLuaExtensions();
    YUTInitSimContext();
    RUDOImageInstallEngineFormats();
    YUTSteerContextInitialize();
    YUTInitUtilContext();
}

void YUTInitBox2DContext() { YUTRegisterBox2DLuaClasses(); }

void YUTSteerContextInitialize() { YUTRegisterSteerLuaClasses(); }

void YUTInitSimContext() {
    YUTAffirmSimManagers();
    RUDOGeometryWriter::Affirm();
    YUTRegisterSimLuaClasses();
}

void YUTInitUtilContext() {
    RUDOMainThreadTaskSubscriber::Affirm();
    YUTRegisterUtilLuaClasses();
}

// The URL manager completes finished transfers before the step.
void YUTModulesUpdate() {
    RUDOHttpUpdate();
    YUTUpdateSim();
}
