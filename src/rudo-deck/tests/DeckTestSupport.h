// What the deck tests share: the graphics-state test context (a recording
// interface, no window) with the material stack and the deck classes
// published, a batch that counts its material look-ups, and the vertices
// and indices of the quads a deck wrote, read back from the recorded upload.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../../rudo-gfx/tests/GfxStateTestSupport.h"
#include "rudo-deck/RUDOSpriteDeck2D.h"
#include "rudo-gfx/materials/RUDOMaterialBatch.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"

// A parent batch whose every answer is a material of its own, remembering
// the indices asked for.
class DeckCountingBatch : public RUDOMaterialBatchBase {
public:
    RUDO_LUA_FACTORY_CLASS(DeckCountingBatch)
    DeckCountingBatch() { JB_RTTI_INIT(RUDOMaterialBatchBase); }
    RUDOMaterial* GetMaterial(uint32_t index) override {
        asked.push_back(index);
        return &material;
    }
    std::vector<uint32_t> asked;
    RUDOMaterial material;
};

namespace decktest {

// One vertex of the "XYZWUVC" format.
struct Vertex {
    float x, y, z, w, u, v;
    uint32_t rgba;
};
static_assert(sizeof(Vertex) == 28, "the XYZWUVC layout");

struct Written {
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
};

class DeckTest : public gfxtest::GfxStateTest {
protected:
    void SetUp() override {
        GfxStateTest::SetUp();
        RUDOMaterialMgr::Affirm();
        RUDOShaderMgr::Affirm();
        RUDORegisterLuaClass<RUDOMaterialBatch>();
        RUDORegisterLuaClass<RUDOSpriteDeck2D>();
        RUDORegisterLuaClass<DeckCountingBatch>();
        state->ResetState();
        Take();
    }

    // Flushes the vertex cache and reads back what the batch uploaded: the
    // last vertex data and the index data sent after it.
    Written Flush() {
        state->FlushToGPU();
        gfxtest::Decoded d = gfxtest::Decode(*recorder);
        Written out;
        std::vector<std::pair<size_t, int>> uploads;  // size, data id
        size_t drawn = 0;                             // indices drawn
        for (size_t i = seen; i < d.lines.size(); ++i) {
            const std::string& l = d.lines[i];
            if (l.rfind("DrawElements ", 0) == 0) drawn += std::stoul(l.substr(l.find(' ', 13) + 1));
            if (l.rfind("BufferData R", 0) != 0 || l.find(" D") == std::string::npos) continue;
            const size_t sizeAt = l.find(' ', 11) + 1;
            const size_t size = std::stoul(l.substr(sizeAt, l.find(' ', sizeAt) - sizeAt));
            uploads.emplace_back(size, std::stoi(l.substr(l.find(" D") + 2)));
        }
        seen = d.lines.size();
        if (uploads.size() < 2) return out;
        const auto& vtx = uploads[uploads.size() - 2];
        const auto& idx = uploads.back();
        // A batch draws its quads from the start of the buffers; the first
        // upload of a buffer sends the whole of it.
        out.vertices.resize(std::min(vtx.first / sizeof(Vertex), drawn / 6 * 4));
        std::memcpy(out.vertices.data(), d.data[vtx.second]->GetConstBuffer(), out.vertices.size() * sizeof(Vertex));
        out.indices.resize(std::min(idx.first / 2, drawn));
        std::memcpy(out.indices.data(), d.data[idx.second]->GetConstBuffer(), out.indices.size() * 2);
        return out;
    }

    // The quads drawn, as the x of corner 0 of each (tests place quad q at x = 10 q).
    static std::vector<int> QuadsDrawn(const Written& w) {
        std::vector<int> out;
        for (size_t i = 0; i + 3 < w.vertices.size(); i += 4) out.push_back(static_cast<int>(w.vertices[i].x / 10));
        return out;
    }
};

// Quad q of a fixture: the unit square at x = 10 q.
inline JBQuad FixtureQuad(int q) {
    JBQuad quad;
    quad.Init(10.0f * q, 0.0f, 10.0f * q + 1, 1.0f);
    return quad;
}

}  // namespace decktest
