// The frozen teammates' bubbles on a match movie of their clips: pinned to the screen's edges,
// one status per teammate and no slot for a fifth, and the blink's timing.
#include "Game/menu/DlgHelpTips.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/app/MatchScreens.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Common/screen/ScreenMetrics.h"
#include "Game/menu/IGM.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "support/ActorPackets.h"
#include "support/BareModel.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/MenuPackFixture.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

namespace helptipstest {

const std::string kTips = "modelchatbubbleicegroup";
// A slot: the head 60 wide, the bubble 200 wide, 50 high.
constexpr int kHeadWidth = 60, kBubbleWidth = 200, kSlotHeight = 50;

std::string Slot(int i)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s.chatbubble%02d", kTips.c_str(), i);
    return name;
}

std::string TipsMovie()
{
    testkit::ClipTreeMovie m("IGM");
    m.Box(kTips, 0, 0, 10, 10);
    for (int i = 1; i <= DlgHelpTips::kSlots; ++i) {
        const std::string s = Slot(i);
        m.Box(s + ".bghead", 0, 0, kHeadWidth, kSlotHeight);
        m.Box(s + ".bghead.displaycallback", 5, 5, 55, 45).Box(s + ".bghead.bgvip", 0, 0, 10, 10);
        m.Box(s + ".chatbubble", 0, 0, kBubbleWidth, kSlotHeight);
        m.Box(s + ".chatbubble.chatpanel01", 0, 0, kBubbleWidth, kSlotHeight);
        m.Box(s + ".chatbubble.chatpanel02", 0, 0, kBubbleWidth, kSlotHeight);
        m.Text(s + ".chatbubble.txtpopwaitchat", 0, 10);
    }
    return m.Bytes();
}

class DlgHelpTipsTest : public testkit::MenuPackFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        Mount({{"ui/IGM.swf", TipsMovie()}});
        saved = {scaling_X_swf, scaling_Y_swf};
        // Screen pixels are movie units.
        scaling_X_swf = scaling_Y_swf = 1.0f;
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        igm = new IGM();
        igm->InitIGM();
        tips = dynamic_cast<DlgHelpTips*>(igm->GetDlg(IGM::DLG_HELP_TIPS));
        ASSERT_NE(nullptr, tips);
    }
    void TearDown() override
    {
        delete igm;
        testkit::DropSingleton<CHudTargetMgr>();
        testkit::DropSingleton<CGameSession>();
        delete game;
        scaling_X_swf = saved.first;
        scaling_Y_swf = saved.second;
        MenuPackFixture::TearDown();
    }
    fplayer::character* Clip(const std::string& path) { return igm->GetMovie()->Find(("IGM." + path).c_str()); }
    float Member(const std::string& path, const char* name)
    {
        fplayer::as_value value;
        Clip(path)->get_member(name, &value);
        return float(value.to_number());
    }

    testkit::UiStrings strings{600};
    Game* game = nullptr;
    CGameSession* session = nullptr;
    IGM* igm = nullptr;
    DlgHelpTips* tips = nullptr;
    std::pair<float, float> saved;
};

// A teammate off the left edge gets the bubble pinned 4 screen pixels in, head first; one at the
// right edge gets the bubble first and the head on its right; the height stays on the screen.
TEST_F(DlgHelpTipsTest, ABubbleIsPinnedInsideTheScreenWithTheHeadTowardsTheEdge)
{
    const float m = ScnXToSwfX(DlgHelpTips::kEdgeMargin), my = ScnYToSwfY(DlgHelpTips::kEdgeMargin);
    const float rightmost = 960 - (m + kBubbleWidth + kHeadWidth);
    const struct {
        float x, y;
        float headX, bubbleX, y_;
        bool toRight;
    } rows[] = {
        {-50, 300, m, m + kHeadWidth, 300, true},
        {400, -20, 400, 400 + kHeadWidth, my, true},
        {950, 700, rightmost + kBubbleWidth, rightmost, 640 - (my + kSlotHeight), false},
    };
    for (const auto& r : rows) {
        tips->SetTipPos(0, {r.x, r.y}, true);
        EXPECT_FLOAT_EQ(r.headX, Member(Slot(1) + ".bghead", "_x")) << r.x;
        EXPECT_FLOAT_EQ(r.bubbleX, Member(Slot(1) + ".chatbubble", "_x")) << r.x;
        EXPECT_FLOAT_EQ(r.y_, Member(Slot(1) + ".chatbubble", "_y")) << r.x;
        EXPECT_EQ(r.toRight, Clip(Slot(1) + ".chatbubble.chatpanel01")->m_visible) << r.x;
        EXPECT_EQ(!r.toRight, Clip(Slot(1) + ".chatbubble.chatpanel02")->m_visible) << r.x;
    }
}

// A call already listed adds nothing; a fifth frozen teammate is listed without a slot; a
// rescue marks the call to end.
TEST_F(DlgHelpTipsTest, EachTeammateIsListedOnceAndAFifthGetsNoSlot)
{
    for (uint64_t guid = 1; guid <= 5; ++guid)
        tips->SetTipStatus(guid, true);
    tips->SetTipStatus(2, true);
    const auto& list = tips->GetStatusList();
    ASSERT_EQ(5u, list.size());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(int(i), list[i].slot);
    EXPECT_EQ(-1, list[4].slot);
    tips->SetTipStatus(3, false);
    EXPECT_FALSE(list[2].show);
    EXPECT_TRUE(tips->IsActive());
    // Without the units of a match every call ends: the slots free and the dialog rests.
    tips->Update(16);
    EXPECT_TRUE(tips->GetStatusList().empty());
    EXPECT_FALSE(tips->IsActive());
    EXPECT_EQ(0u, tips->GetSlot(0).guid);
    EXPECT_FALSE(Clip(Slot(1))->m_visible);
}

// Only a frozen, visible teammate in a match with rescue keeps its bubble: an enemy, a match
// without rescue, a teammate out of its fake death or out of sight ends the call.
TEST_F(DlgHelpTipsTest, OnlyAFrozenVisibleTeammateInARescueMatchKeepsItsBubble)
{
    ObjectServer::newInstance()->AddClient(ObjectMgr::newInstance());
    Hero* hero = testkit::PlaceTestHero({0, 0, 0});
    hero->m_team = 1;
    const struct {
        int team;
        bool rescue, frozen, visible, kept;
    } rows[] = {{1, true, true, true, true},
                {2, true, true, true, false},
                {1, false, true, true, false},
                {1, true, false, true, false},
                {1, true, true, false, false}};
    uint64_t guid = MakeGuid(KIND_PLAYER, 40);
    for (const auto& r : rows) {
        auto* mate = new GameUnit(KIND_PLAYER);
        mate->SetGUID(++guid);
        mate->m_pModel = new testkit::BareModel();
        ObjectMgr::s_instance->AddUnit(mate);
        mate->m_team = r.team;
        mate->m_bFakeDeathCinematic = r.frozen;
        mate->SetVisible(r.visible);
        _can_rescue_teammate = r.rescue;
        tips->SetTipStatus(guid, true);
        tips->Update(16);
        EXPECT_EQ(r.kept, !tips->GetStatusList().empty()) << r.team << r.rescue << r.frozen << r.visible;
        EXPECT_EQ(r.kept, Clip(Slot(1))->m_visible) << r.team << r.rescue << r.frozen << r.visible;
        tips->SetTipStatus(guid, false);
        tips->Update(16);
        delete mate;
    }
    RestoreMatchTuning();
    testkit::DropActorRegistries();
}

// Fading runs three times faster than the frame: full opacity after a third of a second, shown
// for 3 s, faded out in another third, then in again.
TEST_F(DlgHelpTipsTest, TheBubbleBlinksAtThriceTheFrameTimeWhileFading)
{
    DlgHelpTips::_st_freeze_tips_item& item = tips->GetSlot(0);
    item.state = DlgHelpTips::TIP_FADING_IN;
    item.updateStatus(333);
    EXPECT_TRUE(Clip(Slot(1))->m_visible) << "shown as it leaves the idle state";
    EXPECT_FLOAT_EQ(99, Member(Slot(1) + ".chatbubble", "_alpha"));
    item.updateStatus(1);
    EXPECT_FLOAT_EQ(100, Member(Slot(1) + ".chatbubble", "_alpha"));
    EXPECT_EQ(DlgHelpTips::TIP_SHOWN, item.state);
    item.updateStatus(3000);
    EXPECT_EQ(DlgHelpTips::TIP_SHOWN, item.state);
    item.updateStatus(1);
    EXPECT_EQ(DlgHelpTips::TIP_FADING_OUT, item.state);
    item.updateStatus(100);
    EXPECT_FLOAT_EQ(70, Member(Slot(1) + ".chatbubble", "_alpha"));
    item.updateStatus(234);
    EXPECT_EQ(DlgHelpTips::TIP_FADING_IN, item.state);
}

} // namespace helptipstest
