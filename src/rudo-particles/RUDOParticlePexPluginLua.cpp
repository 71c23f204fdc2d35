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
        /// (path: string) -> plugin: RUDOParticlePexPlugin
        /// Reads an emitter description file (XML) into a plugin for a state's setPlugin; a file that is missing logs
        /// an error and gives nothing, one that cannot be read logs its problems and gives an unconfigured plugin.
        {"load", "S",
         [](RUDOLuaCall& call) {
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
        /// () -> source: number, destination: number
        /// The blend factors the file asks for, to pass to the system's setBlendMode.
        {"getBlendMode", "U",
         [](T& self, RUDOLuaCall& call) {
             call.Return(static_cast<double>(self.mBlendSrc), static_cast<double>(self.mBlendDst));
         }},
        /// () -> seconds: number
        /// How long the effect emits (-1: for ever), for a timed emitter's setDuration.
        {"getDuration", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mDuration); }},
        /// () -> count: number
        /// How many particles each emission starts, for an emitter's setEmission.
        {"getEmission", "U", [](T& self, RUDOLuaCall& call) { call.Return(static_cast<double>(self.mEmission)); }},
        /// () -> seconds: number
        /// The time between emissions, for a timed emitter's setFrequency.
        {"getFrequency", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mPeriod); }},
        /// () -> min: number [seconds], max: number
        /// The range of particle lifetimes, for the state's setTerm.
        {"getLifespan", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mLifeMin, self.mLifeMax); }},
        /// () -> count: number
        /// How many particles the effect needs, for reserveParticles (and reserveSprites).
        {"getMaxParticles", "U",
         [](T& self, RUDOLuaCall& call) { call.Return(static_cast<double>(self.mMaxParticles)); }},
        /// () -> x0: number, y0: number, x1: number, y1: number
        /// The emission area around the emitter, for its setRect.
        {"getRect", "U",
         [](T& self, RUDOLuaCall& call) {
             call.Return(-self.mSourcePosVariance[0], -self.mSourcePosVariance[1], self.mSourcePosVariance[0],
                         self.mSourcePosVariance[1]);
         }},
        /// () -> name: string
        /// The image file the file names, as written there.
        {"getTextureName", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mTextureName.c_str()); }},
    });
}
