/*
 * Keeps the hosts of one context: CreateHost links each into mHosts and holds it, Update steps
 * them in list order, and the destructor gives the holds back.
 */
#include "rudo-net/KESPNetworkMgr.h"

#include <enet/enet.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "rudo-net/KESPNetworkHost.h"

namespace {
std::once_flag sENetOnce;
std::atomic<int> sENetInitCount{0};
}  // namespace

int KESPNetworkMgr::ENetInitializations() { return sENetInitCount.load(); }

KESPNetworkMgr::KESPNetworkMgr() {
    JB_RTTI_INIT(RUDOLuaObject);
    std::call_once(sENetOnce, [] {
        enet_initialize();
        ++sENetInitCount;
    });
}

KESPNetworkMgr::~KESPNetworkMgr() {
    // The hosts are copied out and the list cleared first, because releasing a host may destroy it
    // together with the link the walk stands on.
    std::vector<KESPNetworkHost*> hosts;
    for (JBLeanLink<KESPNetworkHost>* link = mHosts.Head(); link; link = link->Next()) hosts.push_back(link->Owner());
    mHosts.Clear();
    for (KESPNetworkHost* host : hosts) LuaRelease(host);
}

KESPNetworkHost* KESPNetworkMgr::CreateHost() {
    KESPNetworkHost* host = new KESPNetworkHost;
    mHosts.PushBack(&host->mManagerLink);
    LuaRetain(host);
    return host;
}

void KESPNetworkMgr::Update() {
    for (JBLeanLink<KESPNetworkHost>* link = mHosts.Head(); link;) {
        JBLeanLink<KESPNetworkHost>* next = link->Next();
        link->Owner()->Update();
        link = next;
    }
}
