// The lottery's chest draw through a lobby movie of the chest page: what a tap on a chest pays
// and sends, the chosen chest and then the others opening with their prizes, the result and
// the tap that leaves it, a refused draw, and the key price the menu bar shows.
#include "Game/Network/CGameSession.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/engine/3d/Model.h"
#include "Game/menu/DlgLottery.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/menu/InterruptMgr.h"
#include "authoring/ShapeModels.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/MenuPackFixture.h"
#include "support/OverlayMovie.h"
#include "support/SentPackets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {
namespace test_DlgLotteryDrawTest {

std::string Two(int n)
{
    return (n < 10 ? "0" : "") + std::to_string(n);
}

std::string ChestMovie()
{
    testkit::ClipTreeMovie m("LGM");
    m.Box("modellottery", 0, 0, 960, 640);
    m.Box("modellottery.btnback", 10, 10, 90, 60, 3);
    for (int k = 1; k <= 6; ++k) {
        const int x = 100 + (k - 1) * 130;
        m.Box("modellottery.bgcallbackgroup.displaycallback" + Two(k), x, 100, x + 120, 220);
        m.Box("modellottery.bgcallbackgroup.btn" + Two(k), x, 100, x + 120, 220);
        m.Box("modellottery.bgcallbackgroup.bglight" + Two(k), x, 100, x + 120, 220);
        m.Box("modellottery.bgrewardgroup.bgreward" + Two(k), x, 220, x + 120, 250);
        m.Text("modellottery.bgrewardgroup.bgreward" + Two(k) + ".text", x, 220);
        m.Text("modellottery.bgrewardgroup.bgreward" + Two(k) + ".text02", x, 235);
    }
    return m.Bytes();
}

// A bubble for prizes without a model of their own.
std::string Bubble()
{
    authoring::ShapeModelSpec spec;
    spec.boxes.push_back(authoring::ShapeBox{"bubble"});
    spec.dummies.push_back(authoring::ShapeDummy{"subModel"});
    spec.textured = true;
    return authoring::ShapeModelBytes(spec);
}

std::string Box()
{
    authoring::ShapeModelSpec spec;
    spec.boxes.push_back(authoring::ShapeBox{"box"});
    spec.dummies.push_back(authoring::ShapeDummy{"star-node"});
    spec.dummies.push_back(authoring::ShapeDummy{"bingo-node"});
    return authoring::ShapeModelBytes(spec);
}

Store Prize(uint32_t id)
{
    Store row;
    row.id = id;
    row.goodsCount = 1;
    row.goodsKind[0] = 5;
    row.goodsId[0] = int32_t(id);
    return row;
}

class DlgLotteryDrawTest : public testkit::MenuPackFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        Mount({{"ui/LGM.swf", ChestMovie()}, {"ui/CGM.swf", testkit::OverlayMovie()}, {LotteryChest::kBoxModel, Box()},
               {"model/item/item_bubble/item_bubble.bdae", Bubble()}});
        game = new Game(nullptr, nullptr);
        game->SetCurUser(new GameRoomUser());
        game->m_aquariumCapacity = 10;
        session = CGameSession::newInstance();
        session->m_sendTap = [this](const INetPacket& p) {
            sent.push_back({p.GetOpcode(), std::string((const char*)p.Data(), p.Size())});
        };
        session->m_client.GetCurUser().m_currency1 = 100;
        ObjectMgr::newInstance();
        Aquarium::newInstance();
        UIWaitMgr::newInstance();
        cgm = CGM::newInstance();
        cgm->Init(0);
        lgm = LGM::newInstance();
        lgm->Init(0);
        dlg = dynamic_cast<DlgLottery*>(lgm->GetDlg(LGM::DLG_LOTTERY));
        ASSERT_NE(nullptr, dlg);
        // Kind 1 costs 30 reefgem; four chests a draw.
        _st_lotto_ask_info& info = game->m_lottoAskInfo;
        info.shellNum = 4;
        info.typeNum = 6;
        info.currencyInfo.resize(7);
        info.currencyInfo[1].currencyKind = 1;
        info.currencyInfo[1].currencyType = 30;
        info.currencyInfo[1].fragmentItemId = DlgLottery::kFragmentItemId;
        info.currencyInfo[1].fragmentNum = 2;
    }
    void TearDown() override
    {
        lgm->Release();
        testkit::DropSingleton<LGM>();
        cgm->Release();
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<Aquarium>();
        testkit::DropSingleton<ObjectMgr>();
        testkit::DropSingleton<UIWaitMgr>();
        testkit::DropSingleton<InterruptMgr>();
        testkit::DropSingleton<CGameSession>();
        delete game;
        MenuPackFixture::TearDown();
    }
    int Draws() const
    {
        int n = 0;
        for (const testkit::SentPacket& p : sent)
            n += p.code == 114 ? 1 : 0;
        return n;
    }
    std::vector<int> States() const
    {
        std::vector<int> states;
        for (int k = 0; k < dlg->ChestsInDraw(); ++k)
            states.push_back(dlg->m_chests[k].m_state);
        return states;
    }
    // Every chest's current animation has played to its end.
    void EndAnimations()
    {
        for (LotteryChest& chest : dlg->m_chests)
            if (chest.m_box)
                chest.m_box->SetFlags(chest.m_box->GetFlags() | Model::MF_MAIN_ENDED);
    }
    void Step(int ms, int times = 1)
    {
        // What a frame starts has played to its end by the next.
        for (int i = 0; i < times; ++i) {
            dlg->Update(ms);
            EndAnimations();
        }
    }
    bool Shown(const std::string& path)
    {
        const fplayer::character* c = lgm->GetMovie()->Find(("LGM.modellottery." + path).c_str());
        return c && c->m_visible;
    }

    Game* game = nullptr;
    CGameSession* session = nullptr;
    CGM* cgm = nullptr;
    LGM* lgm = nullptr;
    DlgLottery* dlg = nullptr;
    std::vector<testkit::SentPacket> sent;
};

// A chest draw is sent only when it can be paid: not with a full aquarium, not with too few
// substitute items (which switches the substitute off), not without the money.
TEST_F(DlgLotteryDrawTest, AChestDrawIsSentOnlyWhenItCanBePaid)
{
    const struct {
        const char* name;
        int capacity;
        bool substitute;
        int reefgem;
        int draws;
    } cases[] = {
        {"full aquarium", 0, false, 100, 0},
        {"substitute short", 10, true, 100, 0},
        {"money short", 10, false, 29, 0},
        {"paid", 10, false, 30, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        dlg->m_drawing = false;
        dlg->SetLottoTypeState(1);
        ASSERT_EQ(1, dlg->m_curKind);
        game->m_aquariumCapacity = c.capacity;
        dlg->m_useSubstitute = c.substitute;
        session->m_client.GetCurUser().m_currency1 = uint32_t(c.reefgem);
        dlg->DrawChest(1);
        EXPECT_EQ(c.draws, Draws());
        EXPECT_EQ(c.draws == 1, dlg->m_drawing);
        if (c.substitute)
            EXPECT_FALSE(dlg->m_useSubstitute);
    }
    // The tapped chest shakes while the others stop; the draw names chest, kind and no substitute.
    EXPECT_EQ((std::vector<int>{LotteryChest::STOPPED, LotteryChest::SHAKING, LotteryChest::STOPPED,
                                LotteryChest::STOPPED}),
              States());
    ASSERT_EQ(1, Draws());
    EXPECT_TRUE(UIWaitMgr::s_instance && UIWaitMgr::s_instance->IsWaiting(DlgLottery::kDrawWait));
    dlg->DrawChest(2);
    EXPECT_EQ(1, Draws()) << "no second draw while one runs";
}

// The chosen chest opens with its prize, then the others; the result comes once all stand open
// with their prizes up, and a tap leaves it only after the chosen chest stood open a second.
TEST_F(DlgLotteryDrawTest, TheChosenChestOpensThenTheOthersAndTheResultWaitsASecondForATap)
{
    dlg->SetLottoTypeState(1);
    dlg->DrawChest(2);
    // Fewer prizes than chests: the last chest opens without one.
    std::vector<Store> prizes = {Prize(11), Prize(12), Prize(13)};
    dlg->SetLottoReward(prizes, true, false);
    prizes.clear();
    ASSERT_EQ(3u, dlg->m_prizes.size()) << "a copy of the reply";
    // The box of the test has no animations: each state's animation ends as it starts.
    LotteryChest& chosen = dlg->m_chests[2];
    Step(16);
    EXPECT_GE(chosen.m_state, LotteryChest::OPEN_SELECT);
    EXPECT_EQ(LotteryChest::STOPPED, dlg->m_chests[0].m_state);
    Step(16);
    ASSERT_EQ(LotteryChest::OPENED, chosen.m_state);
    ASSERT_NE(nullptr, chosen.m_prize.model.get());
    // The light comes once the chosen prize has risen half its time; the others wait for all of it.
    while (chosen.m_floatTimer * 2 <= chosen.m_floatDuration)
        Step(100);
    Step(16);
    EXPECT_TRUE(Shown("bgcallbackgroup.bglight03"));
    EXPECT_FALSE(Shown("bgcallbackgroup.bglight01"));
    EXPECT_EQ(LotteryChest::STOPPED, dlg->m_chests[0].m_state);
    while (chosen.m_floatTimer < chosen.m_floatDuration)
        Step(100);
    Step(16);
    EXPECT_GE(dlg->m_chests[0].m_state, LotteryChest::OPEN_NORMAL);
    EXPECT_GE(dlg->m_chests[3].m_state, LotteryChest::OPEN_NORMAL);
    EXPECT_NE(LotteryChest::OPEN_SELECT, dlg->m_chests[0].m_state);
    EXPECT_FALSE(dlg->m_resultShown) << "the others' prizes still rise";
    for (int i = 0; i < 40 && !dlg->m_resultShown; ++i)
        Step(100);
    EXPECT_TRUE(dlg->m_resultShown);
    EXPECT_TRUE(Shown("bgrewardgroup.bgreward01"));
    EXPECT_FALSE(Shown("bgrewardgroup.bgreward04")) << "no prize, no name plate";
    EXPECT_EQ(nullptr, dlg->m_chests[3].m_prize.model.get());
    // The chosen chest has stood open since the second step.
    dlg->m_openedTime = 999;
    EXPECT_FALSE(dlg->LeaveResult());
    dlg->m_openedTime = 1000;
    EXPECT_TRUE(dlg->LeaveResult());
    EXPECT_FALSE(dlg->m_drawing);
    EXPECT_EQ((std::vector<int>(4, LotteryChest::IDLE)), States());
}

// More prizes than chests give prizes to the existing chests only.
TEST_F(DlgLotteryDrawTest, MorePrizesThanChestsGoToTheChestsThereAre)
{
    game->m_lottoAskInfo.shellNum = 2;
    dlg->SetLottoTypeState(1);
    dlg->DrawChest(0);
    std::vector<Store> prizes = {Prize(11), Prize(12), Prize(13), Prize(14)};
    dlg->SetLottoReward(prizes, true, false);
    Step(16);
    EXPECT_NE(nullptr, dlg->m_chests[1].m_prize.model.get());
    EXPECT_EQ(nullptr, dlg->m_chests[2].m_prize.model.get());
    EXPECT_EQ(nullptr, dlg->m_chests[2].m_box.get());
}

// A refused draw asks to confirm and then goes back to the chest page.
TEST_F(DlgLotteryDrawTest, ARefusedDrawGoesBackToTheChestPageOnceConfirmed)
{
    dlg->SetLottoTypeState(1);
    dlg->DrawChest(0);
    ASSERT_TRUE(dlg->m_drawing);
    dlg->SetLottoSuccessOrNot(false);
    int32_t answer = 10;
    dlg->CallBackToOrigDlgLotto(&answer);
    EXPECT_FALSE(dlg->m_drawing);
    EXPECT_EQ(-1, dlg->m_curKind);
    EXPECT_EQ(nullptr, dlg->m_chests[0].m_box.get());
}

// The back button: refused while a reply is awaited or a draw runs, nothing while a result
// shows; a kind page goes back to the chest page and the chest page to the screen that opened it.
TEST_F(DlgLotteryDrawTest, BackIsRefusedWhileDrawingAndGoesBackAPageAtATime)
{
    game->SetLottoInfoNeedRefresh(false);
    DlgBase opener(lgm, "modellottery.btnback");
    dlg->Show(true);
    dlg->SetLastDlg(&opener);
    ASSERT_TRUE(dlg->IsOnChestPage());
    dlg->OpenEntry(1);
    ASSERT_FALSE(dlg->IsOnChestPage());
    dlg->DrawChest(0);
    ASSERT_TRUE(dlg->m_drawing);
    dlg->OnClickCommonBack();
    EXPECT_FALSE(dlg->IsOnChestPage()) << "refused while the reply is awaited";
    UIWaitMgr::s_instance->CancelWait(DlgLottery::kDrawWait);
    dlg->OnClickCommonBack();
    EXPECT_FALSE(dlg->IsOnChestPage()) << "refused while drawing";
    dlg->m_resultShown = true;
    dlg->m_drawing = false;
    dlg->OnClickCommonBack();
    EXPECT_FALSE(dlg->IsOnChestPage()) << "nothing while a result shows";
    dlg->m_resultShown = false;
    dlg->OnClickCommonBack();
    EXPECT_TRUE(dlg->IsOnChestPage());
    EXPECT_FALSE(Shown("bgcallbackgroup.btn01")) << "the chests go with their page";
    EXPECT_TRUE(dlg->IsShow());
    dlg->OnClickCommonBack();
    EXPECT_FALSE(dlg->IsShow());
    EXPECT_EQ(nullptr, dlg->GetLastDlg());
}

TEST_F(DlgLotteryDrawTest, TheKeyPriceIsTheFirstChestKindPaidInKeys)
{
    EXPECT_EQ(6, DlgLottery::GetKeyCurrency()) << "no kind paid in keys";
    game->m_lottoAskInfo.currencyInfo[6].currencyKind = 0;
    game->m_lottoAskInfo.currencyInfo[6].currencyType = 9;
    EXPECT_EQ(9, DlgLottery::GetKeyCurrency());
    game->m_lottoAskInfo.currencyInfo[2].currencyKind = 0;
    game->m_lottoAskInfo.currencyInfo[2].currencyType = 4;
    EXPECT_EQ(4, DlgLottery::GetKeyCurrency());
}

// Taps on the kind page: a chest's button draws, taps while the reply is awaited are refused,
// and a tap during the opening hurries every chest to the end of its animation.
TEST_F(DlgLotteryDrawTest, AChestTapDrawsAndATapWhileOpeningHurriesTheChests)
{
    dlg->SetLottoTypeState(1);
    auto tap = [&](const std::string& path) {
        fplayer::character* ch = lgm->GetMovie()->Find(("LGM.modellottery." + path).c_str());
        ASSERT_NE(nullptr, ch) << path;
        RoradeVO::Cursor at;
        at.x = DlgBase::GetChrCenterSwfX(ch);
        at.y = DlgBase::GetChrCenterSwfY(ch);
        dlg->onClicked(nullptr, ch, 0, at);
    };
    tap("bgcallbackgroup.btn02");
    EXPECT_EQ(1, Draws());
    EXPECT_EQ(1, dlg->m_selectedChest);
    tap("bgcallbackgroup.btn03");
    EXPECT_EQ(1, Draws()) << "refused while the reply is awaited";
    UIWaitMgr::s_instance->CancelWait(DlgLottery::kDrawWait);
    std::vector<Store> prizes = {Prize(11), Prize(12), Prize(13), Prize(14)};
    dlg->SetLottoReward(prizes, true, false);
    Step(16);
    tap("bgcallbackgroup.btn03");
    EXPECT_EQ(1, Draws());
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(dlg->m_chests[k].m_skip) << k;
    // Hidden, the screen gives up its chests.
    dlg->Show(false);
    EXPECT_EQ(nullptr, dlg->m_chests[0].m_box.get());
    EXPECT_FALSE(dlg->m_drawing);
}

// An ultimate reply: shuffled with the system's rand, the next level's key prize last, the won
// prize found again by its id; a won key prize is taken at once (149).
TEST_F(DlgLotteryDrawTest, AnUltimateReplyPutsTheKeyPrizeLastAndTakesItWhenWon)
{
    _st_lotto_ask_info& info = game->m_lottoAskInfo;
    info.currencyInfo.resize(9);
    info.currencyInfo[7].prizeStoreId = 52; // the key prize of the level above 6
    dlg->m_curKind = 6;
    dlg->m_ultimateStep = 0;
    dlg->m_ultimateKind = true;
    const struct {
        const char* name;
        uint32_t won;
        unsigned seed;
        bool picked;
    } cases[] = {{"won a plain prize", 53, 1, false}, {"won the key prize", 52, 7, true}, {"other seed", 51, 99, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        std::srand(c.seed);
        std::vector<Store> prizes = {Prize(c.won)};
        for (uint32_t id : {51u, 52u, 53u, 54u})
            if (id != c.won)
                prizes.push_back(Prize(id));
        dlg->SetLottoReward(prizes, true, false);
        ASSERT_EQ(4u, dlg->m_prizes.size());
        EXPECT_EQ(52u, dlg->m_prizes[3].id) << "the key prize in the fourth slot";
        ASSERT_GE(dlg->m_drawnPrize, 0);
        EXPECT_EQ(c.won, dlg->m_prizes[size_t(dlg->m_drawnPrize)].id);
        int picks = 0;
        for (const testkit::SentPacket& p : sent)
            picks += p.code == 149 ? 1 : 0;
        EXPECT_EQ(c.picked ? 1 : 0, picks);
        EXPECT_TRUE(dlg->m_revealRunning);
    }
    // At the top level there is no key prize: nothing is moved for it or taken.
    info.currencyInfo.resize(7);
    sent.clear();
    std::vector<Store> prizes = {Prize(52), Prize(51)};
    dlg->SetLottoReward(prizes, true, false);
    for (const testkit::SentPacket& p : sent)
        EXPECT_NE(149u, unsigned(p.code));
}

} // namespace test_DlgLotteryDrawTest
} // namespace
