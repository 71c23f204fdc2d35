// RUDOSpineAnimationMixTable: for ordered pairs of animation names, how long
// the earlier animation fades out when the later follows it on a track. The
// key of (from, to) is from + "->" + to, so names containing the joining
// characters can share an entry.
#pragma once

#include <map>
#include <string>

#include "rudo-lua/object/RUDOLuaClassTemplates.h"

struct RUDOSpineAnimationMixEntry {
    std::string mFrom;
    std::string mTo;
    float mMixDuration = 0;
    float mSecondValue = 0;  // kept and answered; mixing does not use it
};

class RUDOSpineAnimationMixTable : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSpineAnimationMixTable)
    RUDOSpineAnimationMixTable() { JB_RTTI_INIT(RUDOLuaObject); }

    RUDOSpineAnimationMixEntry& AffirmMix(const std::string& from, const std::string& to) {
        RUDOSpineAnimationMixEntry& entry = mEntries[from + "->" + to];
        return entry;
    }
    // The mix from one animation to another, made or replaced.
    void SetMix(const char* from, const char* to, float mixDuration, float secondValue) {
        RUDOSpineAnimationMixEntry& entry = AffirmMix(from, to);
        entry.mFrom = from;
        entry.mTo = to;
        entry.mMixDuration = mixDuration;
        entry.mSecondValue = secondValue;
    }
    const RUDOSpineAnimationMixEntry* GetMix(const std::string& from, const std::string& to) const {
        auto it = mEntries.find(from + "->" + to);
        return it == mEntries.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, RUDOSpineAnimationMixEntry> mEntries;
};
