// The studio modules' lists. Of the studio's modules only the packed-archive
// provider and tools, audio, the network, the script extension modules and
// the game's classes exist; the platform services, the debug interface, the
// HTTP endpoint and the movie player have no module yet, and take their
// places in these lists when they come.
#include "rudo-host/KESPModules.h"

#include "rudo-audio/RUDOFMODStudio.h"
#include "rudo-files/KESPKOVHelper.h"
#include "rudo-host/KESPKOVArchive.h"
#include "rudo-host/YUTClassLists.h"
#include "rudo-luaext/KESPLuaExtensions.h"
#include "rudo-net/KESPNetworkModule.h"

void KESPModulesAppInitialize() { KESPKOVRegisterArchiveProvider(); }

void KESPModulesContextInitialize() {
    KESPKOVRegisterHelper();
    YUTFMODStudioContextInitialize();
    KESPNetworkContextInitialize();
    KESPOpenLuaExtensions();
    RegisterGameLuaClasses();
}

// Audio first among the studio's per-step updates, then the network.
void KESPModulesUpdate() {
    YUTFMODStudioUpdate();
    KESPNetworkUpdate();
}
