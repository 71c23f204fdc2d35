#include "rudo-datautil/RUDOParser.h"

#include "rudo-lua/RUDOLogReport.h"

RUDOParser::~RUDOParser() { SetTree(nullptr); }

void RUDOParser::SetTree(JBSyntaxNode* root) {
    delete mTree;
    mTree = root;
}

void RUDOParser::CheckTables() {
    const std::string problem = mTables.Validate();
    mTablesValid = problem.empty();
    if (!mTablesValid) RUDOLogReporter::LogF(nullptr, LOG_ERROR, "Grammar tables refused: %s\n", problem.c_str());
}

bool RUDOParser::LoadRules(const char* path) {
    if (!mTables.Load(path)) return false;
    CheckTables();
    return true;
}

void RUDOParser::LoadRules(JBStream& stream) {
    mTables.Load(stream);
    CheckTables();
}

void RUDOParser::Parse(JBStream& stream) {
    if (!mTablesValid) {
        SetTree(nullptr);
        return;
    }
    JBLalrParser engine(mTables);
    SetTree(engine.ParseStream(stream));
}
