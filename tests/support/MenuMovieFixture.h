#pragma once
// A writer-made menu movie "ui/TST.swf" loaded by a bare menu manager over the game's display,
// for tests of menu components that work on its clips.
#include "Game/menu/BaseMenu.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/GameDisplayFixture.h"
#include "authoring/PackWriter.h"
#include "support/TempDir.h"

#include <string>

namespace testkit {
using namespace authoring;

class MenuMovieFixture : public GameDisplayFixture {
protected:
    class Menu : public BaseMenu {
    public:
        Menu()
        {
            m_name = "TST";
            m_swfPath = "ui/TST.swf";
        }
    };

    // Loads the movie (whose root clip must be "TST") and shows its menu clip.
    void LoadMovie(const std::string& swf)
    {
        PackWriter pack;
        pack.add("ui/TST.swf", swf);
        ASSERT_TRUE(pack.write(dir.file("ui.zip")));
        ASSERT_TRUE(device->getFileSystem()->addZipFileArchive(dir.file("ui.zip").c_str(), true, false));
        ASSERT_TRUE(menu.DoLoadSWF());
        menu.DoInit();
    }
    void TearDown() override
    {
        menu.Release();
        RoradeVO::Finalize();
        GameDisplayFixture::TearDown();
    }
    fplayer::character* Clip(const char* path) { return menu.GetMovie()->Find(path); }

    TempDir dir;
    Menu menu;
};

} // namespace testkit
