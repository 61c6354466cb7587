#pragma once
// A display at 960 x 640 whose file system serves writer-made menu movies ("ui/<name>.swf",
// several menus at once) from a pack, with the menu capture tables and the game-controller manager reset around each
// test, and the waits and interruptions a test left dropped after it. Menus made in a test load their movie from here.
#include "Game/menu/BaseMenu.h"
#include "Game/menu/GamepadMgr.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/MenuWGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "authoring/PackWriter.h"
#include "support/DropSingleton.h"
#include "eng/io/IFileSystem.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/GameDisplayFixture.h"
#include "support/TempDir.h"

#include <string>

namespace testkit {
using namespace authoring;

class MenuPackFixture : public GameDisplayFixture {
protected:
    void SetUp() override
    {
        GameDisplayFixture::SetUp();
        BaseMenu::ResetCaptured();
        BaseMenu::ResetReleaseCaptured();
        BaseMenu::ResetEventedMenu();
        GamepadMgr::newInstance();
    }
    void TearDown() override
    {
        delete GamepadMgr::s_instance.get();
        GamepadMgr::s_instance = nullptr;
        // A wait a screen started (a connection, a request) would close the next test's input.
        DropSingleton<UIWaitMgr>();
        DropSingleton<InterruptMgr>();
        BaseMenu::ResetCaptured();
        BaseMenu::ResetReleaseCaptured();
        // The lobby's flow makes the world introduction's manager by itself: its movie's player
        // must go before the menu layer it was made under.
        DropSingleton<WGM>();
        RoradeVO::Finalize();
        GameDisplayFixture::TearDown();
    }
    // Serves the movies (file name to bytes) from a pack mounted on the display's file system.
    void Mount(const std::vector<std::pair<std::string, std::string>>& movies)
    {
        PackWriter pack;
        for (const auto& [name, bytes] : movies)
            pack.add(name, bytes);
        const std::string path = m_movieDir.file("ui" + std::to_string(m_packs++) + ".zip");
        ASSERT_TRUE(pack.write(path));
        ASSERT_TRUE(device->getFileSystem()->addZipFileArchive(path.c_str(), true, false));
    }

    TempDir m_movieDir;
    int m_packs = 0;
};

} // namespace testkit
