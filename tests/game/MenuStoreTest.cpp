// The match-loading screen over writer-made content: its dialog and hidden clip, the
// background picture loaded at the first frame, kept, dropped by Release and loaded again,
// and a missing picture that leaves the movie drawing.
#include "Game/menu/DlgLoading.h"
#include "Game/menu/MenuStore.h"
#include "authoring/MenuMovie.h"
#include "eng/video/CTextureManager.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "support/ImageFixtures.h"
#include "support/MenuPackFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string LoadingMovie()
{
    using authoring::MenuMovie;
    MenuMovie m;
    const uint16_t box = m.shape(0, 2000, 0, 800);
    const uint16_t screen = m.clip(MenuMovie::menuFrames(), {{box, "", 1}});
    // One clip is placed under both names, since the tests look at presence and visibility and not
    // at the artwork.
    const uint16_t root =
        m.clip(MenuMovie::menuFrames(), {{screen, "DlgLoading", 1}, {screen, "moudlelocalaquarium", 2}});
    const MenuMovie::Bytes bytes = m.movie({{root, "loading", 1}}, {MenuMovie::Frame()}, 960, 640);
    return std::string(bytes.begin(), bytes.end());
}

class MenuStoreTest : public testkit::MenuPackFixture {
protected:
    void TearDown() override
    {
        // The instance is static and would carry over into the next test. Its pointer is cleared
        // before the delete, so nothing can reach a half-destroyed object through it, and both
        // steps come before the base tear-down takes the fixture's own parts away.
        if (STOREM* loading = STOREM::s_instance.get()) {
            STOREM::s_instance = nullptr;
            delete loading;
        }
        MenuPackFixture::TearDown();
    }
    // The files are mounted and the texture manager is pointed at them before Init, which needs
    // the movie; the picture is not read until Render. The returned object stays owned by
    // s_instance and is deleted in TearDown, so a test must not delete it.
    STOREM* MakeLoading(bool withPicture)
    {
        std::vector<std::pair<std::string, std::string>> files = {{"ui/loading.swf", LoadingMovie()}};
        if (withPicture) {
            const testkit::ImageBytes tga = testkit::solidTga(8, 8, 0, 0, 255);
            // Stored under the path the store itself asks for, so leaving it out gives a truly
            // missing file.
            files.push_back({STOREM::kBackground, std::string(tga.begin(), tga.end())});
        }
        Mount(files);
        // The recording driver is made without its device: its textures read the mounted pack.
        driver->getTextureManager()->setFileSystem(device->getFileSystem());
        STOREM* loading = STOREM::newInstance();
        loading->Init(0);
        return loading;
    }
};

TEST_F(MenuStoreTest, InitMakesTheLoadingDialogAndHidesTheAquarium)
{
    STOREM* loading = MakeLoading(false);
    ASSERT_NE(nullptr, loading->GetMovie());
    ASSERT_NE(nullptr, loading->GetLoadingDlg());
    // Slot 0 of the dialog table and the getter must give the same object, not two dialogs.
    EXPECT_EQ(loading->GetLoadingDlg(), loading->GetDlg(0));
    EXPECT_NE(nullptr, loading->GetLoadingDlg()->GetDlgCharacter());
    EXPECT_FALSE(loading->GetMovie()->Find("loading.moudlelocalaquarium")->m_visible);
}

TEST_F(MenuStoreTest, ThePictureLoadsAtTheFirstFrameAndAgainAfterRelease)
{
    STOREM* loading = MakeLoading(true);
    // Still false after Init, which proves that the true below comes from Render.
    EXPECT_FALSE(loading->HasBackground());
    loading->Render();
    EXPECT_TRUE(loading->HasBackground());
    loading->Release();
    EXPECT_FALSE(loading->HasBackground());
    EXPECT_NE(nullptr, loading->GetMovie()); // the movie and its dialog stay
    EXPECT_NE(nullptr, loading->GetLoadingDlg());
    // No second Init is needed: Render alone brings the picture back.
    loading->Render();
    EXPECT_TRUE(loading->HasBackground());
}

TEST_F(MenuStoreTest, AMissingPictureLeavesTheMovieRunning)
{
    STOREM* loading = MakeLoading(false);
    // Several frames are run because a failed load in the first must not upset the later ones.
    for (int frame = 0; frame < 3; ++frame) {
        loading->Update(16);
        loading->Render();
        EXPECT_FALSE(loading->HasBackground()) << frame;
    }
    EXPECT_NE(nullptr, loading->GetMovie());
}

} // namespace
