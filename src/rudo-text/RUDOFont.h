// RUDOFont: a font file, the reader that rasterises its glyphs, the glyph
// cache that keeps them in page textures, and one glyph set per pixel size.
//
// Glyphs are rasterised lazily: asking for a glyph a set lacks queues a
// blank record on the set's pending list, and the next pending pass
// (ProcessPendingGlyphs) measures it, places it in the cache and draws it
// into the page image. Passes run on the update thread and at the
// render-state hand-over on the render thread; the font's recursive lock
// keeps queueing and passes apart.
//
// Sections (RUDOFont.cpp): sets and lookups; the pending pass; kerning;
// images and serialization. The BMFont loader: RUDOFontBMFont.cpp.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "jb-gfx/JGLEnum.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-lua/object/RUDOEventSource.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-task/RUDOMutex.h"
#include "rudo-text/RUDOFontReader.h"
#include "rudo-text/RUDOGlyph.h"
#include "rudo-text/RUDOGlyphCache.h"

class RUDOShader;
class RUDOTexture;
class RUDOTextureBase;

class RUDOFont : public virtual RUDOInstanceEventSource, public RUDOPendingFont {
public:
    enum : uint32_t { EVENT_RENDER_GLYPH = 0 };
    enum : uint32_t { FONT_AUTOLOAD_KERNING = 1, DEFAULT_FLAGS = FONT_AUTOLOAD_KERNING };

    RUDO_LUA_FACTORY_CLASS(RUDOFont)
    RUDOFont();
    ~RUDOFont() override;

    void Init(const char* path);
    // "load": Init, and for a font that has none yet, the FreeType reader
    // and a dynamic glyph cache, so that a font loaded from a file draws
    // without further set-up (a reader or cache set later replaces them).
    void Load(const char* path);

    // --- sets and lookups ---
    RUDOGlyphSet* GetGlyphSet(float size);
    RUDOGlyphSet& AffirmGlyphSet(float size);
    void AffirmGlyph(float size, uint32_t code);
    // Queues every character of the UTF-8 text at the size (points · dpi / 72);
    // with `now`, the pending pass follows.
    void PreloadGlyphs(const char* characters, float points, float dpi, bool now);

    // --- the pending pass ---
    void ProcessPendingGlyphs() override;
    void RenderGlyph(RUDOGlyph& glyph);
    bool HasPendingGlyphs();

    // --- kerning ---
    void RebuildKerning();
    void RebuildKerning(float size);

    // --- caches, images, BMFont ---
    RUDOTextureBase* GetGlyphTexture(const RUDOGlyph& glyph);
    // "setImage": a static cache is made when the font has none; the image
    // (when there is one) goes to the cache.
    void SetImage(RUDOImage* image);
    // Records the file and loads the description; `textures[i]` (may be
    // null) stands for page i.
    void LoadFromBMFont(const char* path, RUDOTexture* const* textures, uint32_t count);

    void SetReader(RUDOFontReader* reader) { mReader.Set(this, reader); }
    void SetCache(RUDOGlyphCache* cache) { mCache.Set(this, cache); }
    void SetShader(RUDOShader* shader);
    RUDOFontReader* GetReader() const { return mReader.Get(); }
    RUDOGlyphCache* GetCache() const { return mCache.Get(); }
    RUDOShader* GetShader() const { return mShader.Get(); }
    RUDOMutex& GetLock() { return mLock; }

    void SerializeIn(RUDOLuaState& state, RUDODeserializer& serializer) override;
    void SerializeOut(RUDOLuaState& state, RUDOSerializer& serializer) override;

    std::string mFilename;
    uint32_t mFlags = DEFAULT_FLAGS;
    std::map<float, RUDOGlyphSet> mGlyphSets;
    float mDefaultSize = 0;
    JGLEnum mMinFilter = JGL_SAMPLE_LINEAR;
    JGLEnum mMagFilter = JGL_SAMPLE_LINEAR;

private:
    void BuildKerning(RUDOGlyph* placed, RUDOGlyph* pending);
    void RebuildSetKerning(RUDOGlyphSet& set);
    bool CanQueue();

    RUDOLuaSharedPtr<RUDOFontReader> mReader;
    RUDOLuaSharedPtr<RUDOGlyphCache> mCache;
    RUDOLuaSharedPtr<RUDOShader> mShader;
    RUDOMutex mLock;
};
