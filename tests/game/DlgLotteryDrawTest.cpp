// The lottery's chest draw through a lobby movie of the chest page: what a tap on a chest pays
// and sends, the chosen chest and then the others opening with their prizes, the result and
// the tap that leaves it, a refused draw, and the key price the menu bar shows.
#include "Game/Network/CGameSession.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/engine/3d/Model.h"
#include "Game/menu/DlgLottery.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/menu/InterruptMgr.h"
#include "authoring/ShapeModels.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "Game/menu/DlgChatControl.h"
#include "Game/data/ItemRows.h"
#include "support/BagItems.h"
#include "support/SessionPackets.h"
#include "support/TableRows.h"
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
    m.Box("modellottery.btn", 0, 0, 960, 640);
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
    m.Box("modellottery.bgmoneygroup", 600, 60, 950, 90);
    m.Box("modellottery.bgmoneygroup.btnswitch", 600, 60, 630, 90, 2);
    for (int k = 1; k <= 3; ++k) {
        const std::string item = "modellottery.bgmoneygroup.bgnumbergroup" + Two(k);
        m.Box(item, 640 + (k - 1) * 100, 60, 730 + (k - 1) * 100, 90, 2);
        for (const char* icon : {"bggold", "bgreefgem", "bgkey", "bgdebris"})
            m.Box(item + "." + icon, 640 + (k - 1) * 100, 60, 660 + (k - 1) * 100, 90);
        m.Text(item + ".textdebris", 662 + (k - 1) * 100, 62);
        m.Box(item + ".btnadd", 710 + (k - 1) * 100, 60, 730 + (k - 1) * 100, 90);
    }
    m.Box("modellottery.bggoodslist", 100, 480, 860, 600);
    m.Box("modellottery.bggoodslist.btn", 100, 500, 860, 590);
    m.Box("modellottery.bggoodslist.bgScrollbargroup", 100, 590, 860, 600);
    m.Box("modellottery.bggoodslist.bgScrollbargroup.btnBar", 100, 590, 150, 600);
    m.Box("modellottery.bggoodsgroup", 100, 500, 860, 590);
    for (int k = 1; k <= 12; ++k) {
        const std::string slot = "modellottery.bggoodsgroup.bggoodsname" + Two(k);
        const int x = 100 + (k - 1) * 60;
        m.Box(slot, x, 500, x + 56, 590, 2);
        m.Box(slot + ".bg", x, 500, x + 56, 590);
        m.Box(slot + ".displaycallback", x, 500, x + 56, 570);
        m.Text(slot + ".txtname", x, 572);
    }
    m.Box("modellottery.bgnewbox", 60, 90, 900, 600);
    m.Box("modellottery.bgnewbox.btn", 60, 90, 900, 600);
    m.Box("modellottery.bgnewbox.btn_box", 330, 130, 630, 430);
    m.Box("modellottery.bgnewbox.bglight", 330, 130, 630, 430);
    for (const char* button : {"btnback", "btncontinue"}) {
        const int x = std::string(button) == "btnback" ? 80 : 720;
        m.Box(std::string("modellottery.bgnewbox.") + button, x, 110, x + 160, 160, 3);
        m.Text(std::string("modellottery.bgnewbox.") + button + ".text", x, 112);
    }
    for (int k = 1; k <= 4; ++k) {
        const std::string slot = "modellottery.bgnewbox.bggoodsgroup" + Two(k);
        const int x = 110 + (k - 1) * 190;
        m.Box(slot, x, 450, x + 170, 590);
        m.Box(slot + ".bgsign", x, 450, x + 50, 500);
        m.Box(slot + ".bglight", x, 450, x + 170, 590);
        m.Box(slot + ".bgball", x, 570, x + 30, 586, 2);
        m.Box(slot + ".bgname", x, 560, x + 170, 590);
        m.Text(slot + ".bgname.text", x, 562);
    }
    m.Box("modellottery.bgshadow", 100, 220, 880, 250);
    m.Box("modellottery.bgcamera", 904, 16, 948, 52);
    m.Box("modellottery.btnrewardshow", 860, 560, 940, 600, 2);
    m.Box("modellottery.bgcamera.btncamera", 904, 16, 948, 52, 2);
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
        testkit::KeepSentPackets(*session, sent);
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
    int Sent(uint16_t code) const
    {
        int n = 0;
        for (const testkit::SentPacket& p : sent)
            n += p.code == code ? 1 : 0;
        return n;
    }
    fplayer::character* Clip(const std::string& path)
    {
        return lgm->GetMovie()->Find(("LGM.modellottery." + path).c_str());
    }
    int FrameOf(const std::string& path)
    {
        fplayer::character* c = Clip(path);
        return c ? c->get_current_frame() : -1;
    }
    void Tap(const std::string& path)
    {
        fplayer::character* ch = Clip(path);
        ASSERT_NE(nullptr, ch) << path;
        RoradeVO::Cursor at;
        at.x = DlgBase::GetChrCenterSwfX(ch);
        at.y = DlgBase::GetChrCenterSwfY(ch);
        dlg->onClicked(nullptr, ch, 0, at);
    }
    // The ultimate kind 6 at level `step` of two, its prize won and its chest standing open
    // for `openedMs`.
    void OpenUltimateResult(int step, uint32_t won, int openedMs)
    {
        _st_lotto_ask_info& info = game->m_lottoAskInfo;
        info.ultimateStepNum = 2;
        info.currencyInfo.resize(8);
        info.currencyInfo[6].currencyKind = 1;
        info.currencyInfo[6].currencyType = 20;
        info.currencyInfo[6].retryCount = 10;
        info.currencyInfo[7].keyItemId = 316;
        info.currencyInfo[7].prizeStoreId = 52;
        info.currencyInfo[7].currencyKind = 1;
        info.currencyInfo[7].currencyType = 30;
        dlg->SetLottoTypeState(3);
        ASSERT_TRUE(dlg->m_ultimateKind);
        dlg->m_ultimateStep = step;
        dlg->m_drawing = true;
        std::vector<Store> prizes = {Prize(won)};
        for (uint32_t id : {51u, 52u, 53u, 54u})
            if (id != won)
                prizes.push_back(Prize(id));
        std::srand(3);
        dlg->SetLottoReward(prizes, true, false);
        dlg->m_revealRunning = false;
        dlg->m_ultimateChest.m_state = LotteryChest::OPENED;
        dlg->m_ultimateChest.m_floatTimer = dlg->m_ultimateChest.m_floatDuration;
        dlg->m_openedTime = openedMs;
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

// A reply naming fewer prizes than chests, the tapped chest among those without one: the draw
// still ends in its result, and the result can be left.
TEST_F(DlgLotteryDrawTest, AShortReplyStillEndsTheDraw)
{
    const struct {
        const char* name;
        int tapped;
        int prizes;
    } cases[] = {{"tapped chest past the prizes", 3, 2}, {"no prize at all", 0, 0}, {"one short", 3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dlg->m_drawing = false;
        dlg->SetLottoTypeState(1);
        dlg->DrawChest(c.tapped);
        ASSERT_TRUE(dlg->m_drawing);
        UIWaitMgr::s_instance->CancelWait(DlgLottery::kDrawWait);
        std::vector<Store> prizes;
        for (int k = 0; k < c.prizes; ++k)
            prizes.push_back(Prize(uint32_t(11 + k)));
        dlg->SetLottoReward(prizes, true, false);
        for (int i = 0; i < 80 && !dlg->m_resultShown; ++i)
            Step(100);
        ASSERT_TRUE(dlg->m_resultShown) << "the draw hangs";
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(LotteryChest::OPENED, dlg->m_chests[k].m_state) << k;
        EXPECT_TRUE(dlg->m_rewardName.empty());
        Step(100, 11);
        // A tap beside the chests leaves it.
        Tap("btn");
        EXPECT_FALSE(dlg->m_resultShown);
        EXPECT_FALSE(dlg->m_drawing);
        EXPECT_EQ((std::vector<int>(4, LotteryChest::IDLE)), States());
    }
}

// The substitute pays when the bag's first stack of it holds a draw's worth: a later stack of
// the same item does not add to it.
TEST_F(DlgLotteryDrawTest, TheBagsFirstStackOfTheSubstituteDecides)
{
    testkit::TableRows rows;
    for (uint32_t id : {DlgLottery::kFragmentItemId, 316u}) {
        ItemPrototype proto;
        proto.id = id;
        rows.Add(proto);
    }
    const uint32_t fragment = DlgLottery::kFragmentItemId;
    const struct {
        const char* name;
        std::vector<std::pair<uint32_t, int>> bag;
        int count;
        bool enough;
    } cases[] = {
        {"empty bag", {}, 2, false},
        {"first stack short, the second would make it up", {{fragment, 1}, {fragment, 5}}, 2, false},
        {"first stack enough", {{fragment, 3}, {fragment, 1}}, 2, true},
        {"exactly enough", {{316, 9}, {fragment, 2}}, 2, true},
        {"another item only", {{316, 9}}, 2, false},
        {"no count asked", {{fragment, 3}}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::EmptyBag(*game);
        for (const auto& [id, n] : c.bag)
            testkit::FillBag(*game, {{id, n}});
        EXPECT_EQ(c.enough, DlgLottery::IsInsteadItemEnoughForLotto(fragment, c.count));
    }
    testkit::EmptyBag(*game);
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

// A match that starts while the refusal is shown frees the lobby and its lottery; the overlay's
// message box stays, and its OK must not call into the freed screen.
TEST_F(DlgLotteryDrawTest, ALobbyFreedUnderTheRefusalLeavesTheMessageBoxNoCallbackIntoIt)
{
    dlg->SetLottoTypeState(1);
    dlg->DrawChest(0);
    dlg->SetLottoSuccessOrNot(false);
    auto* box = dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX));
    ASSERT_NE(nullptr, box);
    const auto intoLottery = [&box](const void* owner) {
        for (const auto& item : box->GetQueue())
            if (item.callback && item.callback->GetCallbackClass() == owner)
                return true;
        return false;
    };
    ASSERT_TRUE(intoLottery(dlg));
    const void* freed = dlg;
    lgm->Release();
    testkit::DropSingleton<LGM>();
    EXPECT_FALSE(intoLottery(freed)) << "OK would run a callback into the freed lottery";
    lgm = LGM::newInstance();
    lgm->Init(0);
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

// The chests' shadow belongs to a kind page; the ultimate page's own cover never shows, so the
// chest under it takes the taps.
TEST_F(DlgLotteryDrawTest, TheShadowGoesWithTheChestsAndTheUltimateCoverStaysHidden)
{
    game->SetLottoInfoNeedRefresh(false);
    EXPECT_FALSE(Shown("bgnewbox.btn"));
    dlg->Show(true);
    EXPECT_FALSE(Shown("bgshadow")) << "chest page";
    dlg->OpenEntry(1);
    EXPECT_TRUE(Shown("bgshadow")) << "kind page";
    dlg->OnClickCommonBack();
    ASSERT_TRUE(dlg->IsOnChestPage());
    EXPECT_FALSE(Shown("bgshadow"));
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

// The currency panel of a kind with a substitute shows both counts; the switch turns itself on
// while the bag holds a draw's worth of fragments, and on the chest page it only shows.
TEST_F(DlgLotteryDrawTest, TheSubstituteSwitchFollowsTheBag)
{
    dlg->SetLottoTypeState(1);
    ASSERT_TRUE(Shown("bgmoneygroup"));
    EXPECT_TRUE(Shown("bgmoneygroup.bgnumbergroup01"));
    EXPECT_TRUE(Shown("bgmoneygroup.bgnumbergroup01.bgdebris"));
    EXPECT_TRUE(Shown("bgmoneygroup.bgnumbergroup02.bgreefgem"));
    EXPECT_FALSE(Shown("bgmoneygroup.bgnumbergroup02.bggold"));
    EXPECT_FALSE(Shown("bgmoneygroup.bgnumbergroup03"));
    const struct {
        int held;
        bool paying;
    } cases[] = {{0, false}, {1, false}, {2, true}, {5, true}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        dlg->RefreshLottoInsteadItemInfoShow(c.held);
        EXPECT_EQ(c.paying, dlg->m_useSubstitute);
        EXPECT_EQ(c.paying ? 1 : 0, FrameOf("bgmoneygroup.bgnumbergroup01"));
        EXPECT_EQ(c.paying ? 0 : 1, FrameOf("bgmoneygroup.bgnumbergroup02"));
        EXPECT_EQ(c.paying ? 0 : 1, FrameOf("bgmoneygroup.btnswitch"));
    }
    // A kind paid only in money shows the one count.
    game->m_lottoAskInfo.currencyInfo[0].currencyKind = 2;
    dlg->SetLottoTypeState(0);
    EXPECT_FALSE(dlg->m_useSubstitute);
    EXPECT_FALSE(Shown("bgmoneygroup.bgnumbergroup01"));
    EXPECT_TRUE(Shown("bgmoneygroup.bgnumbergroup03.bggold"));
    EXPECT_FALSE(Shown("bgmoneygroup.btnswitch"));
}

// A VIP tip the server sent while the lottery is open is shown there, once.
TEST_F(DlgLotteryDrawTest, TheLotteryShowsAPendingVipTip)
{
    auto* box = dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX));
    ASSERT_NE(nullptr, box);
    dlg->SetLottoTypeState(1);
    game->m_bShowVipTip = true;
    game->m_vipTipText = "VIP ends soon";
    dlg->Update(16);
    EXPECT_FALSE(game->m_bShowVipTip);
    ASSERT_EQ(1u, box->GetQueue().size());
    EXPECT_EQ("VIP ends soon", box->GetQueue().front().text);
}

// The strip lists the kind's prizes without the unlisted flag; its bar shows only when they do
// not fit five slots; a click highlights the slot under it and a press elsewhere clears it.
TEST_F(DlgLotteryDrawTest, TheStripListsTheListedPrizesAndHighlightsTheOneClicked)
{
    _st_lotto_ask_info& info = game->m_lottoAskInfo;
    info.stores.resize(7);
    const struct {
        int listed;
        int hidden;
        bool bar;
    } cases[] = {{4, 2, false}, {5, 1, false}, {6, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listed);
        info.stores[1].clear();
        for (int k = 0; k < c.listed + c.hidden; ++k) {
            storeWithSpecial row;
            row.store = Prize(uint32_t(100 + k));
            // The hidden rows sit first, so the list's indices are not the strip's.
            if (k < c.hidden)
                row.store.flags = _st_lotto_ask_info::kUnlistedPrize;
            info.stores[1].push_back(row);
        }
        dlg->SetLottoTypeState(1);
        EXPECT_EQ(c.listed, dlg->GetStripBook().m_itemCount);
        ASSERT_NE(nullptr, dlg->StripRow(0));
        EXPECT_EQ(uint32_t(100 + c.hidden), dlg->StripRow(0)->id);
        EXPECT_EQ(nullptr, dlg->StripRow(c.listed));
        EXPECT_EQ(c.bar, Shown("bggoodslist.bgScrollbargroup"));
        EXPECT_TRUE(Shown("bggoodsgroup.bggoodsname" + Two(c.listed)));
        EXPECT_FALSE(Shown("bggoodsgroup.bggoodsname" + Two(c.listed + 1)));
    }
    fplayer::character* bg = Clip("bggoodsgroup.bggoodsname02.bg");
    ASSERT_NE(nullptr, bg);
    RoradeVO::Cursor on;
    on.x = DlgBase::GetChrCenterSwfX(bg);
    on.y = DlgBase::GetChrCenterSwfY(bg);
    dlg->HighlightGoods(0, on);
    EXPECT_EQ(1, FrameOf("bggoodsgroup.bggoodsname02"));
    EXPECT_EQ(0, FrameOf("bggoodsgroup.bggoodsname01"));
    dlg->ResetLottoListItemFrame(on, false);
    EXPECT_EQ(1, FrameOf("bggoodsgroup.bggoodsname02")) << "the finger is still on it";
    RoradeVO::Cursor off;
    dlg->ResetLottoListItemFrame(off, false);
    EXPECT_EQ(0, FrameOf("bggoodsgroup.bggoodsname02"));
}

// What the camera shares in each state of the screen.
TEST_F(DlgLotteryDrawTest, TheCameraSharesWhatTheScreenShows)
{
    game->SetLottoInfoNeedRefresh(false);
    dlg->Show(true);
    EXPECT_STREQ("chooselotto", dlg->ShareType());
    dlg->OpenEntry(1);
    EXPECT_STREQ("showlottochest", dlg->ShareType());
    dlg->DrawChest(0);
    EXPECT_STREQ("", dlg->ShareType()) << "nothing during a draw";
    dlg->m_resultShown = true;
    EXPECT_STREQ("lottery", dlg->ShareType());
    dlg->m_resultShown = false;
    dlg->m_drawing = false;
    dlg->m_curKind = 6;
    EXPECT_STREQ("showultimatechest", dlg->ShareType());
}

// An ultimate level is drawn when paid: the first level with its substitute or money, a higher
// one only with its entry item in the bag.
TEST_F(DlgLotteryDrawTest, AnUltimateDrawNeedsTheLevelsEntryItemAndItsPrice)
{
    testkit::TableRows rows;
    ItemPrototype proto;
    proto.id = 316;
    rows.Add(proto);
    OpenUltimateResult(0, 53, 0);
    // The first level may be paid with fragments; a bag refresh on the second level must not
    // switch them back on, nor may a draw of it say it was paid so.
    game->m_lottoAskInfo.currencyInfo[6].fragmentItemId = DlgLottery::kFragmentItemId;
    game->m_lottoAskInfo.currencyInfo[6].fragmentNum = 1;
    dlg->SetLottoTypeState(3);
    const struct {
        const char* name;
        int step;
        bool entryItem;
        int reefgem;
        int fragments;
        int draws;
        bool substitute;
    } cases[] = {
        {"first level, short", 0, false, 19, 0, 0, false},
        {"first level, paid", 0, false, 20, 0, 1, false},
        {"first level, paid with fragments", 0, false, 0, 3, 1, true},
        {"second level without its item", 1, false, 100, 0, 0, false},
        {"second level, short", 1, true, 29, 3, 0, false},
        {"second level, paid", 1, true, 30, 0, 1, false},
        {"second level, fragments in the bag", 1, true, 30, 3, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        testkit::EmptyBag(*game);
        if (c.entryItem)
            testkit::FillBag(*game, {{316, 1}});
        if (c.fragments)
            testkit::FillBag(*game, {{DlgLottery::kFragmentItemId, c.fragments}});
        dlg->m_drawing = false;
        dlg->m_useSubstitute = false;
        dlg->m_ultimateStep = c.step;
        dlg->m_ultimateChest.m_state = LotteryChest::IDLE;
        session->m_client.GetCurUser().m_currency1 = uint32_t(c.reefgem);
        dlg->RefreshLottoInsteadItemInfoShow(c.fragments);
        dlg->DrawUltimate();
        EXPECT_EQ(c.draws, Draws());
        EXPECT_EQ(c.draws == 1, dlg->m_drawing);
        if (c.draws) {
            EXPECT_EQ(LotteryChest::SHAKING, dlg->m_ultimateChest.m_state);
            const std::string& body = sent.back().body;
            ASSERT_EQ(10u, body.size());
            EXPECT_EQ(c.substitute ? 1 : 0, int(body[9])) << "the substitute flag of the draw";
        }
        UIWaitMgr::s_instance->CancelWait(DlgLottery::kDrawWait);
    }
    testkit::EmptyBag(*game);
}

// An ultimate result: a plain prize offers to take it or, for its retry price in reefgem, to draw
// the level again; the next level's key prize ends in its pop-up, and the next tap climbs once
// the bag holds the next level's entry item. A broadcast naming the player is cleared by the
// result's fanfare.
TEST_F(DlgLotteryDrawTest, AnUltimateResultIsTakenRetriedOrClimbed)
{
    OpenUltimateResult(0, 53, 999);
    s_getCoolLotto = true;
    dlg->Update(1);
    EXPECT_FALSE(dlg->m_resultShown) << "not before a second";
    dlg->Update(0);
    ASSERT_TRUE(dlg->m_resultShown);
    EXPECT_FALSE(s_getCoolLotto);
    EXPECT_TRUE(Shown("bgnewbox.btnback"));
    EXPECT_TRUE(Shown("bgnewbox.btncontinue"));
    EXPECT_FALSE(Shown("bgnewbox.bglight")) << "not the top level";
    // Retry: refused without the reefgem, else sent as a retry without substitute.
    session->m_client.GetCurUser().m_currency1 = 9;
    sent.clear();
    Tap("bgnewbox.btncontinue");
    EXPECT_EQ(0, Draws());
    session->m_client.GetCurUser().m_currency1 = 10;
    game->SetWaitLottoId(53, 0);
    Tap("bgnewbox.btncontinue");
    ASSERT_EQ(1, Draws());
    EXPECT_EQ(0u, game->m_waitLotto[0]);
    EXPECT_FALSE(dlg->m_resultShown);
    EXPECT_EQ(LotteryChest::SHAKING, dlg->m_ultimateChest.m_state);
    UIWaitMgr::s_instance->CancelWait(DlgLottery::kDrawWait);

    // Take: the pick goes out and the result ends with its pop-up.
    OpenUltimateResult(0, 51, 1000);
    dlg->Update(0);
    ASSERT_TRUE(dlg->m_resultShown);
    sent.clear();
    Tap("bgnewbox.btnback");
    EXPECT_EQ(1, Sent(149));
    EXPECT_TRUE(dlg->m_picked);
    int32_t ok = 10;
    dlg->CallBackUltimateEndOperate(&ok);
    EXPECT_FALSE(dlg->m_drawing);
    EXPECT_FALSE(dlg->m_resultShown);

    // The key prize: taken at once, no buttons; the next tap waits for the bag to climb.
    sent.clear();
    OpenUltimateResult(0, 52, 1000);
    EXPECT_EQ(1, Sent(149));
    dlg->Update(0);
    ASSERT_TRUE(dlg->m_resultShown);
    EXPECT_FALSE(Shown("bgnewbox.btnback"));
    Tap("bgnewbox.btn_box");
    EXPECT_TRUE(dlg->m_advancePending);
    dlg->Update(16);
    EXPECT_EQ(0, dlg->m_ultimateStep) << "the entry item is not in the bag yet";
    testkit::TableRows rows;
    ItemPrototype proto;
    proto.id = 316;
    rows.Add(proto);
    testkit::FillBag(*game, {{316, 1}});
    game->m_lottoAskInfo.typeNum = 6;
    dlg->Update(16);
    EXPECT_EQ(1, dlg->m_ultimateStep);
    EXPECT_FALSE(dlg->m_advancePending);
    testkit::EmptyBag(*game);
}

// A waiting prize opens its level's page without a payment: shown at once when its row is known,
// asked for otherwise; the server knowing no row for it, it is taken unseen.
TEST_F(DlgLotteryDrawTest, AWaitingPrizeIsShownOrTakenUnseen)
{
    game->m_lottoAskInfo.currencyInfo.resize(8);
    game->m_lottoAskInfo.currencyInfo[7].keyItemId = 316;
    game->m_lottoAskInfo.ultimateStepNum = 2;
    game->SetLottoInfoNeedRefresh(false);
    dlg->Show(true);
    game->SetWaitLottoId(77, 316);
    dlg->SetLottoTypeState(3);
    EXPECT_EQ(1, dlg->m_ultimateStep) << "the level the prize was drawn at";
    EXPECT_EQ(1, Sent(127));
    EXPECT_TRUE(dlg->m_storePending);
    EXPECT_EQ(0, Draws());
    dlg->ResetWaitPickUpLotto();
    EXPECT_EQ(1, Sent(149));
    EXPECT_EQ(0u, game->m_waitLotto[0]);
    EXPECT_FALSE(dlg->m_storePending);

    sent.clear();
    session->AddNewStoreInMap(78, Prize(78));
    game->SetWaitLottoId(78, 316);
    dlg->SetLottoTypeState(3);
    EXPECT_EQ(0, Sent(127));
    ASSERT_EQ(1u, dlg->m_prizes.size());
    EXPECT_EQ(78u, dlg->m_prizes[0].id);
    EXPECT_EQ(1, dlg->m_revealCount);
    EXPECT_GE(dlg->m_ultimateChest.m_state, LotteryChest::OPEN_SELECT);
}


// A held button shows its pressed frame until released; the kind page's own buttons wait while a
// draw runs, the prize list's button does not.
TEST_F(DlgLotteryDrawTest, HeldButtonsShowTheirPressedFrameUntilReleased)
{
    game->SetLottoInfoNeedRefresh(false);
    dlg->Show(true);
    dlg->OpenEntry(1);
    auto touch = [&](const std::string& path, bool press) {
        fplayer::character* ch = lgm->GetMovie()->Find(("LGM.modellottery." + path).c_str());
        ASSERT_NE(nullptr, ch) << path;
        RoradeVO::Cursor at;
        at.x = DlgBase::GetChrCenterSwfX(ch);
        at.y = DlgBase::GetChrCenterSwfY(ch);
        if (press)
            dlg->onPressed(nullptr, ch, 0, at);
        else
            dlg->onReleased(nullptr, ch, 0, at);
    };
    touch("bgcamera.btncamera", true);
    EXPECT_EQ(1, FrameOf("bgcamera.btncamera"));
    touch("bgcamera.btncamera", false);
    EXPECT_EQ(0, FrameOf("bgcamera.btncamera"));
    dlg->DrawChest(0);
    UIWaitMgr::s_instance->CancelWait(DlgLottery::kDrawWait);
    ASSERT_TRUE(dlg->m_drawing);
    touch("bgcamera.btncamera", true);
    EXPECT_EQ(0, FrameOf("bgcamera.btncamera")) << "the kind page waits for the draw";
    touch("btnrewardshow", true);
    EXPECT_EQ(1, FrameOf("btnrewardshow"));
    touch("btnrewardshow", false);
    EXPECT_EQ(0, FrameOf("btnrewardshow"));
}

} // namespace test_DlgLotteryDrawTest
} // namespace
