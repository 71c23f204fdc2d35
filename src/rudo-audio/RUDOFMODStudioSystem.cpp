/*
 * Runs one FMOD Studio system together with its listeners, banks and wrappers. Init must succeed
 * before the rest is of use; LoadBank then adopts a bank, loads it and enters it in the map.
 * Listeners and mapped banks are held by reference, while mObjects holds plain pointers that serve
 * to clear each object's mSystem when the system dies first.
 */
#include "rudo-audio/RUDOFMODStudioSystem.h"

#include <algorithm>

#include "jb-vfs/JBVfsStdio.h"
#include "rudo-audio/RUDOFMODStudioBank.h"
#include "rudo-audio/RUDOFMODStudioListener.h"

RUDOFMODStudioSystem::RUDOFMODStudioSystem() { JB_RTTI_INIT(RUDOLuaObject); }

RUDOFMODStudioSystem::~RUDOFMODStudioSystem() {
    for (RUDOFMODStudioListener*& listener : mListeners) {
        if (!listener) continue;
        // Cleared before the release, because a script may still hold the listener; its later
        // updates then stop at the null mSystem.
        listener->mSystem = nullptr;
        listener->Release();
        listener = nullptr;
    }
    // Wrappers that outlive the system must not reach it.
    for (RUDOFMODStudioSystemObject* object : mObjects) object->mSystem = nullptr;
    mObjects.clear();
    mWrapperCache.Clear();
    // The layer's system goes first (its loader stops), then the banks the
    // map holds are given back.
    if (mStudioSystem) FMOD_Studio_System_Release(mStudioSystem);
    mStudioSystem = nullptr;
    // The map is emptied before any bank is released, so mBanks never shows an entry whose
    // reference is already given back.
    std::map<std::string, RUDOFMODStudioBank*> banks;
    banks.swap(mBanks);
    for (auto& entry : banks) entry.second->Release();
    mLink.Remove();
}

bool RUDOFMODStudioSystem::Init(const RUDOFMODStudioSystemSettings& settings) {
    if (!RUDOFMODStudioCheck(FMOD_Studio_System_Create(&mStudioSystem, FMOD_VERSION))) {
        mStudioSystem = nullptr;
        return false;
    }
    FMOD_Studio_System_GetCoreSystem(mStudioSystem, &mCoreSystem);
    uint32_t studioFlags = FMOD_STUDIO_INIT_NORMAL, coreFlags = FMOD_INIT_NORMAL;
    if (settings.ProfilingEnabled) {
        jb_printf("profiling enabled\n");
        // Replacing the flags loses nothing, since both NORMAL values are zero.
        studioFlags = FMOD_STUDIO_INIT_LIVEUPDATE;
        coreFlags = FMOD_INIT_PROFILE_ENABLE;
    }
    if (!RUDOFMODStudioCheck(FMOD_Studio_System_Initialize(mStudioSystem, static_cast<int>(settings.MaxChannelCount),
                                                           studioFlags, coreFlags, nullptr))) {
        // A created system must be released even when its initialisation failed. The null pointers
        // then keep the destructor from releasing it a second time.
        FMOD_Studio_System_Release(mStudioSystem);
        mStudioSystem = nullptr;
        mCoreSystem = nullptr;
        return false;
    }
    for (int i = 0; i < 8; ++i) {
        RUDOFMODStudioListener* listener = new RUDOFMODStudioListener;
        listener->mSystem = this;
        listener->mIndex = i;
        mListeners[i] = listener;
        listener->Retain();
    }
    // The layer learns the count before the listeners push. Only listener 0 passes the active test
    // below, so the other seven pushes return at once.
    FMOD_Studio_System_SetNumListeners(mStudioSystem, 1);
    for (int i = 0; i < 8; ++i) {
        mListeners[i]->mActive = i < 1;
        mListeners[i]->PushAttributes();
    }
    return true;
}

void RUDOFMODStudioSystem::Update() {
    if (mStudioSystem) FMOD_Studio_System_Update(mStudioSystem);
}

void RUDOFMODStudioSystem::SetNumListeners(int count) {
    // Zero is accepted and leaves every listener inactive.
    if (count > 8 || count < 0 || !mStudioSystem) return;
    FMOD_Studio_System_SetNumListeners(mStudioSystem, count);
    for (int i = 0; i < 8; ++i) {
        if (!mListeners[i]) continue;
        // With count 3, listeners 0 to 2 become active and push, while 3 to 7 return early.
        // Inactive listeners go on computing mAttributes in Update, so one that is switched on
        // sends its latest pose at once.
        mListeners[i]->mActive = i < count;
        mListeners[i]->PushAttributes();
    }
}

RUDOFMODStudioBank* RUDOFMODStudioSystem::LoadBank(const std::string& path, bool blocking, const std::string& asker) {
    RUDOFMODStudioBank* bank = new RUDOFMODStudioBank;
    // Adopted before the load, so the bank already has its mSystem while Load runs.
    Adopt(bank);
    if (!bank->Load(path.c_str(), blocking, asker)) {
        delete bank;
        return nullptr;
    }
    StoreBank(path, bank);
    return bank;
}

bool RUDOFMODStudioSystem::GetCPUUsage(FMOD_STUDIO_CPU_USAGE& usage) const {
    return RUDOFMODStudioCheck(FMOD_Studio_System_GetCPUUsage(mStudioSystem, &usage));
}

void RUDOFMODStudioSystem::StoreBank(const std::string& path, RUDOFMODStudioBank* bank) {
    // Retained before the old entry is released: if the same bank is stored again under its path,
    // its count cannot fall to zero in between.
    bank->Retain();
    auto found = mBanks.find(path);
    if (found != mBanks.end()) {
        RUDOFMODStudioBank* replaced = found->second;
        found->second = bank;
        // Loading a path twice ends here: the second bank takes the entry and the first loses only
        // the map's reference.
        replaced->Release();
        return;
    }
    mBanks[path] = bank;
}

// Takes no reference, so an object must be removed through Forget before its memory goes, or the
// destructor would write to a dead pointer.
void RUDOFMODStudioSystem::Adopt(RUDOFMODStudioSystemObject* object) {
    object->mSystem = this;
    mObjects.push_back(object);
}

void RUDOFMODStudioSystem::Forget(RUDOFMODStudioSystemObject* object) {
    // Removes every entry equal to the pointer, and does nothing when there is none.
    mObjects.erase(std::remove(mObjects.begin(), mObjects.end(), object), mObjects.end());
}
