// A label's two companions between its text and its styles.
//
// RUDOTextStyleTable maps style names to styles (the empty name is the
// default style), keeps a cached copy of each style's values so the label
// can tell when a style change needs a new layout, and owns the state
// copies markup makes (a colour tag). RUDOTextStyleMap is what reading the
// text gives: spans of bytes, each drawn with one style state.
//
//     table.BindStyle(nullptr, style);     // the default style
//     map.Build(text, table);              // markup -> spans, glyphs queued
//     if (table.RefreshStyles()) ...       // a bound style's font, size or scale changed
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "jb-core/JBLeanStack.h"
#include "rudo-text/RUDOTextStyle.h"

class RUDOFont;
class RUDONode;
class RUDOLuaObject;

struct RUDOTextStyleSpan {
    uint32_t mBase = 0;
    uint32_t mTop = 0;
    RUDOTextStyleState* mStyle = nullptr;  // a bound style or a table copy; never owned
};

class RUDOTextStyleTable {
public:
    // The owner (the label) links to and retains its styles; null: neither.
    RUDOTextStyleTable(RUDONode* ownerNode, RUDOLuaObject* ownerObject)
        : mOwnerNode(ownerNode), mOwnerObject(ownerObject) {}
    RUDOTextStyleTable(const RUDOTextStyleTable&) = delete;
    RUDOTextStyleTable& operator=(const RUDOTextStyleTable&) = delete;
    ~RUDOTextStyleTable();

    // The style under the name; else the default style (an entry with no
    // style is made under the empty name when there is none).
    RUDOTextStyle* FindStyle(const char* name);
    RUDOTextStyle* FindStyle(const char* name, size_t length);
    RUDOTextStyle* GetDefaultStyle() { return FindStyle("", 0); }
    void BindStyle(const char* name, RUDOTextStyle* style);
    void BindDefaultStyle(RUDOTextStyle* style) { BindStyle(nullptr, style); }
    // A copy owned by the table until the next DropStateCopies.
    RUDOTextStyleState* CopyState(const RUDOTextStyleState& state);
    void DropStateCopies();
    // True when a bound style's font, size or scale moved from its cached copy.
    bool RefreshStyles();
    void ClearStyles();

    size_t GetEntryCount() const { return mStyles.size(); }
    const RUDOTextStyleState* GetCachedState(const char* name) const;

private:
    struct Entry {
        RUDOTextStyle* mStyle = nullptr;
        RUDOTextStyleState mCached;
    };
    void AdoptStyle(RUDOTextStyle* style);
    void DropStyle(RUDOTextStyle* style);

    RUDONode* mOwnerNode;
    RUDOLuaObject* mOwnerObject;
    std::map<std::string, Entry> mStyles;
    JBLeanStack<RUDOTextStyleState*, 8> mStateCopies;
};

// Has the font render its queued glyphs now, or, while the render thread
// draws on its own (between hand-overs), queues the font for the next
// hand-over's pass, so that glyph images are never written while the
// render thread uploads them. True when the glyphs were rendered now.
bool RUDOTextRenderPendingGlyphs(RUDOFont* font);

class RUDOTextStyleMap : public JBLeanStack<RUDOTextStyleSpan, 64> {
public:
    // Empties the map and reads the text's markup into spans.
    void Build(const char* text, RUDOTextStyleTable& table);
    // The new span; a shared dummy when the stack cannot grow.
    RUDOTextStyleSpan& AppendSpan(uint32_t base, uint32_t top, RUDOTextStyleState* style);
    // Queues every character of every span with a font and has those fonts
    // render what is pending.
    void AffirmGlyphs(const char* text);

    // Some font of the last build or glyph pass left its glyphs for the
    // next hand-over (a layout then must run again once they are placed).
    bool mGlyphsDeferred = false;
    // The first markup of the last build that could not be read as meant:
    // a style the table does not have, or a colour tag that is no colour
    // (the tag's text, such as "<zz>" or "<c:zz>"; empty when none).
    std::string mUnknownStyle;
    std::string mBadColor;
};
