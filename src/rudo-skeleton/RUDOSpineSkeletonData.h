// RUDOSpineSkeletonData: a skeleton definition (bones, slots, skins, events,
// animations) read from a JSON skeleton file, with an atlas file or a
// script-built RUDOSpineAtlas, and the name queries about it.
//
//     data->Load("hero.json", "hero.atlas");      // or LoadWithAtlas("hero.json", atlas)
//     skAnimation* walk = data->FindAnimation("walk");
//
// The runtime reads files through the virtual file system and gives atlas
// pages engine textures (RUDOSpineInstallHooks).
#pragma once

#include <cstdint>
#include <vector>

#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"

struct skAnimation;
struct skAtlas;
struct skSkeletonData;
class RUDOSpineAtlas;

class RUDOTexture;

// Sets the runtime's file-read and page-texture hooks (once).
void RUDOSpineInstallHooks();
// A texture's size in pixels: the GPU texture's, or before it is made the
// size of the image it holds (0 when it has neither).
void RUDOSpineTextureSize(RUDOTexture* texture, uint32_t* width, uint32_t* height);

class RUDOSpineSkeletonData : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSpineSkeletonData)
    RUDOSpineSkeletonData();
    ~RUDOSpineSkeletonData() override;

    bool Load(const char* jsonPath, const char* atlasPath);
    bool LoadWithAtlas(const char* jsonPath, RUDOSpineAtlas* atlas);
    // Reads the skeleton with `atlas`; the result is whether data was read
    // (on failure "ERR:" and the reader's text go to standard output).
    bool ReadSkeletonData(const char* jsonPath, skAtlas* atlas);

    skAnimation* FindAnimation(const char* name) const;
    skSkeletonData* GetData() const { return mData; }

private:
    // Data replaced by a later load stays alive, for skeletons built from it,
    // until this object goes.
    void Retire();

    skSkeletonData* mData = nullptr;
    skAtlas* mFileAtlas = nullptr;
    RUDOLuaSharedPtr<RUDOSpineAtlas> mAtlas;
    RUDOLuaSharedList<RUDOSpineAtlas> mOldAtlases;
    std::vector<skSkeletonData*> mRetiredData;
    std::vector<skAtlas*> mRetiredAtlases;
};
