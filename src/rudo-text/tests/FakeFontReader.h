// A font reader whose answers the test sets: face metrics per size, glyph
// metrics per code, kerning pairs, an open that can be made to fail, and a
// log of every call.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "rudo-image/RUDOImage.h"
#include "rudo-text/RUDOFontReader.h"

// Answers font queries from maps that a test fills, so code that needs a reader runs without a
// font file. SelectFace and SelectGlyph store the current size and code, and the metric, kerning
// and render calls read them, so a selection has to come first. The traces are public fields:
// calls takes opens, closes and faces, rendered takes drawn codes, and kernLookups counts kerning
// queries.
class FakeFontReader : public RUDOFontReader {
public:
    RUDO_LUA_FACTORY_CLASS(FakeFontReader)
    FakeFontReader() { JB_RTTI_INIT(RUDOFontReader); }

    uint32_t Open(const char* path) override {
        calls.push_back(std::string("open ") + path);
        // The attempt is logged before it can fail, so calls shows refused opens too.
        if (failOpen) return FAILED;
        open = true;
        return OK;
    }
    uint32_t Close() override {
        calls.push_back("close");
        open = false;
        return OK;
    }
    uint32_t SelectFace(float size) override {
        face = size;
        calls.push_back("face " + std::to_string(int(size)));
        return OK;
    }
    uint32_t GetFaceMetrics(RUDOGlyphSet& set) override {
        set.mHeight = face * 1.25f;
        set.mAscent = face;
        return OK;
    }
    uint32_t SelectGlyph(uint32_t code) override {
        // The code is kept even when it has no metrics and FAILED is returned.
        selected = code;
        return metrics.count(code) ? OK : FAILED;
    }
    uint32_t GetGlyphMetrics(RUDOGlyph& glyph) override {
        auto it = metrics.find(selected);
        if (it == metrics.end()) return FAILED;
        glyph.mWidth = it->second.first;
        glyph.mHeight = it->second.second;
        // Metrics of {10, 12} give an advance of 11 and a bearing of 12, so the box stands on the
        // baseline.
        glyph.mAdvanceX = it->second.first + 1;
        glyph.mBearingY = it->second.second;
        return OK;
    }
    bool HasKerning() override { return kerning; }
    uint32_t GetKernVec(uint32_t code, RUDOKernVec& out) override {
        ++kernLookups;
        out.mX = out.mY = 0;
        // The selected glyph is the left one of the pair.
        auto it = pairs.find({selected, code});
        if (it == pairs.end()) return NO_PAIR;
        out.mX = it->second;
        out.mName = code;
        return OK;
    }
    uint32_t RenderGlyph(RUDOImage& image, float x, float y) override {
        rendered.push_back(selected);
        // A solid box where the glyph's cell lies, so placement shows.
        auto it = metrics.find(selected);
        // The pen's y is the baseline: with y 13 and height 12 the box fills rows 1 to 12.
        if (it != metrics.end())
            for (int j = 0; j < int(it->second.second); ++j)
                for (int i = 0; i < int(it->second.first); ++i)
                    image.SetColor(uint32_t(x) + i, uint32_t(y - it->second.second) + j, 0xFFFFFFFF);
        return OK;
    }

    std::map<uint32_t, std::pair<float, float>> metrics;  // code -> width, height
    std::map<std::pair<uint32_t, uint32_t>, float> pairs; // (left, right) -> x
    bool kerning = false;
    bool failOpen = false;
    bool open = false;
    float face = 0;
    uint32_t selected = 0;
    int kernLookups = 0;
    std::vector<std::string> calls;
    std::vector<uint32_t> rendered;
};
