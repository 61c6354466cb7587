#pragma once
#include <boost/intrusive_ptr.hpp>

namespace eng {

class ICursorControl;
class IOSOperator;

namespace gui {
class IGUIEnvironment;
}
namespace io {
class IFileSystem;
}
namespace scene {
class ISceneManager;
}
namespace video {
class IVideoDriver;
}

// Makes the engine-wide objects the device owns. Each maker returns a new object with one
// reference for the caller, or null where there is none to make.
class CEngFactory {
public:
    CEngFactory() {}
    virtual ~CEngFactory() {}

    // The engine's file system (archives before the disk).
    virtual io::IFileSystem* createFileSystem();
    // The scene manager over the device's driver, file system, cursor and GUI, with a mesh cache of its own.
    virtual scene::ISceneManager* createSceneManager(video::IVideoDriver* driver,
                                                     const boost::intrusive_ptr<io::IFileSystem>& fileSystem,
                                                     ICursorControl* cursorControl,
                                                     gui::IGUIEnvironment* guiEnvironment);
    // The GUI environment: the element tree's root with the built-in font and the default skin.
    virtual gui::IGUIEnvironment* createGUIEnvironment(const boost::intrusive_ptr<io::IFileSystem>& fileSystem,
                                                       video::IVideoDriver* driver, IOSOperator* osOperator);

    // The process's factory, made on first use and never freed.
    static CEngFactory* getInstance();
    // Puts another factory in its place (not owned); null brings the process's own back.
    static void setInstance(CEngFactory* factory);
};

} // namespace eng
