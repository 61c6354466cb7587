/*
 * Passes the cache's loading, unloading and automatic-unload question on to the engine's resource
 * file manager. Its Inst pointer is looked up on each call, so the manager may come or go between
 * calls.
 */
#include "Game/engine_ext/CResFileCache.h"

#include "eng/collada/CResFile.h"
#include "eng/collada/CResFileManager.h"

ResFileManagerTraits::File* ResFileManagerTraits::Load(const char* name)
{
    eng::collada::CResFileManager* files = eng::collada::CResFileManager::Inst;
    return files ? files->load(name, false, nullptr) : nullptr;
}

// Without a manager nothing is cached.
int ResFileManagerTraits::Unload(const char* name)
{
    eng::collada::CResFileManager* files = eng::collada::CResFileManager::Inst;
    return files ? files->unload(name, false) : 3;
}

bool ResFileManagerTraits::AutoUnload()
{
    return eng::collada::CResFileManager::Inst && eng::collada::CResFileManager::Inst->AutoUnload;
}
