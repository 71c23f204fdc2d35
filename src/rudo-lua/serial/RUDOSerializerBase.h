// The id bookkeeping the serializer and the deserializer share.
//
// Ids come from one sequence for tables and objects alike: a value met for
// the first time gets (values already known) + 1, so they run 1, 2, 3 ... in
// the order values are first met; 0 stands for "no value". Both maps are
// ordered by id, which is the order a save is written in.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-lua/object/RUDOLuaObject.h"

class RUDOSerializerBase : public virtual RUDOLuaObject {
public:
    struct ObjectEntry {
        RUDOLuaStrongRef userdata;  // the serializer's hold; empty in the deserializer
        RUDOLuaObject* object = nullptr;
        std::string className;
        // The deserializer's check that the object still lives: its
        // userdata, not kept alive, still standing for it.
        RUDOLuaWeakRef alive;
    };
    struct TableEntry {
        RUDOLuaStrongRef table;
    };

    RUDOSerializerBase() { JB_RTTI_INIT(RUDOLuaObject); }
    ~RUDOSerializerBase() override;

    // --- virtual operations, in slot order ---------------------------------------
    virtual const char* GetFileHeader() const { return "--RUDO"; }
    // Forgets every id: the next value met gets 1 again.
    virtual void Clear();

    const std::map<uint32_t, ObjectEntry>& GetObjects() const { return mObjects; }
    const std::map<uint32_t, TableEntry>& GetTables() const { return mTables; }

protected:
    // The id of a value's identity; a new one (and *isNew) when first met.
    uint32_t AffirmID(const void* identity, bool* isNew);

    std::unordered_map<const void*, uint32_t> mIDs;
    std::map<uint32_t, ObjectEntry> mObjects;
    std::map<uint32_t, TableEntry> mTables;
};
