// The chat bar's line on an overlay movie of its clips: a horn line shows in the horn strip, an
// empty horn line gives the strip back to the newest line, and the same horn coming again shows
// in the strip once more.
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/menu/DlgChatControl.h"
#include "Game/menu/DlgChatText.h"
#include "Game/menu/MenuCGM.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/MenuPackFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {
namespace test_ChatBarHorn {

// Builds a small CGM movie, mounts it in place of the real one, and sends horn messages to the
// chat panel while reading the result off the chat bar's clips. Horn goes in at DlgChatControl and
// the checks look at clips under DlgChatText, so the test covers the hand-over between the two
// dialogs. The fixture makes the game, the session and the menu in that order, then looks up the
// dialogs and clips the tests share. Those pointers are borrowed and end with the menu.
std::string BarMovie()
{
    testkit::ClipTreeMovie m("CGM");
    m.Box("DlgChatText.groupLine.bghorn.mask_horn", 230, 480, 590, 520);
    m.Text("DlgChatText.groupLine.textChatLine", 130, 485);
    m.Text("DlgChatText.groupLine.bghorn.txthornname", 130, 485);
    m.Text("DlgChatText.groupLine.bghorn.txthorn", 230, 485);
    return m.Bytes();
}

class ChatBarHornTest : public testkit::MenuPackFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        // The movie must be mounted before the menu is initialised, as the dialogs and clips
        // looked up below come from it.
        Mount({{"ui/CGM.swf", BarMovie()}});
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        cgm = CGM::newInstance();
        cgm->Init(0);
        bar = dynamic_cast<DlgChatText*>(cgm->GetDlg(CGM::DLG_CHAT_TEXT));
        panel = dynamic_cast<DlgChatControl*>(cgm->GetDlg(CGM::DLG_CHAT_CONTROL));
        ASSERT_NE(nullptr, bar);
        ASSERT_NE(nullptr, panel);
        hornStrip = Clip("CGM.DlgChatText.groupLine.bghorn");
        newestLine = Clip("CGM.DlgChatText.groupLine.textChatLine");
        ASSERT_NE(nullptr, hornStrip);
        ASSERT_NE(nullptr, newestLine);
    }
    void TearDown() override
    {
        // The menu goes first, then the session, then the game: the reverse of the order in which
        // SetUp made them.
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<CGameSession>();
        delete game;
        MenuPackFixture::TearDown();
    }
    fplayer::character* Clip(const char* path) { return cgm->GetMovie()->Find(path); }
    void Horn(const char* text)
    {
        MsgInfo m;
        m.channel = CHAT_CHANNEL_HORN;
        m.sender = _UserId("20002");
        m.senderName = "Bob";
        m.text = text;
        panel->OnMessageHandler(m);
    }

    Game* game = nullptr;
    CGameSession* session = nullptr;
    CGM* cgm = nullptr;
    DlgChatText* bar = nullptr;
    DlgChatControl* panel = nullptr;
    fplayer::character* hornStrip = nullptr;
    fplayer::character* newestLine = nullptr;
};

TEST_F(ChatBarHornTest, TheSameHornAfterAnEmptyOneShowsInTheStripAgain)
{
    Horn("Big sale");
    EXPECT_TRUE(hornStrip->m_visible);
    EXPECT_FALSE(newestLine->m_visible);
    // Without this empty horn the strip would still be showing from the first call, and the last
    // checks would pass even if the repeated horn were ignored.
    Horn("");
    EXPECT_FALSE(hornStrip->m_visible);
    EXPECT_TRUE(newestLine->m_visible);
    Horn("Big sale");
    EXPECT_TRUE(hornStrip->m_visible) << "the horn came again but its strip stayed hidden";
    EXPECT_FALSE(newestLine->m_visible);
    EXPECT_EQ("Big sale", bar->GetHornText());
}

} // namespace test_ChatBarHorn
} // namespace
