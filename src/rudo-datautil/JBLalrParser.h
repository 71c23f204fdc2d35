// The table-driven parsing engine of the grammar parser: JBLexStream (a
// stream wrapper that counts lines), the syntax tree nodes, and
// JBLalrParser, which lexes with the tables' DFA (longest match) and parses
// with their LALR(1) states, skipping whitespace and comments by symbol kind.
//
// Trees can be as deep as the input is long, so they are destroyed without
// recursion.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jb-stream/JBStream.h"
#include "rudo-datautil/JBCgtTables.h"

class JBLexStream : public virtual JBStream {
public:
    explicit JBLexStream(JBStream* stream) : mStream(stream) {}
    uint32_t GetLine() const { return mLine; }

    uint32_t GetCaps() override { return mStream ? JB_STREAM_CAN_READ | JB_STREAM_CAN_SEEK : 0; }
    uint64_t GetCursor() override { return mStream ? mStream->GetCursor() : 0; }
    uint64_t GetLength() override { return mStream ? mStream->GetLength() : 0; }
    JBStreamResult ReadBytes(void* buffer, uint64_t size) override;
    uint32_t SetCursor(uint64_t position) override;

private:
    JBStream* mStream;
    uint32_t mLine = 1;
};

struct JBSyntaxNode {
    uint16_t id = 0;
    uint32_t line = 0;
    std::string name;
    std::string text;
    std::vector<JBSyntaxNode*> children;  // owned

    JBSyntaxNode() = default;
    JBSyntaxNode(const JBSyntaxNode&) = delete;
    JBSyntaxNode& operator=(const JBSyntaxNode&) = delete;
    ~JBSyntaxNode();

    size_t CountChildren() const { return children.size(); }
    JBSyntaxNode* GetChild(size_t i) const { return i < children.size() ? children[i] : nullptr; }
    const std::string& GetText() const { return text; }
    bool HasChildren() const { return !children.empty(); }
};

struct JBLalrToken {
    uint16_t symbol = 0;
    std::string symbolName;
    uint16_t kind = 0;
    std::string text;
    uint32_t line = 0;
    uint16_t state = 0;
    JBSyntaxNode* node = nullptr;
};

class JBLalrParser {
public:
    enum StepResult { NO_ACTION = 0, SHIFTED = 1, REDUCED = 2, GOTO_TAKEN = 3, ACCEPTED = 4 };

    // The tables must have passed JBCgtTables::Validate.
    explicit JBLalrParser(const JBCgtTables& tables) : mTables(tables) {}
    ~JBLalrParser() { ClearStack(); }
    JBLalrParser(const JBLalrParser&) = delete;
    JBLalrParser& operator=(const JBLalrParser&) = delete;

    // The root of the tree, or null when the parse fails; the caller owns it.
    JBSyntaxNode* ParseStream(JBStream& stream);
    JBSyntaxNode* Parse(JBLexStream& stream);
    void NextToken(JBLalrToken& token, JBLexStream& stream);
    StepResult Step(JBLalrToken& token);

private:
    void ClearStack();

    const JBCgtTables& mTables;
    uint16_t mState = 0;
    std::vector<JBLalrToken> mStack;
    uint64_t mReductionsSinceShift = 0;
};
