/*
 * Makes studio systems, keeps them in a linked list with one reference each, and updates them from
 * head to tail. CreateSystem takes the reference once Init has succeeded, and the destructor gives
 * it back.
 */
#include "rudo-audio/RUDOFMODStudioMgr.h"

#include "rudo-audio/RUDOFMODStudioSystem.h"

RUDOFMODStudioMgr::~RUDOFMODStudioMgr() {
    for (JBLeanLink<RUDOFMODStudioSystem>* link = mSystems.head; link;) {
        JBLeanLink<RUDOFMODStudioSystem>* next = link->next;
        RUDOFMODStudioSystem* system = link->owner;
        // Unlinked first: the release may delete the system, whose link goes with it.
        link->Remove();
        system->Release();
        link = next;
    }
    mSystems.Clear();
}

RUDOFMODStudioSystem* RUDOFMODStudioMgr::CreateSystem(RUDOFMODStudioSystemSettings settings) {
    RUDOFMODStudioSystem* system = new RUDOFMODStudioSystem;
    if (!system->Init(settings)) {
        // Not yet linked or retained, so a plain delete is enough.
        delete system;
        return nullptr;
    }
    mSystems.PushBack(&system->mLink);
    system->Retain();
    return system;
}

void RUDOFMODStudioMgr::Update() {
    for (JBLeanLink<RUDOFMODStudioSystem>* link = mSystems.head; link;) {
        // Read before the update, so the walk can go on even if this system leaves the list
        // meanwhile.
        JBLeanLink<RUDOFMODStudioSystem>* next = link->next;
        link->owner->Update();
        link = next;
    }
}
