// The world horn banner on an overlay movie of its clips: a short message stays put, a long one
// rolls with its pauses, a new message restarts the roll, an empty one hides the banner, and each
// kind shows in or out of matches.
#include "Game/menu/DlgWorldHorn.h"

#include "Game/Network/CGameSession.h"
#include "Game/engine/2d/RollTextMgr.h"
#include "Game/game/Game.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/MenuCGM.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/MenuPackFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {
namespace test_DlgWorldHorn {

// The text starts near the right end, so a line wider than the 155 pixels left rolls.
constexpr int kTextX = 800;

// Builds the one movie the fixture mounts. The mask ends at x 955 and the text is placed at
// kTextX, 800, which leaves the 155 pixels that the roll test asserts against; change either
// number and that assertion must follow.
std::string HornMovie()
{
    testkit::ClipTreeMovie m("CGM");
    m.Box("dlghorn.bghorn.bg", 0, 0, 960, 34);
    m.Box("dlghorn.bghorn.mask_horn", 40, 0, 955, 34);
    m.MeasuredText("dlghorn.bghorn.textAD", 0, 4);
    m.Place("dlghorn.bghorn.textAD", kTextX, 0);
    return m.Bytes();
}

// Owns the game objects the banner needs, while horn is only a pointer into the CGM and dies with
// it. The movie is mounted before the CGM is initialised, so that the dialog can find its clips.
class DlgWorldHornTest : public testkit::MenuPackFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        Mount({{"ui/CGM.swf", HornMovie()}});
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        RollTextMgr::newInstance();
        cgm = CGM::newInstance();
        cgm->Init(0);
        horn = dynamic_cast<DlgWorldHorn*>(cgm->GetDlg(CGM::DLG_WORLD_HORN));
        // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, so the
        // tests use horn and its text without checking them.
        ASSERT_NE(nullptr, horn);
        ASSERT_NE(nullptr, horn->m_pText);
    }
    void TearDown() override
    {
        // Teardown runs in reverse order of creation: the CGM goes first, while the roll manager
        // and session it was built after still exist.
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<RollTextMgr>();
        testkit::DropSingleton<CGameSession>();
        delete game;
        MenuPackFixture::TearDown();
    }
    // Steps the roll manager before the dialog, both by the same time, so the dialog updates after
    // the roll has advanced.
    void Frame(int ms)
    {
        RollTextMgr::s_instance->Update(ms);
        horn->Update(ms);
    }
    float TextX() { return GetClipMember(horn->m_pText, "_x"); }
    void EnterMatch(bool in) { session->m_gameRoom.m_roomId = in ? 7 : 0; }

    Game* game = nullptr;
    CGameSession* session = nullptr;
    CGM* cgm = nullptr;
    DlgWorldHorn* horn = nullptr;
};

TEST_F(DlgWorldHornTest, AShortMessageStaysAndALongOneRollsWithPauses)
{
    horn->SetWorldHornMsg("short", DlgWorldHorn::WH_ALWAYS);
    EXPECT_TRUE(horn->IsShow());
    EXPECT_LT(horn->m_rollHandle, 0) << "fits: no roll";
    // Far longer than the start pause bracketed below, so a message that rolled would have moved
    // by now.
    Frame(5000);
    EXPECT_FLOAT_EQ(kTextX, TextX());

    const std::string long_(60, 'w');
    horn->SetWorldHornMsg(long_.c_str(), DlgWorldHorn::WH_ALWAYS);
    ASSERT_GT(horn->m_textWidth, 955 - kTextX);
    ASSERT_GE(horn->m_rollHandle, 0);
    // Brackets the start pause: no movement at 2900 ms in total, but some by 4100 ms.
    Frame(2900);
    EXPECT_FLOAT_EQ(kTextX, TextX()) << "waits at the start";
    Frame(200);
    Frame(1000);
    EXPECT_LT(TextX(), kTextX) << "then moves left";
    const float rolled = TextX();

    // The added letter makes the text differ from the one rolling, and no frame runs before the
    // position is checked, so the call itself must reset it.
    horn->SetWorldHornMsg((long_ + "x").c_str(), DlgWorldHorn::WH_ALWAYS);
    EXPECT_FLOAT_EQ(kTextX, TextX()) << "a new message starts again at the start";
    EXPECT_LT(rolled, kTextX);
}

TEST_F(DlgWorldHornTest, EachKindShowsInOrOutOfMatchesAndAnEmptyMessageHides)
{
    const struct {
        int type;
        bool outside, inside;
    } cases[] = {{DlgWorldHorn::WH_ALWAYS, true, true},
                 {DlgWorldHorn::WH_OUT_OF_MATCH, true, false},
                 {DlgWorldHorn::WH_IN_MATCH, false, true}};
    // The text is the same for each kind, so a change of kind alone must take effect. Entering or
    // leaving a match sends no new message; the next frame has to pick it up.
    for (const auto& c : cases) {
        EnterMatch(false);
        horn->SetWorldHornMsg("news", c.type);
        Frame(16);
        EXPECT_EQ(c.outside, horn->m_pBanner->m_visible) << c.type;
        EXPECT_EQ(c.outside, horn->IsShowWorldHorn()) << c.type;
        EnterMatch(true);
        Frame(16);
        EXPECT_EQ(c.inside, horn->m_pBanner->m_visible) << c.type;
        EXPECT_EQ(c.inside, horn->IsShowWorldHorn()) << c.type;
        EnterMatch(false);
        Frame(16);
        EXPECT_EQ(c.outside, horn->m_pBanner->m_visible) << "back from the match, type " << c.type;
    }
    // Outside a match and with the kind that shows everywhere, only the empty text can be what
    // hides the banner.
    horn->SetWorldHornMsg("", DlgWorldHorn::WH_ALWAYS);
    EXPECT_FALSE(horn->IsShow());
    EXPECT_FALSE(horn->IsShowWorldHorn());
}

// Sends through the CGM instead of the dialog, so the routing by channel is covered too: type 208
// arrives as the out-of-match kind and type 0 as the one that always shows.
TEST_F(DlgWorldHornTest, ChannelThirteenReachesTheBannerWithItsKind)
{
    MsgInfo msg;
    msg.channel = 13;
    msg.type = 208;
    msg.text = "sale";
    cgm->ReceiveMsg(msg);
    EXPECT_EQ("sale", horn->GetMessage());
    EXPECT_EQ(DlgWorldHorn::WH_OUT_OF_MATCH, horn->GetType());
    msg.type = 0;
    cgm->ReceiveMsg(msg);
    EXPECT_EQ(DlgWorldHorn::WH_ALWAYS, horn->GetType());
}

} // namespace test_DlgWorldHorn
} // namespace
