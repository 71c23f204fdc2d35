// RUDOParser: parses text in any language whose grammar was compiled into
// grammar tables (JBCgtTables): "loadRules" loads the tables, "loadFile" and
// "loadString" parse into a syntax tree, "traverse" walks it with three
// script callbacks (entering a reduction, leaving it, a terminal).
//
// Tables that fail JBCgtTables::Validate are reported when loaded
// ("Grammar tables refused: %s\n") and every parse over them gives no tree.
// While a traversal runs, the tree and tables it walks stay as they are:
// loads are refused (the script face raises an error), since a new parse
// would free the nodes the walk stands on.
#pragma once

#include <string>

#include "rudo-datautil/JBCgtTables.h"
#include "rudo-datautil/JBLalrParser.h"
#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDOParser : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOParser)
    RUDOParser() { JB_RTTI_INIT(RUDOLuaObject); }
    ~RUDOParser() override;

    // Loads a table file over the current tables; false when it does not
    // open, or while a traversal runs (nothing is loaded then).
    bool LoadRules(const char* path);
    void LoadRules(JBStream& stream);
    // Parses a stream into the tree (none when the parse fails); nothing
    // while a traversal runs.
    void Parse(JBStream& stream);
    void SetTree(JBSyntaxNode* root);
    bool IsTraversing() const { return mTraversals > 0; }

    const JBSyntaxNode* GetTree() const { return mTree; }
    const JBCgtTables& GetTables() const { return mTables; }
    bool AreTablesValid() const { return mTablesValid; }

    // Walks the tree with the callbacks (in the script face, RUDOParserLua.cpp).
    void Traverse(const JBSyntaxNode* node, RUDOLuaState& state);

    RUDOLuaOwnedRef mStartCallback, mEndCallback, mTerminalCallback;

private:
    void CheckTables();

    JBCgtTables mTables;
    bool mTablesValid = false;
    JBSyntaxNode* mTree = nullptr;
    int mTraversals = 0;  // walks under way (a callback may start another)
};
