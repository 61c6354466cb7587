#pragma once
// The engine's and the game's own effect databases and the shader programs their passes name, as the
// client ships them in its data directory. tools/effect_databases writes them; a test
// checks that the checked-in files are what this code makes.
#include "eng/video/SRenderState.h"

#include <string>
#include <vector>

namespace authoring {

class SceneDatabaseBuilder;

struct GeneratedFile {
    // Relative to the data directory.
    std::string Name;
    std::string Bytes;
};

// "DefaultEffects.bdae": one effect per built-in material type.
std::string defaultEffectsDatabase();
// "ShadowVolume.bdae": the stencil passes of the shadow volumes.
std::string shadowVolumeDatabase();
// "CustomEffects.bdae": the game's effects 0-14, its custom material types 17-31.
std::string customEffectsDatabase();
// "EfflibEffects.bdae": the effect library's four effects (see EfflibEffectDatabase.h), drawn as
// the game draws them.
std::string effectLibraryDatabase();
// Adds the vertex-coloured effect "unlit_color-fx" of "CustomEffects.bdae" to `b`, so that a model
// drawn in vertex colours names the renderer the game registers under that name.
void addUnlitColorEffect(SceneDatabaseBuilder& b);
// Adds the textured effect "unlit_textured-fx" of "CustomEffects.bdae" to `b`, likewise for a model
// drawn with one texture the game gives its material.
void addUnlitTexturedEffect(SceneDatabaseBuilder& b);
// Every file of the data directory made here: the databases and the shader programs.
std::vector<GeneratedFile> engineEffectFiles();

// The stored render-state record that packs into `state`.
eng::video::SRenderState renderStateRecord(const eng::video::detail::renderpass::SRenderState& state);

} // namespace authoring
