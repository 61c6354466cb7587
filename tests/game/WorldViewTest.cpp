// The world introduction: once per version, its page fades, taps during a fade, and how its end
// opens the server selection with and without the hidden developer switch.
#include "Game/menu/DlgWorldView.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/app/ApplicationImpl.h"
#include "Game/game/Game.h"
#include "Game/engine/CCheatParser.h"
#include "Game/menu/CheatController.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuWGM.h"
#include "authoring/FileBytes.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "support/MenuPackFixture.h"
#include "support/TempDir.h"
#include "support/WorldIntroMovie.h"
#include "vkrn_client/vkrn_client.h"

#include <gtest/gtest.h>

#include <string>

namespace {
namespace test_WorldView {

class WorldViewTest : public testkit::MenuPackFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        Mount({{"ui/WGM.swf", testkit::WorldIntroMovie()}});
        Game::SetDocumentDirectory(documents.path() + "/");
        LGM::ReleaseLocalConfig();
        savedVersion = g_version;
        g_version = "9.8.7";
        StartIntroduction();
    }
    // A fresh manager and the start-up flags as a start finds them.
    void StartIntroduction()
    {
        delete WGM::s_instance.get();
        s_cheatEnable = false;
        g_bShowWorldView = true;
        g_bShowServerSelect = false;
        g_bShowConnectServerOnly = true;
        g_showLocalAquarium = false;
        g_multiLang = false;
        s_selected_lobby = "beta";
        for (int& n : g_worldViwAnimNum)
            n = 0;
        wgm = WGM::newInstance();
        wgm->Init(0);
        view = dynamic_cast<DlgWorldView*>(wgm->GetDlg(0));
        ASSERT_NE(nullptr, view);
    }
    void TearDown() override
    {
        delete WGM::s_instance.get();
        LGM::ReleaseLocalConfig();
        Game::SetDocumentDirectory("");
        g_version = savedVersion;
        g_bShowWorldView = true;
        g_bShowConnectServerOnly = true;
        g_bShowServerSelect = g_showLocalAquarium = false;
        g_multiLang = true;
        s_selected_lobby = "gold";
        s_cheatEnable = false;
        MenuPackFixture::TearDown();
    }
    fplayer::character* Page(int n) { return wgm->GetMovie()->Find(("WGM.modelteach.image0" + std::to_string(n)).c_str()); }
    void Tap(float x = 480, float y = 320)
    {
        RoradeVO::Cursor cursor{};
        cursor.x = x;
        cursor.y = y;
        view->onClicked(nullptr, wgm->GetMovie()->Find("WGM.modelteach.btn"), 0, cursor);
    }
    std::string Entry()
    {
        char value[16];
        return LGM::GetLocalConfig("9.8.7_first_show_world_view", value) ? value : "<missing>";
    }

    testkit::TempDir documents;
    kqv::string_t<32> savedVersion;
    WGM* wgm = nullptr;
    DlgWorldView* view = nullptr;
};

// The version's entry decides at the start whether the introduction is due; showing it writes
// "1" at once, so the next start of the version skips it.
TEST_F(WorldViewTest, TheIntroductionShowsOncePerVersion)
{
    ASSERT_NE(nullptr, view);
    const struct {
        const char* stored; // nullptr: no entry
        bool due;
    } rows[] = {{"1", false}, {"0", true}, {nullptr, true}};
    for (const auto& r : rows) {
        LGM::ReleaseLocalConfig();
        if (r.stored)
            LGM::SetLocalConfig("9.8.7_first_show_world_view", r.stored);
        g_bShowWorldView = true;
        Game::OfferWorldViewOncePerVersion();
        EXPECT_EQ(r.due, g_bShowWorldView) << (r.stored ? r.stored : "none");
        if (!g_bShowWorldView)
            continue;
        view->Show(true);
        EXPECT_EQ("1", Entry());
        EXPECT_NE(std::string::npos,
                  authoring::ReadFileBytes(documents.file("LocalConfig.cnfg")).find("9.8.7_first_show_world_view 1"));
        view->Show(false);
    }
}

// The first page fades in over 400 ms; a page change fades the old page out over 400 ms and the
// new one in over the next 400; a tap while a fade runs does nothing.
TEST_F(WorldViewTest, PagesFadeAndTapsDuringAFadeAreIgnored)
{
    view->Show(true);
    EXPECT_TRUE(view->IsTransitionRunning());
    wgm->Update(200);
    EXPECT_TRUE(Page(1)->m_visible);
    EXPECT_FLOAT_EQ(55.0f, GetClipMember(Page(1), "_alpha")) << "halfway through its fade in";
    Tap();
    EXPECT_EQ(0, view->GetTarPage()) << "a tap during the fade";
    wgm->Update(199);
    EXPECT_TRUE(view->IsTransitionRunning());
    wgm->Update(1);
    EXPECT_FALSE(view->IsTransitionRunning()) << "full at 400 ms";
    EXPECT_FLOAT_EQ(100.0f, GetClipMember(Page(1), "_alpha"));

    Tap();
    EXPECT_EQ(1, view->GetTarPage());
    wgm->Update(400);
    EXPECT_TRUE(Page(1)->m_visible) << "still fading out";
    EXPECT_NEAR(11.1f, GetClipMember(Page(1), "_alpha"), 0.2f);
    EXPECT_FALSE(Page(2)->m_visible);
    Tap();
    wgm->Update(1);
    EXPECT_FALSE(Page(1)->m_visible);
    EXPECT_TRUE(Page(2)->m_visible);
    wgm->Update(398);
    EXPECT_TRUE(view->IsTransitionRunning());
    wgm->Update(1);
    EXPECT_FALSE(view->IsTransitionRunning()) << "a page change takes 800 ms";
    EXPECT_EQ(1, view->GetTarPage()) << "the tap during the fade was lost";
}

// Walks the pages and taps the last one; the developer switch passed first (the corner taps
// in its order) opens the full server list in place of the "gold" lobby's.
TEST_F(WorldViewTest, TheLastTapHandsOverToTheServerSelection)
{
    for (bool developer : {false, true}) {
        StartIntroduction();
        view->Show(true);
        if (developer) {
            const CheatController::Region bottomLeft = CheatController::s_instance->GetRegion(2);
            const CheatController::Region topLeft = CheatController::s_instance->GetRegion(0);
            for (const CheatController::Region& r : {bottomLeft, bottomLeft, topLeft, topLeft})
                Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            ASSERT_TRUE(CheatController::s_instance->IsPass());
        }
        for (int page = 0; page < 3; ++page) {
            wgm->Update(800);
            EXPECT_TRUE(g_bShowWorldView) << page;
            Tap();
        }
        EXPECT_FALSE(g_bShowWorldView);
        EXPECT_FALSE(view->IsShow());
        EXPECT_TRUE(g_bShowServerSelect);
        EXPECT_EQ(!developer, g_bShowConnectServerOnly) << developer;
        EXPECT_EQ(developer, g_multiLang) << developer;
        EXPECT_EQ(!developer, g_showLocalAquarium) << developer;
        EXPECT_STREQ(developer ? "beta" : "gold", s_selected_lobby.c_str());
    }
}

} // namespace test_WorldView
} // namespace
