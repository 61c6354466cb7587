/*
 * Assembles a working GUI in order of need: the device, the null driver on it, the file system
 * given to the driver's texture manager, then the environment over both. The destructor drops the
 * environment before the driver it was built on, and the device goes last.
 */
#pragma once
// A GUI environment for tests over the null video driver of a windowless device, with the
// engine's disk file system and a recording 2D driver.
#include "eng/gui/CGUIEnvironment.h"
#include "eng/io/CFileSystem.h"
#include "eng/video/CNullDriver.h"
#include "eng/video/CTextureManager.h"

#include "support/Recording2DDriver.h"
#include "support/StubDevice.h"

#include <boost/intrusive_ptr.hpp>

namespace testkit {

struct GuiTestEnvironment {
    explicit GuiTestEnvironment(eng::u32 width = 960, eng::u32 height = 640, eng::IOSOperator* op = nullptr)
        : Device(params(width, height))
    {
        Driver = new eng::video::CNullDriver(&Device);
        // The false adopts the reference that came with creation instead of adding a second one,
        // which would keep the file system alive for good.
        FileSystem = boost::intrusive_ptr<eng::io::IFileSystem>(eng::io::createFileSystem(), false);
        Driver->getTextureManager()->setFileSystem(FileSystem);
        Environment = new eng::gui::CGUIEnvironment(FileSystem, Driver, op);
    }
    ~GuiTestEnvironment()
    {
        Environment->drop();
        Driver->drop();
    }
    GuiTestEnvironment(const GuiTestEnvironment&) = delete;
    GuiTestEnvironment& operator=(const GuiTestEnvironment&) = delete;

    eng::gui::IGUIElement* root() { return Environment->getRootGUIElement(); }

    // Static because it runs in the initializer list, before the members exist.
    static eng::SCreationParameters params(eng::u32 width, eng::u32 height)
    {
        eng::SCreationParameters p;
        p.windowSize[0] = width;
        p.windowSize[1] = height;
        return p;
    }

    // Declared first so that it is destroyed last; the driver was given its address.
    StubDevice Device;
    eng::video::CNullDriver* Driver;
    boost::intrusive_ptr<eng::io::IFileSystem> FileSystem;
    eng::gui::CGUIEnvironment* Environment;
    Recording2DDriver Painter;
};

} // namespace testkit
