// The trophy showcase through a lobby movie of its clips: the own three-trophy group or a visited
// owner's two, the guild slot's default trophy and name without a guild, the honour slot's pose
// and camera by honour level, the play button's way to the contest page (not while visiting),
// the help buttons opening the explanation panel, and no reaction while a server wait runs.
#include "Game/menu/DlgTrophyShow.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/menu/CRankMgr.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgOtherAquarium.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/LobbyScreenFixture.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/User.h"
#include "vkrn_client/UserCache.h"

#include <gtest/gtest.h>

#include <string>

namespace {
namespace test_TrophyShowcaseTest {

// The lobby's number for the showcase dialog. SetUp casts what it finds there, so a wrong number
// fails the setup instead of a later check.
constexpr unsigned kShowcaseSlot = 62;

// Both groups use the same child names, so one builder serves all five slots. The buttons get
// three frames, and x is the left edge of a slot 200 wide.
void AddSlot(testkit::ClipTreeMovie& m, const std::string& slot, int x)
{
    m.Box(slot, x, 100, x + 200, 400).Box(slot + ".displaycallback01", x + 20, 140, x + 180, 300);
    m.Box(slot + ".btnplaygame01", x + 40, 350, x + 160, 390, 3).Box(slot + ".btntip01", x + 170, 100, x + 200, 130, 3);
    m.Text(slot + ".txt", x, 100).Text(slot + ".txtmedal01", x, 310).Text(slot + ".txtmedal02", x, 330);
}

std::string ShowcaseMovie()
{
    testkit::ClipTreeMovie m("LGM");
    const std::string s = "modeltrophy";
    m.Box(s, 0, 0, 960, 640).Box(s + ".btn", 0, 0, 960, 640).Box(s + ".bgblack", 0, 0, 960, 640);
    m.Text(s + ".txttitle", 300, 20).Text(s + ".txttop", 300, 60);
    m.Box(s + ".btnplaygame", 380, 560, 580, 620, 3).Text(s + ".btnplaygame.text", 390, 570);
    m.Box(s + ".btnWindowClose", 900, 10, 950, 60, 3);
    // The groups of three and of two cover the same area, so exactly one of them may be visible at
    // a time.
    m.Box(s + ".sange", 0, 100, 960, 400).Box(s + ".liangge", 0, 100, 960, 400);
    // Left edges are 60, 360 and 660, so the last slot ends at 860 within the width of 960.
    for (int n = 1; n <= 3; ++n)
        AddSlot(m, s + ".sange.jiangbei0" + std::to_string(n), 60 + 300 * (n - 1));
    for (int n = 1; n <= 2; ++n)
        AddSlot(m, s + ".liangge.jiangbei0" + std::to_string(n), 200 + 300 * (n - 1));
    // Here the explanation panel is a child of the showcase clip, so its buttons are reached
    // through the showcase's own click handler.
    const std::string help = s + ".bgtrophyexplain";
    m.Box(help, 200, 100, 760, 460).Text(help + ".txttitle", 300, 110);
    m.Box(help + ".btnWindowClose", 710, 104, 754, 148, 3).Box(help + ".btnplaygame", 400, 400, 560, 450, 3);
    m.Text(help + ".btnplaygame.text", 410, 412);
    for (int n = 1; n <= 5; ++n) {
        const std::string q = help + ".quyu0" + std::to_string(n);
        m.Box(q, 210, 160, 300, 390).Box(q + ".displaycallback01", 220, 170, 290, 250);
        m.Text(q + ".text01", 210, 260).Text(q + ".txtsh01", 210, 296);
    }
    m.Text(help + ".quyu05.textdes", 210, 340);
    m.Box("bisaicaidan", 0, 0, 960, 640);
    m.Box("moduleaquarium", 0, 0, 960, 640);
    return m.Bytes();
}

class TrophyShowcaseTest : public testkit::LobbyScreenFixture {
protected:
    void SetUp() override
    {
        SetUpLobby(ShowcaseMovie());
        CRankMgr::newInstance();
        // The cast yields null for an absent dialog or one of another type, and the check below
        // then ends the setup before a test can use it.
        show = dynamic_cast<DlgTrophyShow*>(lgm->GetDlg(kShowcaseSlot));
        ASSERT_NE(nullptr, show);
        // Levels 0 to 4; group 1 starts at level 2.
        game->m_honour.levels = {{5101, 0}, {5102, 10}, {5103, 20}, {5104, 30}, {5105, 40}};
        // Levels 0 and 1 form group 0, levels 2 to 4 group 1. A level is also the index into the
        // list above, so level 3 stands for trophy 5104.
        game->m_honour.groups = {0, 2};
    }
    void TearDown() override
    {
        testkit::DropSingleton<CRankMgr>();
        LobbyScreenFixture::TearDown();
    }
    // The own level is read from attribute 34 of the current user, unlike a visited owner's, which
    // comes from the visit screen.
    void SetOwnHonour(int level)
    {
        session->m_client.GetCurUser().m_attrs[34] = ObjAttrValue::Make(ObjAttrValue::T_INT32, int32_t(level));
    }
    // A visit to user 20002 whose honour level the visit screen holds.
    void Visit(int honour)
    {
        auto* visit = dynamic_cast<DlgOtherAquarium*>(lgm->GetDlg(LGM::DLG_OTHER_AQUARIUM));
        // A failure here returns from this helper only. The visiting flag is set last, so it then
        // stays unset.
        ASSERT_NE(nullptr, visit);
        visit->m_ownerGuid = "20002";
        visit->SetOwnerHonor(0, honour);
        UserInfo_V2 owner;
        owner.m_userId = "20002";
        // Caching the owner's record is what makes the trophies appear. The test for an owner
        // without a record sets the same fields but leaves out this step.
        session->m_client.GetUserCache().UpdateUser(owner, vkrn::USER_MASK_ALL);
        game->m_bVisitingOtherAquarium = true;
    }
    int FrameOf(const std::string& path)
    {
        fplayer::character* clip = Clip(path);
        // Frame 0 is a valid answer, so an absent clip is reported as -1.
        return clip ? clip->get_current_frame() : -1;
    }
    bool Click(const std::string& path)
    {
        // The handler is called directly with the clip, without any hit test, so overlapping boxes
        // in the movie don't matter. False means either an absent clip or a click that the handler
        // didn't take.
        fplayer::character* clip = Clip(path);
        return clip && show->onClickedGeneral(nullptr, clip, 0, RoradeVO::Cursor());
    }
    void Press(const std::string& path)
    {
        // An absent clip is passed over silently, so callers check the effect of a press by the
        // button's frame.
        if (fplayer::character* clip = Clip(path))
            show->onPressedGeneral(nullptr, clip, 0, RoradeVO::Cursor());
    }
    bool ContestPageShown()
    {
        DlgBase* page = lgm->GetDlg(LGM::DLG_NEW_COMPETITION);
        // A page that was never created counts as not shown.
        return page && page->IsShow();
    }

    // The captions 2168 and 2163 are the same ids that the explanation panel uses for its guild
    // and honour titles.
    testkit::UiStrings strings{2200,
                               {{994, "No guild"},
                                {2164, "Showcase"},
                                {2191, "Weekly trophy"},
                                {2192, "Honour trophy"},
                                {2168, "Guild trophies"},
                                {2162, "Weekly trophies"},
                                {2163, "Honour trophies"},
                                {1562, "Play"}}};
    DlgTrophyShow* show = nullptr;
};

TEST_F(TrophyShowcaseTest, OwnAndVisitedAquariumsShowTheirGroupsAndPlayButton)
{
    const struct {
        bool visiting;
        bool own;
        int playFrame;
    } cases[] = {{false, true, 0}, {true, false, 2}, {false, true, 0}};
    // The own aquarium comes again after the visit, to prove that the group and the button's frame
    // 2 are switched back.
    for (const auto& c : cases) {
        if (c.visiting)
            Visit(0);
        else
            game->m_bVisitingOtherAquarium = false;
        // The visiting flag has to be set before this call, as the checks below depend on the
        // state the dialog was shown with.
        show->Show(true);
        EXPECT_EQ(c.own, show->IsOwn()) << c.visiting;
        EXPECT_EQ(c.own, Visible("modeltrophy.sange")) << c.visiting;
        EXPECT_EQ(!c.own, Visible("modeltrophy.liangge")) << c.visiting;
        EXPECT_EQ(c.playFrame, FrameOf("modeltrophy.btnplaygame")) << c.visiting;
        show->Show(false);
    }
    // Both groups carry their kinds' titles and captions.
    EXPECT_EQ("Weekly trophy", Text("modeltrophy.sange.jiangbei01.txt"));
    // In the own group clip 01 is the guild slot, though its title is the weekly one. The visited
    // group has no guild slot, so there clip 01 is the week trophy.
    EXPECT_EQ("Guild trophies", Text("modeltrophy.sange.jiangbei01.txtmedal02"));
    EXPECT_EQ("Honour trophy", Text("modeltrophy.sange.jiangbei03.txt"));
    EXPECT_EQ("Weekly trophies", Text("modeltrophy.liangge.jiangbei01.txtmedal02"));
    EXPECT_EQ("Honour trophies", Text("modeltrophy.liangge.jiangbei02.txtmedal02"));
    EXPECT_EQ("Play", Text("modeltrophy.btnplaygame.text"));
}

TEST_F(TrophyShowcaseTest, WithoutAGuildTheGuildSlotShowsTheDefaultTrophyAndNoGuild)
{
    show->Show(true);
    const DlgTrophyShow::st_item& guild = show->OwnerSlot(DlgTrophyShow::KIND_GUILD);
    // Index 5 is the default guild trophy, the same one a guild gets when no reward rule matches.
    EXPECT_EQ(5, show->GuildTrophyIndex());
    EXPECT_EQ(1735, guild.protoId);
    EXPECT_FLOAT_EQ(0.4f, guild.scale);
    EXPECT_FALSE(guild.honourCamera);
    EXPECT_EQ("No guild", Text("modeltrophy.sange.jiangbei01.txtmedal01"));
    // No week trophy won: the default one, drawn larger.
    const DlgTrophyShow::st_item& week = show->OwnerSlot(DlgTrophyShow::KIND_WEEK);
    EXPECT_EQ(1735, week.protoId);
    EXPECT_FLOAT_EQ(0.4f, week.scale);
    EXPECT_FALSE(week.honourCamera);
}

TEST_F(TrophyShowcaseTest, TheHonourSlotPosesByLevelInsideItsGroup)
{
    // The pose is the distance from the first level of the group: level 3 gives 3 - 2 = 1, level 4
    // gives 2, and level 1 in group 0 gives 1. Level 0 has pose -1 and no honour camera, and a
    // negative level is treated as level 0.
    const struct {
        bool visiting;
        int level;
        int proto;
        int pose;
        bool honourCamera;
    } cases[] = {
        {false, 0, 5101, -1, false}, {false, 3, 5104, 1, true}, {false, 1, 5102, 1, true},
        {false, -2, 5101, -1, false}, {true, 0, 5101, -1, false}, {true, 4, 5105, 2, true},
    };
    for (const auto& c : cases) {
        // The level goes where each mode looks for it: to the visit screen for a visit, to the
        // user's attribute otherwise. Both must lead to the same trophy and pose.
        if (c.visiting)
            Visit(c.level);
        else {
            game->m_bVisitingOtherAquarium = false;
            SetOwnHonour(c.level);
        }
        show->Show(true);
        // The own and the visited group keep separate slot data, so the slot has to be taken from
        // the group on show.
        const DlgTrophyShow::st_item& slot = c.visiting ? show->VisitorSlot(DlgTrophyShow::KIND_HONOUR)
                                                        : show->OwnerSlot(DlgTrophyShow::KIND_HONOUR);
        EXPECT_EQ(c.proto, slot.protoId) << c.visiting << " " << c.level;
        EXPECT_EQ(c.pose, slot.pose) << c.visiting << " " << c.level;
        EXPECT_EQ(c.honourCamera, slot.honourCamera) << c.visiting << " " << c.level;
        EXPECT_FLOAT_EQ(0.4f, slot.scale);
        show->Show(false);
    }
}

TEST_F(TrophyShowcaseTest, AVisitWithoutTheOwnersRecordShowsNoTrophies)
{
    auto* visit = dynamic_cast<DlgOtherAquarium*>(lgm->GetDlg(LGM::DLG_OTHER_AQUARIUM));
    ASSERT_NE(nullptr, visit);
    visit->m_ownerGuid = "20009";
    // Level 3 would normally give trophy 5104 in pose 1. Zero and -1 below therefore come from the
    // owner's absent record, not from a low level.
    visit->SetOwnerHonor(0, 3);
    game->m_bVisitingOtherAquarium = true;
    show->Show(true);
    const DlgTrophyShow::st_item& honour = show->VisitorSlot(DlgTrophyShow::KIND_HONOUR);
    EXPECT_EQ(0, honour.protoId);
    EXPECT_EQ(-1, honour.pose);
    EXPECT_FALSE(honour.honourCamera);
    const DlgTrophyShow::st_item& week = show->VisitorSlot(DlgTrophyShow::KIND_WEEK);
    EXPECT_EQ(0, week.protoId);
    // An empty week slot keeps the scale 0.3, while the default trophy in the own aquarium is
    // drawn at 0.4.
    EXPECT_FLOAT_EQ(0.3f, week.scale);
    EXPECT_EQ("", Text("modeltrophy.liangge.jiangbei02.txtmedal01"));
}

TEST_F(TrophyShowcaseTest, PlayLeadsToTheContestPageOnlyInTheOwnAquarium)
{
    Visit(1);
    show->Show(true);
    Press("modeltrophy.btnplaygame");
    // Frame 2 is the look the button gets during a visit. A press would move it to frame 1, so an
    // unchanged 2 shows the press was ignored.
    EXPECT_EQ(2, FrameOf("modeltrophy.btnplaygame")) << "no pressed look while visiting";
    Click("modeltrophy.btnplaygame");
    EXPECT_FALSE(ContestPageShown());
    show->Show(false);

    // The dialog was hidden first and is shown again with the flag cleared, which makes the button
    // live: a press now gives frame 1 and a click opens the page.
    game->m_bVisitingOtherAquarium = false;
    show->Show(true);
    Press("modeltrophy.btnplaygame");
    EXPECT_EQ(1, FrameOf("modeltrophy.btnplaygame"));
    Click("modeltrophy.btnplaygame");
    EXPECT_TRUE(ContestPageShown());
}

TEST_F(TrophyShowcaseTest, HelpAndSlotPlayButtonsOpenThePanelOnTheirKind)
{
    // The modes are 0 for guild, 1 for week and 2 for honour. A slot's play button opens the panel
    // just as its help button does.
    const struct {
        const char* button;
        int mode;
    } cases[] = {{"sange.jiangbei01.btntip01", 0}, {"sange.jiangbei02.btnplaygame01", 1},
                 {"sange.jiangbei03.btntip01", 2}};
    for (const auto& c : cases) {
        show->Show(true);
        EXPECT_TRUE(Click(std::string("modeltrophy.") + c.button)) << c.button;
        EXPECT_TRUE(show->Help().IsVisible()) << c.button;
        EXPECT_EQ(c.mode, show->Help().mode) << c.button;
        show->Show(false);
        // The panel is hidden by hand between cases, so that a visible panel in the next one can
        // only come from its own click.
        SetClipVisible(Clip("modeltrophy.bgtrophyexplain"), false);
    }
}

// The panel's own close button closes the panel and leaves the showcase open.
TEST_F(TrophyShowcaseTest, ThePanelsCloseButtonClosesThePanelOnly)
{
    show->Show(true);
    ASSERT_TRUE(Click("modeltrophy.sange.jiangbei01.btntip01"));
    // Without this check a panel that never opened would also pass as closed below.
    ASSERT_TRUE(show->Help().IsVisible());
    Press("modeltrophy.bgtrophyexplain.btnWindowClose");
    // The click is given to the showcase, which has to pass it to the panel and report it as
    // handled without taking it as its own close button.
    EXPECT_TRUE(Click("modeltrophy.bgtrophyexplain.btnWindowClose"));
    EXPECT_FALSE(show->Help().IsVisible());
    EXPECT_TRUE(show->IsShow());
}

TEST_F(TrophyShowcaseTest, NothingReactsWhileAServerWaitRuns)
{
    show->Show(true);
    // Any running wait is enough for this test; no callbacks are given because it is cancelled
    // below.
    UIWaitMgr::instance()->StartWait(117, 30000, "", nullptr, nullptr, nullptr, nullptr, false);
    // The results of both clicks are ignored. What counts is that the dialog stays open and the
    // panel stays closed.
    Click("modeltrophy.btnWindowClose");
    Click("modeltrophy.sange.jiangbei03.btntip01");
    EXPECT_TRUE(show->IsShow());
    EXPECT_FALSE(show->Help().IsVisible());
    // The same close click works once the wait is gone, which proves that the wait was what
    // blocked it.
    UIWaitMgr::instance()->CancelAll();
    Click("modeltrophy.btnWindowClose");
    EXPECT_FALSE(show->IsShow());
}

} // namespace test_TrophyShowcaseTest
} // namespace
