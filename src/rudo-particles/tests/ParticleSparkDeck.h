// The sprite of the particle pixel test and the fountain bench: a 2x2
// white quad centred on its origin, sampled from a 1x1 white texture (or
// untextured, for updates that never draw). Each program defines the two
// faces once (RUDO_LUA_FACE(ParticleWhiteTexture) {} and the deck's).
#pragma once

#include "jb-gfx/JBGfxResource.h"
#include "jb-stream/JBCopyOnWrite.h"
#include "rudo-deck/RUDOSpriteDeck2D.h"
#include "rudo-gfx/textures/RUDOTextureBase.h"

#include "../../rudo-gfx/tests/GfxPixelsSupport.h"
#include "testing/JBTestGraphics.h"

class ParticleWhiteTexture : public jbtest::TexelTexture {
public:
    RUDO_LUA_FACTORY_CLASS(ParticleWhiteTexture)
    ParticleWhiteTexture() : TexelTexture(jbtest::kWhiteTexel, 1, 1) { JB_RTTI_INIT(jbtest::TexelTexture); }
};

class ParticleSparkDeck : public RUDOSpriteDeck2D {
public:
    RUDO_LUA_FACTORY_CLASS(ParticleSparkDeck)
    explicit ParticleSparkDeck(bool textured = true) {
        JB_RTTI_INIT(RUDOSpriteDeck2D);
        if (textured) {
            ParticleWhiteTexture* texture = new ParticleWhiteTexture;
            texture->FinishInit();
            InitFromTexture(texture);
        }
        JBQuad quad;
        quad.Init(-1, -1, 1, 1);
        SetQuad(0, quad);
    }
};
