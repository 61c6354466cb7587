#pragma once
// The scene database side of the built-in material types: their renderers are the
// effects of that name in the engine's effects database.
#include "eng/video/CMaterialRendererManager.h"

namespace eng {
namespace collada {

// Opens `databaseFile` with the default factory and builds the effect `effectName`
// for the manager's driver; null (logged) when the file or the effect is missing.
boost::intrusive_ptr<video::CMaterialRenderer> loadBuiltInEffect(video::CMaterialRendererManager& manager,
                                                                const char* databaseFile, const char* effectName);

// Makes loadBuiltInEffect the renderer manager's loader unless one is installed.
void installBuiltInEffectLoader();

} // namespace collada
} // namespace eng
