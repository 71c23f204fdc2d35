/*
 * Loads grammar tables, validates them and parses streams into an owned syntax tree; rules and
 * tree stay unchanged during a traversal.
 */
#include "rudo-datautil/RUDOParser.h"

#include "rudo-lua/RUDOLogReport.h"

RUDOParser::~RUDOParser() { SetTree(nullptr); }

// Takes ownership of root in either case: mid-traversal it is deleted and the current tree kept.
void RUDOParser::SetTree(JBSyntaxNode* root) {
    if (IsTraversing()) {
        delete root;
        return;
    }
    delete mTree;
    mTree = root;
}

void RUDOParser::CheckTables() {
    const std::string problem = mTables.Validate();
    mTablesValid = problem.empty();
    if (!mTablesValid) RUDOLogReporter::LogF(nullptr, LOG_ERROR, "Grammar tables refused: %s\n", problem.c_str());
}

// True means the file loaded; tables that fail validation still return true, and Parse then yields
// no tree.
bool RUDOParser::LoadRules(const char* path) {
    if (IsTraversing() || !mTables.Load(path)) return false;
    CheckTables();
    return true;
}

void RUDOParser::LoadRules(JBStream& stream) {
    if (IsTraversing()) return;
    mTables.Load(stream);
    CheckTables();
}

void RUDOParser::Parse(JBStream& stream) {
    if (IsTraversing()) return;
    if (!mTablesValid) {
        SetTree(nullptr);
        return;
    }
    JBLalrParser engine(mTables);
    SetTree(engine.ParseStream(stream));
}
