/*
 * Supplies renderers for built-in materials by opening an effects database and constructing the
 * named effect, through a function pointer that the renderer manager calls.
 */
#include "eng/collada/BuiltInEffectLoader.h"

#include "eng/collada/CColladaDatabase.h"
#include "eng/os/Printer.h"
#include "eng/video/CMaterialRenderer.h"

namespace eng {
namespace collada {

boost::intrusive_ptr<video::CMaterialRenderer> loadBuiltInEffect(video::CMaterialRendererManager& manager,
                                                                const char* databaseFile, const char* effectName)
{
    video::IVideoDriver* driver = manager.getDriver();
    if (!driver || !databaseFile || !effectName)
        return nullptr;
    CColladaDatabase database(databaseFile, &CColladaDatabase::DefaultFactory);
    // Tested before the effect lookup so that a file that cannot be opened and a missing effect
    // name log different errors.
    if (!database.getResFile()) {
        os::Printer::log("built-in effects: cannot open", databaseFile, ELL_ERROR);
        return nullptr;
    }
    if (!database.getEffect(effectName)) {
        os::Printer::logf(ELL_ERROR, "built-in effects: no effect \"%s\" in %s", effectName, databaseFile);
        return nullptr;
    }
    return database.constructEffect(driver, effectName, nullptr);
}

void installBuiltInEffectLoader()
{
    // A loader set earlier stays in place, so calling this again for another device changes
    // nothing.
    if (!video::CMaterialRendererManager::BuiltInEffectLoader)
        video::CMaterialRendererManager::BuiltInEffectLoader = &loadBuiltInEffect;
}

} // namespace collada
} // namespace eng
