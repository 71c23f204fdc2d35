// Reads a save written by RUDOSerializer without compiling it: the text is
// split into tokens, every statement must have one of the shapes the writer
// emits, and each is carried out as the script would carry it out (tables
// made and filled, objects made through their class's "new" and handed to
// the deserializer). Nothing else can happen, whatever the file holds: no
// global is read but the classes named in "createObject" and the singletons
// named in "initObject", and no function is called but the "new" of engine
// classes (or of the classes the caller lists), the deserializer's own
// operations and the objects' SerializeIn. A selected table ("table = ...")
// must be one the save declares as a table: objects are filled only
// through their SerializeIn and member table.
//
// The accepted script, token by token (spaces, tabs and line ends between
// tokens are free, "--" comments run to the line end):
//   header     "--RUDO" as the first line
//   prologue   local deserializer = ... or RUDODeserializer . new ( )
//              local base64 = RUDODeserializer . base64Decode
//   init       local function init ( objects ) <statement>* end
//     statement  local table
//                table = <ref>
//                table . <name> = <value>   |   table [ <value> ] = <value>
//                setmetatable ( table , <ref> )
//                deserializer : initObject ( <ref> | <name> | nil , <string> , <ref|nil> , <ref|nil> , <ref|nil> )
//   objects    local objects = { <entry>* }
//     entry      [ <int> ] = { } ,
//                [ <int> ] = deserializer : registerObjectID ( deserializer : createObject ( <string> ) , <int> ) ,
//   call       init ( objects )
//   result     return <ref> | return nil
//   value      true | false | <number> | <string> | <ref>
//   number     [-] <numeral> [ / <numeral> ]    (1/0, -1/0 and 0/0 for the non-finite ones)
//   string     '<text>' with \\ \' \" \ddd escapes | base64 ( '<text>' )
//   ref        objects [ <int> ]   ("table =" and "setmetatable" name a declared table,
//                                   "initObject" a declared object; each id is declared once)
//
// Unlike the script language's compiler it has no limit on the number of
// distinct keys and values, so saves of any size load.
#pragma once

#include <cstddef>
#include <set>
#include <string>

class RUDOLuaState;
class RUDODeserializer;

class RUDOSaveReader {
public:
    // `classes`, when given, are the only classes the save may make.
    RUDOSaveReader(RUDOLuaState& state, RUDODeserializer& deserializer, const std::set<std::string>* classes = nullptr)
        : mState(state), mDeserializer(deserializer), mClasses(classes) {}

    // Checks and carries out the save; pushes its root (nil when there is
    // none). False, with nothing pushed and the reason in Error(), when the
    // text is refused or a step fails.
    bool Run(const char* text, size_t length);
    const std::string& Error() const { return mError; }

private:
    RUDOLuaState& mState;
    RUDODeserializer& mDeserializer;
    const std::set<std::string>* mClasses;
    std::string mError;
};
