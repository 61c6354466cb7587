#include "Game/engine_ext/CResFileCache.h"

#include "eng/collada/CResFile.h"
#include "eng/collada/CResFileManager.h"

ResFileManagerTraits::File* ResFileManagerTraits::Load(const char* name)
{
    return eng::collada::CResFileManager::Inst.load(name, false, nullptr);
}

int ResFileManagerTraits::Unload(const char* name) { return eng::collada::CResFileManager::Inst.unload(name, false); }

bool ResFileManagerTraits::AutoUnload() { return eng::collada::CResFileManager::Inst.AutoUnload; }
