// The scene the label pixel test and the layout bench draw: a partition
// view layer over a window of w x h pixels (world units are pixels; a
// negative y scale makes y run down), cleared black, and a label in it with
// a style of the outline font at `fontPath` (a Lua global) at a pixel size.
// The chunk leaves `layer`, `font`, `style` and `label` as globals. With
// `loadOnly` the font is set up by "load" alone, as the shortest script
// does (it then reads through its default reader and cache).
#pragma once

#include <string>

namespace labelscene {

inline std::string SceneChunk(int w, int h, int yScale, int size, bool loadOnly = false) {
    return "layer = RUDOPartitionViewLayer.new()\n"
           "local vp = RUDOViewport.new()\n"
           "vp:setSize(0, 0, " + std::to_string(w) + ", " + std::to_string(h) + ")\n"
           "vp:setScale(" + std::to_string(w) + ", " + std::to_string(yScale) + ")\n"
           "layer:setViewport(vp)\n"
           "layer:setClearColor(0, 0, 0, 1)\n"
           "font = RUDOFont.new()\n"
           "font:load(fontPath)\n" +
           std::string(loadOnly ? ""
                                : "font:setReader(RUDOFreeTypeFontReader.new())\n"
                                  "font:setCache(RUDODynamicGlyphCache.new())\n") +
           "style = RUDOTextStyle.new()\n"
           "style:setFont(font)\n"
           "style:setSize(" + std::to_string(size) + ")\n"
           "label = RUDOTextLabel.new()\n"
           "label:setStyle(style)\n"
           "label:setPartition(layer:getLayerPartition())\n"
           "RUDORenderMgr.setRender({layer})\n";
}

}  // namespace labelscene
