// Script face of the emitter configuration plugin: "load" and the getters
// of the derived whole-effect values.
#include <string>
#include <vector>

#include "jb-stream/JBFileStream.h"
#include "rudo-datautil/RUDOXmlParser.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-particles/RUDOParticlePexPlugin.h"

RUDO_LUA_FACE(RUDOParticlePexPlugin) {
    using T = RUDOParticlePexPlugin;
    face.Functions({
        {"load", nullptr,
         [](RUDOLuaCall& call) {
             if (!call.CheckParams(call.Position(), "S", true)) {
                 RUDOLogReporter::LogF(call.GetLuaState(), LOG_ERROR, "Param type mismatch: check function call\n");
                 return;
             }
             const char* path = call.Next<const char*>("");
             if (!RUDOLogReporter::CheckFileExists(path, &call)) return;
             std::string text;
             JBFileStream file;
             if (file.OpenRead(path)) {
                 char chunk[4096];
                 for (;;) {
                     JBStreamResult r = file.ReadBytes(chunk, sizeof chunk);
                     if (r.size == 0) break;
                     text.append(chunk, r.size);
                 }
             }
             T* plugin = new T;
             std::vector<std::string> problems;
             // A document nested beyond what the parser can take is read as no document.
             if (RUDOXmlParser::CheckDepth(text.data(), text.size())) plugin->LoadText(path, text, &problems);
             else problems.push_back("not read: nested deeper than the XML reader takes");
             // The plugin comes back all the same (unconfigured when not read).
             for (const std::string& problem : problems)
                 RUDOLogReporter::LogF(call.GetLuaState(), LOG_ERROR, "RUDOParticlePexPlugin.load: %s: %s\n", path,
                                       problem.c_str());
             call.Return(plugin);
         }},
    });
    face.Methods({
        {"getBlendMode", "U",
         [](T& self, RUDOLuaCall& call) {
             call.Return(static_cast<double>(self.mBlendSrc), static_cast<double>(self.mBlendDst));
         }},
        {"getDuration", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mDuration); }},
        {"getEmission", "U", [](T& self, RUDOLuaCall& call) { call.Return(static_cast<double>(self.mEmission)); }},
        {"getFrequency", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mPeriod); }},
        {"getLifespan", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mLifeMin, self.mLifeMax); }},
        {"getMaxParticles", "U",
         [](T& self, RUDOLuaCall& call) { call.Return(static_cast<double>(self.mMaxParticles)); }},
        {"getRect", "U",
         [](T& self, RUDOLuaCall& call) {
             call.Return(-self.mSourcePosVariance[0], -self.mSourcePosVariance[1], self.mSourcePosVariance[0],
                         self.mSourcePosVariance[1]);
         }},
        {"getTextureName", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mTextureName.c_str()); }},
    });
}
