// The studio modules' lists. Of the studio's modules only the packed-archive
// provider and tools, audio, the online services, the network, the HTTP
// endpoint, the script extension modules and the game's classes exist; the
// debug interface and the movie player have no module yet, and take their
// places in these lists when they come.
#include "rudo-modules/KESPModules.h"

#include "rudo-audio/RUDOFMODStudio.h"
#include "rudo-files/KESPKOVHelper.h"
#include "rudo-host/KESPKOVArchive.h"
#include "rudo-modules/YUTClassLists.h"
#include "rudo-http/RUDOHttpModule.h"
#include "rudo-luaext/KESPLuaExtensions.h"
#include "rudo-net/KESPNetworkModule.h"
#include "rudo-online/RUDOOnlineModule.h"

void KESPModulesAppInitialize() { KESPKOVRegisterArchiveProvider(); }

void KESPModulesContextInitialize() {
    KESPKOVRegisterHelper();
    YUTFMODStudioContextInitialize();
    KESPSteamworksContextInitialize();
    KESPNetworkContextInitialize();
    KESPHttpServerContextInitialize();
    KESPOpenLuaExtensions();
    RegisterGameLuaClasses();
}

// After the simulation step: audio first, then the online services'
// callbacks, then the network.
void KESPModulesUpdate() {
    YUTFMODStudioUpdate();
    KESPSteamworksUpdate();
    KESPNetworkUpdate();
}
