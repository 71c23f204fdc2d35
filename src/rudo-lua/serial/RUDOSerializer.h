// RUDOSerializer: writes a graph of Lua tables and engine objects as a Lua
// script that rebuilds the graph when run (through RUDODeserializer) and
// returns its root. Script face: RUDOSerializerLua.cpp.
//
//     RUDOSerializer s;
//     uint32_t root = s.RegisterValue(state, -1, true);
//     s.SetRootID(root);
//     std::string script = s.WriteToString();
//
// Engine classes take part through RUDOLuaObject::SerializeOut: it fills the
// table on top of the stack with the object's state and stores other objects
// as ids from RegisterObject; RUDOLuaObject::SerializeIn reads them back
// (RUDODeserializer::GetObjectByID).
//
// The script (each line as the writer emits it):
//     --RUDO
//     local deserializer = ... or RUDODeserializer.new ()
//     local base64 = RUDODeserializer.base64Decode
//
//     local function init ( objects )
//        (for each table in id order: "table = objects [ 0x01 ]" and one line per pair)
//        (for each object in id order: "deserializer:initObject ( ... )")
//     end
//
//     --Declaring Objects
//     local objects = {
//        (each table "[ 0x01 ] = {},", each non-singleton object
//         "[ 0x02 ] = deserializer:registerObjectID ( deserializer:createObject ( 'Class' ), 0x02 ),")
//     }
//
//     init ( objects )
//
//     --Returning Root
//     return objects [ 0x01 ]
//
// Saves are scripts, so nothing taken from the graph is written as code:
// keys and class names are quoted like string values, numbers are written so
// that they read back equal (non-finite ones as 1/0, -1/0, 0/0), and a class
// name that is no plain name never stands as a global. Functions, threads,
// light userdata and foreign userdata are reported and left out.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/serial/RUDOSerializerBase.h"

class JBStream;

class RUDOSerializer : public RUDOSerializerBase {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSerializer)
    RUDOSerializer() { JB_RTTI_INIT(RUDOSerializerBase); }
    ~RUDOSerializer() override;

    // The serializer saves nothing of itself.
    void SerializeIn(RUDOLuaState& state, RUDODeserializer& serializer) override {}
    void SerializeOut(RUDOLuaState& state, RUDOSerializer& serializer) override {}

    void Clear() override;
    virtual const char* GetDeserializerClassName() const { return "RUDODeserializer"; }

    // --- registration ------------------------------------------------------------------
    // The object's userdata (bound first when it has none) registered; 0 for null.
    uint32_t RegisterObject(RUDOLuaObject* object, bool includeMetatable);
    // The table or engine userdata at idx with everything it reaches; 0 for
    // any other value. A value met before keeps its id.
    uint32_t RegisterValue(RUDOLuaState& state, int idx, bool includeMetatable);
    void SetRootID(uint32_t id) { mRootID = id; }
    uint32_t GetRootID() const { return mRootID; }

    // --- writing -------------------------------------------------------------------------
    // The quoted script text of a string (escaped, or the base64 form).
    std::string WriteString(const char* bytes, size_t length) const;
    // The writes fail, writing nothing, when a value of the graph could not
    // be registered or a table holds one that never was (changed after it
    // was walked); the reason is logged. WriteToString then gives "".
    bool WriteScript(JBStream& stream);
    // The script as the file's whole content, written beside it and then put
    // in place of the old file; true only when all of it is on the disk (else
    // the old file stays as it was and the path and the reason are logged).
    bool WriteToFile(const char* path);
    std::string WriteToString();
    // One line per pair of the table at idx, assigning through `name`;
    // returns the number of pairs written.
    uint32_t WriteTableInit(JBStream& stream, RUDOLuaState& state, int idx, const char* name);

    void SetBase64Enabled(bool on) { mBase64 = on; }
    bool IsBase64Enabled() const { return mBase64; }

    // The number as script text that reads back as the same number.
    static std::string NumberText(double value);
    // The "%la" text of a number, and the number parsed back from one
    // (false when the text does not parse).
    static std::string FloatToHex(double value);
    static bool HexToFloat(const char* text, double* out);
    // Letters, digits and underscores, not starting with a digit, and no
    // reserved word of the script language.
    static bool IsPlainName(const char* text, size_t length);

    // Ids of the three tables an object's "getObjectTables" gave: first,
    // member table, init table (0 for nil).
    std::map<uint32_t, std::array<uint32_t, 3>> mObjectTables;

private:
    class Text;
    class Walk;
    bool CanWrite(RUDOLuaState& state);
    void WriteChecked(JBStream& stream, RUDOLuaState& state);
    uint32_t WriteTableInit(Text& out, RUDOLuaState& state, int idx, const char* name);
    void WriteIDRef(Text& out, uint32_t id) const;

    uint32_t mRootID = 0;
    bool mBase64 = true;
    Walk* mWalk = nullptr;  // the registration walk under way
    bool mFailed = false;   // a value could not be registered: nothing is written
};
