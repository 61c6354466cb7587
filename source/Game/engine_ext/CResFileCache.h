#pragma once
// The game's cache of scene-database resource files by name, over the engine's resource
// file manager: models register the animation files they use so that switching animations
// does not reload them.
#include "Game/engine_ext/ResFileCache.h"
#include "base/thread/Singleton.h"
#include "eng/collada/CResFile.h"

struct ResFileManagerTraits {
    using File = eng::collada::CResFile;
    static File* Load(const char* name);
    static int Unload(const char* name);
    static bool AutoUnload();
};

class CResFileCache : public TResFileCache<ResFileManagerTraits>, public Singleton<CResFileCache> {};
