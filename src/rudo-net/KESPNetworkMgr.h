// The per-context singleton of the network layer: initialises ENet once per
// process, makes the hosts scripts ask for ("createHost") and steps every
// host once per simulation step, in the order they were made. Hosts live
// until the context ends. Script face: KESPNetworkMgrLua.cpp.
#pragma once

#include "jb-core/JBContext.h"
#include "jb-core/JBLeanList.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class KESPNetworkHost;

class KESPNetworkMgr : public JBContextClass<KESPNetworkMgr, RUDOLuaObject> {
public:
    RUDO_LUA_SINGLETON_CLASS(KESPNetworkMgr)

    KESPNetworkMgr();
    ~KESPNetworkMgr() override;

    KESPNetworkHost* CreateHost();
    void Update();

    // How many times this process has initialised ENet (once at most).
    static int ENetInitializations();

    JBLeanList<KESPNetworkHost> mHosts;
};
