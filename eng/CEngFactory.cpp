/*
 * Creates the engine's default file system, scene manager and GUI environment, and hands out one
 * process-wide factory whose virtual makers can be overridden by installing a replacement.
 */
#include "eng/CEngFactory.h"

#include "eng/gui/CGUIEnvironment.h"
#include "eng/io/CFileSystem.h"
#include "eng/scene/CSceneManager.h"

#include <atomic>

namespace eng {

namespace {
std::atomic<CEngFactory*> ReplacementFactory{nullptr};
}

io::IFileSystem* CEngFactory::createFileSystem() { return io::createFileSystem(); }

scene::ISceneManager* CEngFactory::createSceneManager(video::IVideoDriver* driver,
                                                      const boost::intrusive_ptr<io::IFileSystem>& fileSystem,
                                                      ICursorControl* cursorControl,
                                                      gui::IGUIEnvironment* guiEnvironment)
{
    return new scene::CSceneManager(driver, fileSystem, cursorControl, nullptr, guiEnvironment);
}

gui::IGUIEnvironment* CEngFactory::createGUIEnvironment(const boost::intrusive_ptr<io::IFileSystem>& fileSystem,
                                                        video::IVideoDriver* driver, IOSOperator* osOperator)
{
    return new gui::CGUIEnvironment(fileSystem, driver, osOperator);
}

CEngFactory* CEngFactory::getInstance()
{
    // Checked on each call, so a replacement takes effect at once, even after the default was
    // made.
    if (CEngFactory* replacement = ReplacementFactory.load())
        return replacement;
    // A function-local static is initialised once even when threads race here.
    static CEngFactory* factory = new CEngFactory();
    return factory;
}

// The previous replacement is not deleted; its owner must keep it alive while callers may use it.
void CEngFactory::setInstance(CEngFactory* factory) { ReplacementFactory.store(factory); }

} // namespace eng
