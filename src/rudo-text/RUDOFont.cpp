// Fonts: glyph sets and lookups, the pending pass that rasterises queued
// glyphs, incremental and full kerning, page images and serialization.
//
// Sections: sets and lookups; the pending pass; kerning; images and
// serialization.
#include "rudo-text/RUDOFont.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "jb-core/JBStrongPtr.h"
#include "jb-util/JBUtf8.h"
#include "jb-vfs/JBFileSys.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-gfx/shaders/RUDOShaderProgram.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-text/RUDODynamicGlyphCache.h"
#include "rudo-text/RUDOFontSerial.h"
#include "rudo-text/RUDOFreeTypeFontReader.h"

// Glyph requests become records on a size's pending list, and a pass later turns them into
// measured, kerned and drawn glyphs. AffirmGlyph and PreloadGlyphs queue; ProcessPendingGlyphs
// opens the font file once, takes each set's list, moves its records to the placed list and has
// RenderGlyph draw them through the reader into the cache's image. The map of sets and their lists
// are the shared state, guarded by mLock in the queueing, pass and rebuild code. A reader must be
// set for a pass to do anything, and a dynamic cache for a glyph to be queued or drawn.
RUDOFont::RUDOFont() { JB_RTTI_INIT(RUDOInstanceEventSource); }

// The held reader, cache and shader are let go by their members.
RUDOFont::~RUDOFont() = default;

void RUDOFont::Init(const char* path) {
    if (!path) path = "";
    // The absolute form is stored because the file is opened again by later passes and rebuilds,
    // not here. A missing file only logs a warning, and the name is kept all the same.
    mFilename = JBFileSys::GetAbsoluteFilePath(path);
    if (!JBFileSys::CheckFileExists(path))
        RUDOLogReporter::LogF(nullptr, LOG_WARNING, "WARNING: font file %s does not exist\n", path);
}

void RUDOFont::Load(const char* path) {
    Init(path);
    // A reader or cache set earlier is kept, so Load can follow a custom set-up without undoing
    // it.
    if (!mReader) {
        JBStrongPtr<RUDOFreeTypeFontReader> reader(new RUDOFreeTypeFontReader());
        SetReader(reader.Get());
    }
    if (!mCache) {
        JBStrongPtr<RUDODynamicGlyphCache> cache(new RUDODynamicGlyphCache());
        SetCache(cache.Get());
    }
}

void RUDOFont::SetShader(RUDOShader* shader) { mShader.Set(this, shader); }

// ---------------------------------------------------------------------------
// Sets and lookups

RUDOGlyphSet* RUDOFont::GetGlyphSet(float size) {
    // A positive size is first looked up exactly; if that fails it goes on to the nearest-size
    // search below.
    if (size > 0) {
        auto exact = mGlyphSets.find(size);
        if (exact != mGlyphSets.end()) return &exact->second;
    }
    // Non-zero sizes without an exact match, negative ones included, get the set nearest in size,
    // so the caller must be ready for glyphs of another size than it asked for.
    if (size != 0) {
        if (mGlyphSets.empty()) return nullptr;
        RUDOGlyphSet* best = nullptr;
        float bestDistance = 0;
        for (auto& entry : mGlyphSets) {
            const float distance = std::fabs(size - entry.first);
            // The strict comparison keeps the first of two equally near sets, and the map runs in
            // ascending order: with sets 12 and 16, a request for 14 has distance 2 to both and
            // gets 12.
            if (!best || distance < bestDistance) {
                best = &entry.second;
                bestDistance = distance;
            }
        }
        return best;
    }
    // Size 0 stands for the default size. The subscript adds an empty set when there is none yet,
    // so this path can change the map.
    if (mDefaultSize <= 0) return nullptr;
    return &mGlyphSets[mDefaultSize];
}

// Finds or creates the set of exactly this size; the first size affirmed becomes the default if
// none was chosen. The reference outlives the lock because std::map does not move its entries when
// others are added, and callers rely on that.
RUDOGlyphSet& RUDOFont::AffirmGlyphSet(float size) {
    RUDOScopedMutexLock lock(mLock);
    RUDOGlyphSet& set = mGlyphSets[size];
    set.mSize = size;
    if (mDefaultSize <= 0) mDefaultSize = size;
    return set;
}

// Queueing makes sense only with a dynamic cache: RenderGlyph refuses to draw into any other kind.
bool RUDOFont::CanQueue() { return mCache && mCache->IsDynamic(); }

void RUDOFont::AffirmGlyph(float size, uint32_t code) {
    // Zero and negative sizes fall back to the default; if that is still 0 there is no set to
    // queue in and the request is dropped.
    if (size <= 0) size = mDefaultSize;
    if (size == 0 || !CanQueue()) return;
    RUDOGlyphSet& set = AffirmGlyphSet(size);
    // AffirmGlyphSet has released its own lock by now, so the pending list needs the lock taken
    // again before it is changed.
    RUDOScopedMutexLock lock(mLock);
    set.AffirmGlyph(code);
}

void RUDOFont::PreloadGlyphs(const char* characters, float points, float dpi, bool now) {
    // A point is 1/72 inch, so 12 points at 96 dpi give 96 * 12 / 72 = 16 pixels.
    const float size = dpi * points / 72.0f;
    if (mDefaultSize == 0) mDefaultSize = size;
    if (!characters) characters = "";
    int32_t position = 0;
    for (;;) {
        // NextChar moves position on past the character it returns; a code of 0 ends the text.
        const uint32_t code = JBUtf8::NextChar(characters, position);
        if (code == 0) break;
        const float s = size > 0 ? size : mDefaultSize;
        if (s == 0 || !CanQueue()) continue;
        RUDOGlyphSet& set = AffirmGlyphSet(s);
        RUDOScopedMutexLock lock(mLock);
        set.AffirmGlyph(code);
    }
    // The pass covers the pending lists of all sets, not only the characters of this call.
    if (now) ProcessPendingGlyphs();
}

bool RUDOFont::HasPendingGlyphs() {
    RUDOScopedMutexLock lock(mLock);
    for (auto& entry : mGlyphSets)
        if (entry.second.mPendingGlyphs) return true;
    return false;
}

// ---------------------------------------------------------------------------
// The pending pass

void RUDOFont::ProcessPendingGlyphs() {
    // Without a reader the queued records stay where they are until a pass runs with one.
    RUDOFontReader* reader = mReader.Get();
    if (!reader) return;
    RUDOScopedMutexLock lock(mLock);
    bool opened = false;
    for (auto& entry : mGlyphSets) {
        RUDOGlyphSet& set = entry.second;
        // The whole list is detached first, so the set's pending list is empty while its records
        // are worked on, and anything queued meanwhile starts a new list.
        RUDOGlyph* taken = set.mPendingGlyphs;
        set.mPendingGlyphs = nullptr;
        if (!taken) continue;
        // The file is opened only when the first set with pending glyphs turns up, so a pass with
        // nothing to do never touches it.
        if (!opened) {
            if (reader->Open(mFilename.c_str()) != 0) {
                RUDOLogReporter::LogF(nullptr, LOG_ERROR, "ERROR: unable to open font file %s for reading glyphs.\n",
                                      mFilename.c_str());
                // The glyphs stay queued, so a later pass renders them once
                // the file can be read.
                set.mPendingGlyphs = taken;
                // Nothing was opened, so there is nothing to close. Sets further on in the map
                // still hold their own lists.
                return;
            }
            opened = true;
        }
        // The face must be set to this set's size before metrics, kerning or glyphs are read,
        // since one open reader serves all the sets in turn.
        reader->SelectFace(set.mSize);
        reader->GetFaceMetrics(set);
        // Kerning is built while the new glyphs are still a list of their own. Once the loop below
        // has moved them, placed and pending could no longer be told apart.
        if ((mFlags & FONT_AUTOLOAD_KERNING) && reader->HasKerning()) BuildKerning(set.mPlacedGlyphs, taken);
        for (RUDOGlyph* glyph = taken; glyph;) {
            // The link is saved first because the next line reuses mNext to push the glyph onto
            // the placed list.
            RUDOGlyph* next = glyph->mNext;
            glyph->mNext = set.mPlacedGlyphs;
            set.mPlacedGlyphs = glyph;
            reader->SelectGlyph(glyph->mCode);
            reader->GetGlyphMetrics(*glyph);
            RenderGlyph(*glyph);
            glyph = next;
        }
    }
    if (opened) reader->Close();
}

// Places the glyph in the cache, then lets a listener or else the reader draw it. It relies on the
// caller having opened the file, selected the glyph and filled in its metrics, as the pass does.
void RUDOFont::RenderGlyph(RUDOGlyph& glyph) {
    RUDOFontReader* reader = mReader.Get();
    RUDOGlyphCache* cache = mCache.Get();
    if (!reader || !cache || !cache->IsDynamic()) return;
    cache->PlaceGlyph(*this, glyph);
    RUDOImage* image = cache->GetGlyphImage(glyph);
    if (!image) {
        jb_printf("failed render glyph( no image): %d\n", static_cast<int>(glyph.mCode));
        return;
    }
    // The origin to draw from is worked back from the cell's corner: a cell at (10, 20) with
    // bearings 2 and 15 gives x = 10 - 2 = 8 and y = 20 + 15 = 35.
    const float x = static_cast<float>(glyph.mSrcX) - glyph.mBearingX;
    const float y = static_cast<float>(glyph.mSrcY) + glyph.mBearingY;
    const double x1 = glyph.mSrcX + static_cast<double>(glyph.mWidth);
    const double y1 = glyph.mSrcY + static_cast<double>(glyph.mHeight);
    // A listener that returns true has taken over the drawing, and the reader's own drawing is
    // skipped.
    if (FireListenerWithSelf(EVENT_RENDER_GLYPH, static_cast<RUDOLuaObject*>(reader),
                             static_cast<RUDOLuaObject*>(image), glyph.mCode, x, y, glyph.mSrcX, glyph.mSrcY, x1, y1))
        return;
    // The glyph keeps to its cell: the metrics' box (whole pixels, rounded
    // down) and two pixels round it, where a true outline's anti-aliased
    // edge may reach past the rounded box.
    const int64_t margin = 2;
    // Converting a double outside the int32_t range is undefined, so values are first limited to
    // one thousand million either way.
    auto held = [](double v) { return static_cast<int32_t>(std::clamp(v, -1.0e9, 1.0e9)); };
    // A cell at column 10, 8 wide, is clipped from 8 to 18 + 2 + 1 = 21. The clip keeps the
    // drawing off neighbouring cells and is cleared afterwards so that it does not carry over to
    // other drawing.
    reader->SetRenderClip(held(glyph.mSrcX - margin), held(glyph.mSrcY - margin), held(x1 + margin + 1),
                          held(y1 + margin + 1));
    reader->RenderGlyph(*image, x, y);
    reader->ClearRenderClip();
}

// ---------------------------------------------------------------------------
// Kerning

namespace {

// Looks for the code among the first n pairs only, so that a pair already in the table is not
// added twice.
bool FontHasPairFor(const RUDOGlyph& glyph, uint64_t n, uint32_t code) {
    for (uint64_t i = 0; i < n; ++i)
        if (glyph.mKernTable.data[i].mName == code) return true;
    return false;
}

// Replaces the glyph's table with the gathered pairs (emptied for none).
void FontStorePairs(RUDOGlyph& glyph, const std::vector<RUDOKernVec>& pairs) {
    if (glyph.mKernTable.Resize(pairs.size()) != 0) return;
    for (size_t i = 0; i < pairs.size(); ++i) glyph.mKernTable.data[i] = pairs[i];
}

// Asks for the pair of the glyph currently selected in the reader with `other`, so SelectGlyph
// must come first. A non-zero result means no pair, and nothing is added.
void FontGatherPair(RUDOFontReader& reader, const RUDOGlyph& other, std::vector<RUDOKernVec>& pairs) {
    RUDOKernVec v;
    if (reader.GetKernVec(other.mCode, v) == 0) pairs.push_back(v);
}

}  // namespace

// Only the pairs that involve a glyph of this pass are looked up. The
// scratch list grows as needed: a glyph may kern with any number of others.
void RUDOFont::BuildKerning(RUDOGlyph* placed, RUDOGlyph* pending) {
    RUDOFontReader& reader = *mReader.Get();
    std::vector<RUDOKernVec> pairs;
    pairs.reserve(512);
    for (RUDOGlyph* g = placed; g; g = g->mNext) {
        // The old length is both the limit of the duplicate check and the place where new pairs
        // start: with 3 old pairs and 2 new ones, the new ones go to indices 3 and 4.
        const uint64_t n = g->mKernTable.size;
        pairs.clear();
        reader.SelectGlyph(g->mCode);
        for (RUDOGlyph* p = pending; p; p = p->mNext)
            if (!FontHasPairFor(*g, n, p->mCode)) FontGatherPair(reader, *p, pairs);
        if (pairs.empty()) continue;
        if (g->mKernTable.Resize(n + pairs.size()) != 0) continue;
        for (size_t i = 0; i < pairs.size(); ++i) g->mKernTable.data[n + i] = pairs[i];
    }
    // New glyphs get a whole table, against the placed glyphs and against the pending ones,
    // themselves included, so that doubled letters kern too.
    for (RUDOGlyph* p = pending; p; p = p->mNext) {
        pairs.clear();
        reader.SelectGlyph(p->mCode);
        for (RUDOGlyph* g = placed; g; g = g->mNext) FontGatherPair(reader, *g, pairs);
        for (RUDOGlyph* g = pending; g; g = g->mNext) FontGatherPair(reader, *g, pairs);
        if (!pairs.empty()) FontStorePairs(*p, pairs);
    }
}

// Looks up every pair of placed glyphs afresh, n * n lookups for n glyphs. The caller must hold
// the lock and have the reader open. An empty result is stored as well, which clears outdated
// pairs.
void RUDOFont::RebuildSetKerning(RUDOGlyphSet& set) {
    RUDOFontReader& reader = *mReader.Get();
    reader.SelectFace(set.mSize);
    std::vector<RUDOKernVec> pairs;
    for (RUDOGlyph* g = set.mPlacedGlyphs; g; g = g->mNext) {
        reader.SelectGlyph(g->mCode);
        pairs.clear();
        for (RUDOGlyph* other = set.mPlacedGlyphs; other; other = other->mNext) FontGatherPair(reader, *other, pairs);
        FontStorePairs(*g, pairs);
    }
}

void RUDOFont::RebuildKerning(float size) {
    RUDOFontReader* reader = mReader.Get();
    if (!reader) return;
    RUDOScopedMutexLock lock(mLock);
    // Only an exact size counts here, unlike the nearest match of GetGlyphSet; an unknown size
    // does nothing.
    auto found = mGlyphSets.find(size);
    if (found == mGlyphSets.end()) return;
    if (reader->Open(mFilename.c_str()) != 0) return;
    if (reader->HasKerning()) RebuildSetKerning(found->second);
    reader->Close();
}

void RUDOFont::RebuildKerning() {
    RUDOFontReader* reader = mReader.Get();
    if (!reader || mGlyphSets.empty()) return;
    RUDOScopedMutexLock lock(mLock);
    // If the file cannot be opened, the tables stay as they are.
    if (reader->Open(mFilename.c_str()) != 0) return;
    if (reader->HasKerning())
        for (auto& entry : mGlyphSets) RebuildSetKerning(entry.second);
    reader->Close();
}

// ---------------------------------------------------------------------------
// Images and serialization

RUDOTextureBase* RUDOFont::GetGlyphTexture(const RUDOGlyph& glyph) {
    RUDOGlyphCache* cache = mCache.Get();
    return cache ? cache->GetGlyphTexture(glyph) : nullptr;
}

void RUDOFont::SetImage(RUDOImage* image) {
    if (!mCache) {
        JBStrongPtr<RUDOStaticGlyphCache> cache(new RUDOStaticGlyphCache());
        SetCache(cache.Get());
    }
    // A cache the font already has is kept, whichever kind it is, and receives the image.
    if (image) mCache->SetImage(*this, *image);
}

void RUDOFont::SerializeOut(RUDOLuaState& state, RUDOSerializer& serializer) {
    lua_State* L = state;
    // The table to fill must be on top of the stack. Each step below leaves it there again, since
    // lua_setfield pops the value it stores.
    if (lua_type(L, -1) != LUA_TTABLE) return;
    state.Push(mFilename);
    lua_setfield(L, -2, "mFilename");
    RUDOFontSerial::SetNumber(L, "mFlags", mFlags);
    RUDOFontSerial::SetNumber(L, "mDefaultSize", mDefaultSize);
    RUDOFontSerial::WriteTables(state, mGlyphSets, "mGlyphSets");
}

void RUDOFont::SerializeIn(RUDOLuaState& state, RUDODeserializer& serializer) {
    lua_State* L = state;
    const int table = lua_gettop(L);
    if (table == 0 || lua_type(L, table) != LUA_TTABLE) return;
    lua_getfield(L, table, "mFilename");
    // The type is checked because lua_tostring would also accept a number; a missing name leaves
    // the current one. The string is copied before the pop lets go of it.
    if (lua_type(L, -1) == LUA_TSTRING) mFilename = lua_tostring(L, -1);
    lua_pop(L, 1);
    RUDOFontSerial::ReadNumber(L, table, "mFlags", mFlags);
    RUDOFontSerial::ReadNumber(L, table, "mDefaultSize", mDefaultSize);
    RUDOScopedMutexLock lock(mLock);
    // Entries are merged in by size: sets that the table does not mention stay in the map.
    RUDOFontSerial::ReadTables(state, table, "mGlyphSets", [&](double key, int entry) {
        mGlyphSets[static_cast<float>(key)].SerializeIn(state, entry);
    });
}
