// RUDODeserializer: what a save written by RUDOSerializer calls while it
// runs. It creates each declared object through its class's "new",
// remembers which object stands for which id, and hands every object its
// saved member table and init table (RUDOLuaObject::SerializeIn, which turns
// ids back into objects with GetObjectByID). Script face:
// RUDODeserializerLua.cpp.
//
// Loading a save (LoadScript, the script's "deserializeFromString" and
// "deserializeFromFile"): a save is a script, and a save file can come from
// anywhere, so it is run only when
//   - it starts with the "--RUDO" header,
//   - it is text (precompiled chunks are refused),
//   - every statement has one of the shapes the serializer writes
//     (RUDOSaveReader.h), so it calls nothing but the deserializer's three
//     methods, the base64 decoder and setmetatable,
//   - the objects it declares are of classes a save may make: the engine's
//     registered factory classes and the classes scripts extended from
//     them, or only the classes the caller lists; any other name (a global
//     with a "new" of its own) is refused and its object left out,
// and it reads no other global than those class names and the engine's
// singletons by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/serial/RUDOSerializerBase.h"

class JBStream;

class RUDODeserializer : public RUDOSerializerBase {
public:
    RUDO_LUA_FACTORY_CLASS(RUDODeserializer)
    RUDODeserializer() { JB_RTTI_INIT(RUDOSerializerBase); }

    // The deserializer saves nothing of itself.
    void SerializeIn(RUDOLuaState& state, RUDODeserializer& serializer) override {}
    void SerializeOut(RUDOLuaState& state, RUDOSerializer& serializer) override {}

    // The object recorded for the id; null when the id was never recorded
    // or its object has gone since.
    RUDOLuaObject* GetObjectByID(uint32_t id) const;
    // Records id -> object (replacing an earlier entry of that id).
    void RegisterObjectID(uint32_t id, RUDOLuaObject* object);

    // "createObject": pushes the value of the "new" of the global named by
    // the string at nameIdx, called with no arguments; pushes nothing (0)
    // when there is no such function or the call fails.
    int CreateObject(RUDOLuaState& state, int nameIdx);
    // Whether the checked loader may make an object of the class named by
    // the string at nameIdx: a name in `allowed` when given, else the name
    // of an engine class (see IsEngineClass).
    static bool MayCreate(RUDOLuaState& state, int nameIdx, const std::set<std::string>* allowed);
    // The value at idx is the class table of a registered factory class or
    // of a class a script extended from one (the tables the object model
    // publishes, not a copy).
    static bool IsEngineClass(RUDOLuaState& state, int idx);

    // "initObject": the object at objectIdx (an engine userdata, or a
    // singleton's class table) gets its member table and, through
    // SerializeIn, its init table. The arguments start at objectIdx.
    void InitObject(RUDOLuaState& state, int objectIdx);

    // Runs a save under the rules above with this deserializer; pushes the
    // root (nil when the save is refused or fails) and answers whether it
    // ran. `classes`, when given, are the only classes it may make.
    bool LoadScript(RUDOLuaState& state, const char* text, size_t length, const char* chunkName,
                    const std::set<std::string>* classes = nullptr);
    bool LoadFile(RUDOLuaState& state, const char* path, const std::set<std::string>* classes = nullptr);
    // The rest of a stream, read whole, as a save.
    bool LoadStream(RUDOLuaState& state, JBStream& stream, const char* chunkName,
                    const std::set<std::string>* classes = nullptr);

    // The engine object a name stands for in a save: an engine singleton
    // reached through its global (the class table or an extended
    // singleton's userdata). Null for anything else.
    static RUDOLuaObject* FindSingletonGlobal(RUDOLuaState& state, int idx);
};
