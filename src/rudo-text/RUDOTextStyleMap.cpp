// The style table (names, bindings, cached states, state copies) and the
// style map (spans and their glyphs).
#include "rudo-text/RUDOTextStyleMap.h"

#include <cstring>

#include "jb-util/JBUtf8.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-lua/object/RUDOLuaObject.h"
#include "rudo-text/RUDOFont.h"
#include "rudo-text/RUDOTextMarkupParser.h"

// ---------------------------------------------------------------------------
// Style table

RUDOTextStyleTable::~RUDOTextStyleTable() {
    DropStateCopies();
    ClearStyles();
}

RUDOTextStyle* RUDOTextStyleTable::FindStyle(const char* name) {
    return name ? FindStyle(name, std::strlen(name)) : FindStyle("", 0);
}

// The name need not end in a zero byte: length bytes are copied into the lookup key, so a slice of
// a longer text will do.
RUDOTextStyle* RUDOTextStyleTable::FindStyle(const char* name, size_t length) {
    if (length > 0) {
        auto it = mStyles.find(std::string(name, length));
        if (it != mStyles.end()) return it->second.mStyle;
    }
    // Indexing inserts an entry with a null style when no default is bound, so the result can be
    // null and the entry count can grow on a lookup.
    return mStyles[std::string()].mStyle;
}

// Unlike FindStyle, an unknown name gives null here, with no fallback to the default and no entry
// made.
const RUDOTextStyleState* RUDOTextStyleTable::GetCachedState(const char* name) const {
    auto it = mStyles.find(name ? name : "");
    return it == mStyles.end() ? nullptr : &it->second.mCached;
}

void RUDOTextStyleTable::BindStyle(const char* name, RUDOTextStyle* style) {
    const std::string key = name ? name : "";
    auto it = mStyles.find(key);
    RUDOTextStyle* old = it != mStyles.end() ? it->second.mStyle : nullptr;
    // Binding the same style again leaves the cached copy alone, so a change not yet reported
    // still shows in RefreshStyles.
    if (it != mStyles.end() && old == style) return;
    AdoptStyle(style);
    // The entry still points at the old style here, and DropStyle counts on that: a style bound
    // under one name counts 1 and loses its link, one bound under two names counts 2 and keeps it.
    DropStyle(old);
    if (style) {
        Entry& entry = mStyles[key];
        entry.mStyle = style;
        // Later refreshes compare against the values at binding time, so the binding itself is not
        // what RefreshStyles reports.
        entry.mCached.CopyValues(*style);
    } else if (it != mStyles.end()) {
        mStyles.erase(it);
    }
}

void RUDOTextStyleTable::AdoptStyle(RUDOTextStyle* style) {
    if (!style) return;
    // Each binding takes its own reference, and its own Lua reference when there is an owner
    // object; DropStyle gives back one of each.
    style->Retain();
    if (mOwnerNode) mOwnerNode->SetNodeLink(style);
    if (mOwnerObject) mOwnerObject->LuaRetain(style);
}

void RUDOTextStyleTable::DropStyle(RUDOTextStyle* style) {
    if (!style) return;
    // The owner has one link per style: it goes with the style's last entry.
    size_t bindings = 0;
    for (const auto& entry : mStyles) bindings += entry.second.mStyle == style ? 1 : 0;
    if (mOwnerNode && bindings <= 1) mOwnerNode->ClearNodeLink(style);
    if (mOwnerObject) mOwnerObject->LuaRelease(style);
    // This may free the style, so it comes after the calls that still use the pointer.
    style->Release();
}

RUDOTextStyleState* RUDOTextStyleTable::CopyState(const RUDOTextStyleState& state) {
    RUDOTextStyleState* copy = new RUDOTextStyleState();
    copy->CopyFrom(state);
    // The stack holds pointers, so a copy keeps its address for the spans that refer to it while
    // more copies are pushed.
    mStateCopies.Push(copy);
    return copy;
}

// Spans may still point at these copies, so a map built with them must be rebuilt before its
// styles are read again.
void RUDOTextStyleTable::DropStateCopies() {
    for (uint64_t i = 0; i < mStateCopies.Count(); ++i) delete mStateCopies[i];
    mStateCopies.Reset();
}

bool RUDOTextStyleTable::RefreshStyles() {
    bool changed = false;
    for (auto& entry : mStyles) {
        RUDOTextStyle* style = entry.second.mStyle;
        if (!style || !entry.second.mCached.LayoutDiffers(*style)) continue;
        // The loop goes on after the first difference so that every changed entry is brought up to
        // date; a change is then reported once.
        entry.second.mCached.CopyValues(*style);
        changed = true;
    }
    return changed;
}

void RUDOTextStyleTable::ClearStyles() {
    DropStateCopies();
    for (auto& entry : mStyles) {
        DropStyle(entry.second.mStyle);
        // Clearing the pointer lowers the count for the next DropStyle: a style under two names
        // counts 2, then 1, and the link goes on the second.
        entry.second.mStyle = nullptr;
    }
    mStyles.clear();
}

// ---------------------------------------------------------------------------
// Style map

bool RUDOTextRenderPendingGlyphs(RUDOFont* font) {
    if (!font) return true;
    RUDORenderMgr* render = RUDORenderMgr::Get();
    if (render && render->UsesCapturedState()) {
        // A font with nothing queued counts as done, otherwise its label would be marked as
        // deferred without cause.
        if (!font->HasPendingGlyphs()) return true;
        render->PushPendingFont(font);
        return false;
    }
    font->ProcessPendingGlyphs();
    return true;
}

void RUDOTextStyleMap::Build(const char* text, RUDOTextStyleTable& table) {
    Reset();
    mGlyphsDeferred = false;
    mUnknownStyle.clear();
    mBadColor.clear();
    RUDOTextMarkupParser parser;
    parser.Begin(*this, table, text ? text : "");
}

RUDOTextStyleSpan& RUDOTextStyleMap::AppendSpan(uint32_t base, uint32_t top, RUDOTextStyleState* style) {
    RUDOTextStyleSpan& span = Push();
    span.mBase = base;
    span.mTop = top;
    span.mStyle = style;
    return span;
}

// The text must be the one given to Build, since spans hold byte offsets into it. All spans are
// queued before any font renders, so a font shared by several spans takes their glyphs in one
// pass. The deferred flag is raised here but cleared in Build.
void RUDOTextStyleMap::AffirmGlyphs(const char* text) {
    if (!text) return;
    for (uint64_t i = 0; i < Count(); ++i) {
        const RUDOTextStyleSpan& span = (*this)[i];
        if (!span.mStyle || !span.mStyle->mFont) continue;
        int32_t index = static_cast<int32_t>(span.mBase);
        while (index < static_cast<int32_t>(span.mTop)) {
            // NextChar moves index past the whole character, so a two-byte one advances it by 2.
            const uint32_t code = JBUtf8::NextChar(text, index);
            if (code == 0) break;
            span.mStyle->AffirmGlyph(code);
        }
    }
    for (uint64_t i = 0; i < Count(); ++i) {
        const RUDOTextStyleSpan& span = (*this)[i];
        if (span.mStyle && span.mStyle->mFont && !RUDOTextRenderPendingGlyphs(span.mStyle->mFont))
            mGlyphsDeferred = true;
    }
}
