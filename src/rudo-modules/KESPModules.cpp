// The studio modules' lists. Of the studio's modules only the packed-archive
// provider and tools, audio, the online services, the network, the HTTP
// endpoint, the movie player, the script extension modules and the game's
// classes exist; the debug interface has no module yet, and takes its place
// in these lists when it comes.
#include "rudo-modules/KESPModules.h"

#include "rudo-audio/RUDOFMODStudio.h"
#include "rudo-files/KESPKOVHelper.h"
#include "rudo-host/KESPKOVArchive.h"
#include "rudo-modules/YUTClassLists.h"
#include "rudo-http/RUDOHttpModule.h"
#include "rudo-luaext/KESPLuaExtensions.h"
#include "rudo-movie/RUDOMoviePlayer.h"
#include "rudo-net/KESPNetworkModule.h"
#include "rudo-online/RUDOOnlineModule.h"

void KESPModulesAppInitialize() { KESPKOVRegisterArchiveProvider(); }

void KESPModulesContextInitialize() {
    KESPKOVRegisterHelper();
    YUTFMODStudioContextInitialize();
    KESPSteamworksContextInitialize();
    KESPNetworkContextInitialize();
    KESPHttpServerContextInitialize();
    RUDOMovieContextInitialize();
    KESPOpenLuaExtensions();
    RegisterGameLuaClasses();
}

// After the simulation step: audio first, then the online services'
// callbacks, then the network, then the movie player.
void KESPModulesUpdate() {
    YUTFMODStudioUpdate();
    KESPSteamworksUpdate();
    KESPNetworkUpdate();
    RUDOMovieUpdate();
}
