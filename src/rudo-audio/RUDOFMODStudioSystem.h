// One studio system as scripts see it: creates and initialises the layer's
// system from the settings, owns its eight listeners (listener i is the
// layer's listener index i), loads banks by path, and hands buses, VCAs and
// event descriptions to Lua as the one wrapper of each (the wrapper cache).
//
//     RUDOFMODStudioSystem* system = new RUDOFMODStudioSystem;
//     if (!system->Init(settings)) delete system;   // the errors are printed
//     system->Update();                             // once per step (the manager)
//
// Script face: RUDOFMODStudioSystemLua.cpp (the wrapper cache lives there too).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "jb-core/JBLeanList.h"
#include "rudo-audio/RUDOFMODStudio.h"
#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDOFMODStudioBank;
class RUDOFMODStudioListener;
class RUDOFMODStudioSystemObject;

class RUDOFMODStudioSystem : public RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOFMODStudioSystem)
    RUDOFMODStudioSystem();
    ~RUDOFMODStudioSystem() override;

    // Creates and initialises the layer's system and makes the eight
    // listeners (listener 0 active); false on a failure (printed).
    bool Init(const RUDOFMODStudioSystemSettings& settings);
    // The layer's update (result not checked); nothing without a system.
    void Update();
    // 0 to 8 listeners active; other counts, and a system made by "new",
    // change nothing.
    void SetNumListeners(int count);
    // Enters the bank under the path text (a bank already there is given
    // back); the map holds one reference.
    void StoreBank(const std::string& path, RUDOFMODStudioBank* bank);
    // A new bank of the file at `path` (loaded on this thread when
    // `blocking`), adopted and entered under the path; null when the layer
    // refused the load (printed).
    RUDOFMODStudioBank* LoadBank(const std::string& path, bool blocking, const std::string& asker = std::string());
    // The layer's processor use; false on a failure (printed).
    bool GetCPUUsage(FMOD_STUDIO_CPU_USAGE& usage) const;

    // The wrapper cache (Lua): one wrapper per layer handle, for the life of
    // the system. Each Push leaves the wrapper's userdata on the stack.
    void PushWrapperCache(RUDOLuaState& state);
    bool PushCachedWrapper(RUDOLuaState& state, void* handle);
    void PushBus(RUDOLuaState& state, void* handle);
    void PushVCA(RUDOLuaState& state, void* handle);
    void PushEventDescription(RUDOLuaState& state, void* handle);
    // The seven values of a parameter description; returns 7.
    static int PushParameterDescription(RUDOLuaState& state, const FMOD_STUDIO_PARAMETER_DESCRIPTION& description);

    // Wrappers made for this system; each forgets the system when it dies first.
    void Adopt(RUDOFMODStudioSystemObject* object);
    void Forget(RUDOFMODStudioSystemObject* object);

    // --- fields ---------------------------------------------------------------------------
    JBLeanLink<RUDOFMODStudioSystem> mLink{this};
    FMOD_STUDIO_SYSTEM* mStudioSystem = nullptr;
    FMOD_SYSTEM* mCoreSystem = nullptr;
    float mUnitsToMeters = 1.0f;
    std::map<std::string, RUDOFMODStudioBank*> mBanks;
    RUDOFMODStudioListener* mListeners[8] = {};
    RUDOLuaStrongRef mWrapperCache;
    std::vector<RUDOFMODStudioSystemObject*> mObjects;

private:
    template <class W>
    void PushWrapper(RUDOLuaState& state, void* handle);
};
