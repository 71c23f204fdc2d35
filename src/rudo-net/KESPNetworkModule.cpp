/*
 * Registers the network classes before the context's manager is created, then passes each
 * simulation step to that manager; a step without a manager does nothing.
 */
#include "rudo-net/KESPNetworkModule.h"

#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-net/KESPNetworkBroadcast.h"
#include "rudo-net/KESPNetworkHost.h"
#include "rudo-net/KESPNetworkMgr.h"

void KESPNetworkContextInitialize() {
    RUDORegisterLuaClasses<KESPNetworkHost, KESPNetworkPeer, KESPNetworkBroadcastClient, KESPNetworkBroadcastServer,
                           KESPNetworkRPC, KESPNetworkMgr>();
    KESPNetworkMgr::Affirm();
}

void KESPNetworkUpdate() {
    if (KESPNetworkMgr* mgr = KESPNetworkMgr::Get()) mgr->Update();
}
