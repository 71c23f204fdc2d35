// Particle emitter configuration files over any text, as the plugin's
// "load" reads one: the depth check, the XML parse and the configuration
// read, then a few particles started and moved through their lives by the
// plugin (both emitter modes, every register the file asked for).
#include <string>
#include <vector>

#include "rudo-datautil/RUDOXmlParser.h"
#include "rudo-particles/RUDOParticlePexPlugin.h"
#include "rudo-particles/RUDOParticleSystem.h"
#include "testing/JBFuzzLua.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    JBFuzzLua::Open();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        JBStrongPtr<RUDOParticlePexPlugin> plugin(new RUDOParticlePexPlugin());
        if (RUDOXmlParser::CheckDepth(text.data(), text.size())) {
            std::vector<std::string> problems;
            plugin->LoadText("effects/fuzz.pex", text, &problems);
        }
        std::vector<float> registers(RUDOParticleSystem::FIXED_REGISTERS + plugin->mSize + 1);
        for (int particle = 0; particle < 4; ++particle) {
            std::fill(registers.begin(), registers.end(), 0.0f);
            float* fixed = registers.data();
            plugin->OnInit(fixed, fixed + RUDOParticleSystem::FIXED_REGISTERS);
            for (int step = 0; step <= 4; ++step) {
                YUTParticleSprite sprite = {};
                const float t0 = step / 4.0f, t1 = (step + 1) / 4.0f;
                plugin->OnRender(fixed, fixed + RUDOParticleSystem::FIXED_REGISTERS, sprite, t0, t1, 1.0f);
            }
        }
    }
    JBFuzzLua::Collect();
    return 0;
}
