// The primitives the newer deck tests read back: each draw call of the
// recording (strips drawn with DrawArrays, indexed batches with
// DrawElements) with its primitive type, vertices and indices, for vertex
// layouts with and without texture coordinates.
#pragma once

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "DeckTestSupport.h"
#include "jb-gfx/JGLEnum.h"

namespace decktest {

// One vertex of the "XYZWC" format.
struct ColorVertex {
    float x, y, z, w;
    uint32_t rgba;
};
static_assert(sizeof(ColorVertex) == 20, "the XYZWC layout");

template <class V>
struct Prim {
    uint32_t type = 0;
    std::vector<V> vertices;
    std::vector<uint16_t> indices;
};

class DeckPrimsTest : public DeckTest {
protected:
    // Flushes and returns every draw since the last call, in order.
    template <class V>
    std::vector<Prim<V>> Prims() {
        state->FlushToGPU();
        gfxtest::Decoded d = gfxtest::Decode(*recorder);
        std::vector<Prim<V>> out;
        std::vector<std::pair<size_t, int>> uploads;  // size, data id
        for (size_t i = primsSeen; i < d.lines.size(); ++i) {
            std::istringstream words(d.lines[i]);
            std::string op;
            words >> op;
            if (op == "BufferData") {
                std::string res, data;
                size_t size = 0;
                words >> res >> size >> data;
                if (data.rfind("D", 0) == 0) uploads.emplace_back(size, std::stoi(data.substr(1)));
            } else if (op == "DrawArrays" && !uploads.empty()) {
                std::string type;
                int first = 0, count = 0;
                words >> type >> first >> count;
                Prim<V> p;
                p.type = static_cast<uint32_t>(std::stoul(type, nullptr, 0));
                const auto& vtx = uploads.back();
                const size_t have = vtx.first / sizeof(V);
                for (size_t k = size_t(first); k < size_t(first + count) && k < have; ++k) {
                    V v;
                    std::memcpy(&v, static_cast<const uint8_t*>(d.data[vtx.second]->GetConstBuffer()) + k * sizeof(V),
                                sizeof(V));
                    p.vertices.push_back(v);
                }
                out.push_back(p);
            } else if (op == "DrawElements" && uploads.size() >= 2) {
                std::string type;
                size_t count = 0;
                words >> type >> count;
                Prim<V> p;
                p.type = static_cast<uint32_t>(std::stoul(type, nullptr, 0));
                const auto& vtx = uploads[uploads.size() - 2];
                const auto& idx = uploads.back();
                p.indices.resize(std::min(idx.first / 2, count));
                std::memcpy(p.indices.data(), d.data[idx.second]->GetConstBuffer(), p.indices.size() * 2);
                // The first upload of a buffer sends the whole of it: the vertices are those the indices reach.
                size_t used = 0;
                for (uint16_t i : p.indices) used = std::max(used, size_t(i) + 1);
                p.vertices.resize(std::min(vtx.first / sizeof(V), used));
                std::memcpy(p.vertices.data(), d.data[vtx.second]->GetConstBuffer(), p.vertices.size() * sizeof(V));
                out.push_back(p);
            }
        }
        primsSeen = d.lines.size();
        return out;
    }
    void SetUp() override {
        DeckTest::SetUp();
        // The shader a prop's material would give the decks that set none.
        state->SetShaderById(RUDOShaderMgr::DECK2D_SHADER);
        Prims<Vertex>();  // what set-up drew
    }
    // The model-to-world matrix of a prop scaled (sx, sy).
    void Scale(float sx, float sy) {
        JBMatrix4x4 m;
        m.Ident();
        m.m[0] = sx;
        m.m[5] = sy;
        state->SetMtx(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX, m);
    }
    size_t primsSeen = 0;
};

}  // namespace decktest
