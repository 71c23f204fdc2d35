/*
 * Turns a stream into a syntax tree using the tables of a grammar. Parse pulls tokens with
 * NextToken, which runs the DFA over a line-counting stream, drops whitespace and comments, and
 * hands the other tokens to Step, which applies one LALR action. The stack entries own the nodes
 * built so far; a reduction moves them under a new parent, and acceptance hands the top one to the
 * caller. Table indexes are followed here without range checks, so the tables must have been
 * validated first, and they must outlive the parser, which holds them by reference.
 */
#include "rudo-datautil/JBLalrParser.h"

#include <cstring>

// Cuts the request to what is left before the end, so a read at the end succeeds with size 0 and
// callers must test the size, not the code. Bytes are fetched one at a time to count the line
// feeds among them.
JBStreamResult JBLexStream::ReadBytes(void* buffer, uint64_t size) {
    if (!mStream) return {JB_STREAM_ERROR, 0};
    const uint64_t cursor = mStream->GetCursor(), length = mStream->GetLength();
    if (size > length - cursor || cursor > length) size = cursor > length ? 0 : length - cursor;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    for (uint64_t i = 0; i < size; ++i) {
        unsigned char b = 0;
        mStream->ReadBytes(&b, 1);
        if (b == 10) ++mLine;
        out[i] = b;
    }
    return {JB_STREAM_OK, size};
}

// Walks to the position byte by byte instead of jumping, so that the line number follows: line
// feeds passed going forward add to it, those passed going back are taken off. The cost grows with
// the distance moved.
uint32_t JBLexStream::SetCursor(uint64_t position) {
    if (!mStream || position > mStream->GetLength()) return JB_STREAM_ERROR;
    const uint64_t start = mStream->GetCursor();
    const uint32_t line = mLine;
    uint64_t cursor = start;
    while (cursor < position) {
        unsigned char b = 0;
        if (mStream->ReadBytes(&b, 1).size != 1) break;
        if (b == 10) ++mLine;
        ++cursor;
    }
    while (cursor > position) {
        unsigned char b = 0;
        if (mStream->SetCursor(cursor - 1) != 0 || mStream->ReadBytes(&b, 1).size != 1) break;
        if (b == 10) --mLine;
        // Reading the byte moved the cursor forward again, so it is set back a second time.
        if (mStream->SetCursor(cursor - 1) != 0) break;
        --cursor;
    }
    if (mStream->GetCursor() == position) return JB_STREAM_OK;
    // The walk stopped short, so cursor and line are put back together; restoring just one would
    // make them disagree.
    mStream->SetCursor(start);
    mLine = line;
    return JB_STREAM_ERROR;
}

JBSyntaxNode::~JBSyntaxNode() {
    // Takes the subtree apart level by level: no recursion however deep.
    std::vector<JBSyntaxNode*> pending;
    pending.swap(children);
    while (!pending.empty()) {
        JBSyntaxNode* n = pending.back();
        pending.pop_back();
        if (!n) continue;
        pending.insert(pending.end(), n->children.begin(), n->children.end());
        // The children now belong to the pending list. Without this, deleting n would run its
        // destructor over them and they would be freed twice.
        n->children.clear();
        delete n;
    }
}

// Deletes the nodes still owned by entries, so a node that is to survive must be taken out of its
// entry first.
void JBLalrParser::ClearStack() {
    for (JBLalrToken& t : mStack) delete t.node;
    mStack.clear();
}

// Finds the longest match by reading on past an accepting state and remembering the last one seen.
// If the tables accept "1" and "1.5" but not "1.", the input "1.x" is read through the x and still
// yields "1" with length 1.
void JBLalrParser::NextToken(JBLalrToken& token, JBLexStream& stream) {
    token.node = nullptr;
    if (stream.IsAtEnd()) {
        token.symbol = 0;
        token.kind = JBCgtTables::END_OF_INPUT;
        token.text = "EOF";
        return;
    }
    uint16_t state = mTables.initialDfaState;
    const uint64_t start = stream.GetCursor();
    bool accepted = false;
    uint16_t acceptedSymbol = 0;
    uint64_t acceptedLength = 0;
    for (;;) {
        const JBDfaState& d = mTables.dfaStates[state];
        if (d.accepting) {
            accepted = true;
            acceptedSymbol = d.acceptedSymbol;
            acceptedLength = stream.GetCursor() - start;
        }
        unsigned char b = 0;
        // At the end there is nothing more to match: a set holding the zero
        // byte would otherwise be followed for ever.
        if (stream.ReadBytes(&b, 1).size != 1) break;
        const JBDfaStateEdge* next = nullptr;
        for (const JBDfaStateEdge& e : d.edges) {
            const std::string& set = mTables.charSets[e.charSet].characters;
            if (std::memchr(set.data(), b, set.size())) {
                next = &e;
                break;
            }
        }
        if (!next) break;
        state = next->target;
    }
    // Without a match the token is a single byte of kind ERROR. Parse fails on it, except inside a
    // comment, where it is passed over like other tokens.
    uint64_t length = 1;
    if (accepted) {
        const JBCgtSymbol& s = mTables.symbols[acceptedSymbol];
        token.symbol = s.index;
        token.symbolName = s.name;
        token.kind = s.kind;
        length = acceptedLength;
    } else {
        token.kind = JBCgtTables::ERROR;
    }
    // The DFA may have read beyond the token. Going back also takes back the lines counted, so the
    // line recorded is that of the token's first byte, and the read below leaves the cursor just
    // after the token.
    stream.SetCursor(start);
    token.line = stream.GetLine();
    token.text.clear();
    char fixed[1024];
    std::vector<char> large;
    char* buffer = fixed;
    if (length > 1022) {
        large.resize(length);
        buffer = large.data();
    }
    const uint64_t got = stream.ReadBytes(buffer, length).size;
    // The text ends at the first zero byte in the token, although the cursor has passed all of it.
    token.text.assign(buffer, strnlen(buffer, got));
}

// Applies the first action listed for the token's symbol in the current state. SHIFTED and
// GOTO_TAKEN use the token up, while REDUCED leaves it as the lookahead for the next step.
JBLalrParser::StepResult JBLalrParser::Step(JBLalrToken& token) {
    const JBLalrState& current = mTables.lalrStates[mState];
    const JBLalrAction* action = nullptr;
    for (const JBLalrAction& a : current.actions) {
        if (a.symbol == token.symbol) {
            action = &a;
            break;
        }
    }
    if (!action) return NO_ACTION;
    switch (action->action) {
        case JBCgtTables::SHIFT: {
            JBLalrToken entry = token;
            entry.node = nullptr;
            if (token.kind == JBCgtTables::TERMINAL) {
                entry.node = new JBSyntaxNode;
                entry.node->id = token.symbol;
                entry.node->line = token.line;
                entry.node->name = token.symbolName;
                entry.node->text = token.text;
            }
            // An entry keeps the state from before it was pushed, so that a reduction popping it
            // can return there.
            entry.state = mState;
            mStack.push_back(std::move(entry));
            mState = action->target;
            mReductionsSinceShift = 0;
            return SHIFTED;
        }
        case JBCgtTables::REDUCE: {
            const JBCgtRule& rule = mTables.rules[action->target];
            const JBCgtSymbol& head = mTables.symbols[rule.head];
            // The bottom entry pushed by Parse must never be popped, so a stack of 3 allows a body
            // of 2 at most. With that stack, the limit on reductions is 3 + 4096 = 4099 since the
            // last shift.
            const size_t n = rule.body.size();
            // Tables that reduce more than the stack holds, or reduce without
            // end on one lookahead, are not a grammar's.
            if (mStack.size() <= n || ++mReductionsSinceShift > mStack.size() + 4096) return NO_ACTION;
            JBLalrToken entry;
            entry.symbol = head.index;
            entry.symbolName = head.name;
            entry.kind = head.kind;
            JBSyntaxNode* node = new JBSyntaxNode;
            // Here the id is a rule number, whereas a terminal's leaf carries its symbol number.
            node->id = action->target;
            node->name = head.name;
            uint16_t gotoState = mState;
            if (n > 0) {
                node->children.assign(n, nullptr);
                // The top of the stack is the last body symbol, so children are filled from the
                // right. For a body of 3 the order is 2, 1, 0, and gotoState ends as the state
                // from before the first symbol.
                for (size_t k = n; k-- > 0;) {
                    JBLalrToken& popped = mStack.back();
                    node->children[k] = popped.node;
                    gotoState = popped.state;
                    if (k == 0) node->line = popped.node ? popped.node->line : popped.line;
                    mStack.pop_back();
                }
                // Entries without a node (the end of input) leave no child.
                std::vector<JBSyntaxNode*>& c = node->children;
                for (size_t k = 0; k < c.size();) {
                    if (c[k]) ++k;
                    else c.erase(c.begin() + static_cast<std::ptrdiff_t>(k));
                }
            } else {
                // An empty rule gets one leaf with id 0 that copies the lookahead's name, text and
                // line. The lookahead itself is not used up.
                JBSyntaxNode* child = new JBSyntaxNode;
                child->id = 0;
                child->line = token.line;
                child->name = token.symbolName;
                child->text = token.text;
                node->children.push_back(child);
                node->line = child->line;
            }
            entry.line = node->line;
            entry.node = node;
            mState = gotoState;
            const JBLalrAction* go = nullptr;
            for (const JBLalrAction& a : mTables.lalrStates[mState].actions) {
                if (a.symbol == entry.symbol) {
                    go = &a;
                    break;
                }
            }
            if (!go || go->action != JBCgtTables::GOTO) {
                // The node already owns the popped children, so this frees them too; nothing on
                // the stack refers to them any more.
                delete node;
                return NO_ACTION;
            }
            entry.state = mState;
            mStack.push_back(std::move(entry));
            mState = go->target;
            return REDUCED;
        }
        // Moves on a token taken straight from the input, pushing an entry without a node.
        case JBCgtTables::GOTO: {
            JBLalrToken entry = token;
            entry.node = nullptr;
            entry.state = mState;
            mStack.push_back(std::move(entry));
            mState = action->target;
            return GOTO_TAKEN;
        }
        case JBCgtTables::ACCEPT: return ACCEPTED;
        default: return NO_ACTION;
    }
}

JBSyntaxNode* JBLalrParser::ParseStream(JBStream& stream) {
    JBLexStream lex(&stream);
    return Parse(lex);
}

// Starts afresh on each call, so one parser can be used for several streams in turn. Lexing begins
// at the stream's present cursor.
JBSyntaxNode* JBLalrParser::Parse(JBLexStream& stream) {
    ClearStack();
    mReductionsSinceShift = 0;
    const JBCgtSymbol& start = mTables.symbols[mTables.startSymbol];
    JBLalrToken bottom;
    bottom.symbol = start.index;
    bottom.symbolName = start.name;
    bottom.kind = start.kind;
    bottom.state = mTables.initialLalrState;
    // This entry has no node and stays below the reductions.
    mStack.push_back(bottom);
    mState = mTables.initialLalrState;
    uint32_t commentDepth = 0;

    JBLalrToken token;
    NextToken(token, stream);
    for (;;) {
        // Inside a comment tokens never reach Step, and input that ends there makes the parse
        // fail.
        if (commentDepth > 0) {
            if (token.kind == JBCgtTables::COMMENT_START) ++commentDepth;
            else if (token.kind == JBCgtTables::COMMENT_END) commentDepth = 0;
            else if (token.kind == JBCgtTables::END_OF_INPUT) break;
            NextToken(token, stream);
            continue;
        }
        switch (token.kind) {
            case JBCgtTables::WHITESPACE: NextToken(token, stream); continue;
            case JBCgtTables::COMMENT_START:
                commentDepth = 1;
                NextToken(token, stream);
                continue;
            case JBCgtTables::COMMENT_LINE:
                // Reads past the line feed itself, so the next token starts on the following line.
                while (!stream.IsAtEnd()) {
                    unsigned char b = 0;
                    if (stream.ReadBytes(&b, 1).size != 1 || b == 10) break;
                }
                NextToken(token, stream);
                continue;
            case JBCgtTables::NON_TERMINAL:
            case JBCgtTables::TERMINAL:
            case JBCgtTables::END_OF_INPUT: {
                const StepResult r = Step(token);
                // This leaves only the switch; the break after it then ends the loop, and the
                // parse returns null.
                if (r == NO_ACTION) break;
                if (r == SHIFTED || r == GOTO_TAKEN) {
                    NextToken(token, stream);
                    continue;
                }
                if (r == REDUCED) continue;
                JBSyntaxNode* root = mStack.back().node;
                // Takes the root away from its entry, since ClearStack would otherwise delete the
                // tree being returned.
                mStack.back().node = nullptr;
                ClearStack();
                return root;
            }
            default: break;
        }
        break;  // an error token, a stray comment end or an unknown kind
    }
    // A failed parse frees the partial trees still on the stack.
    ClearStack();
    return nullptr;
}
