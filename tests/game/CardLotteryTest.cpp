// The lottery's card page and card reveal through a lobby movie: free draws and their countdown,
// the free-draw requests of expiring timers, the luck bar and its animation, a locked card's
// touches; the reveal's stars, fade, skip and close, and a reveal that outlives its draw's rows.
#include "Game/Network/CGameSession.h"
#include "Game/data/WorldRows.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/menu/CCardLottery.h"
#include "Game/menu/CCardLottoPrize.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgLottery.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/LottoPrizeList.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/MenuPackFixture.h"
#include "support/OverlayMovie.h"
#include "support/SentPackets.h"
#include "support/SessionPackets.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace test_CardLotteryTest {

constexpr long kNow = 1'800'000'000;
long s_now = kNow;
long Clock()
{
    return s_now;
}

std::string Two(int n)
{
    return (n < 10 ? "0" : "") + std::to_string(n);
}

const std::string kPage = "modellottery.bggroup.bgcardgroup.bgchoose01";
const std::string kWindow = "modellottery.bgwindow";

std::string CardMovie()
{
    testkit::ClipTreeMovie m("LGM");
    m.Box("modellottery", 0, 0, 960, 640);
    m.Box("modellottery.kapian.btnscroll", 0, 0, 960, 640);
    m.Box("modellottery.bggroup.bgcardgroup", 0, 0, 960, 640);
    m.Text(kPage + ".bgtip.text");
    for (int i = 1; i <= 3; ++i) {
        const std::string c = kPage + ".bgcard" + Two(i);
        const int x = 100 + (i - 1) * 280;
        m.Box(c, x, 100, x + 250, 500, 2);
        for (const char* t : {"txtcardname", "bglock.txtlock", "txtreward", "txtinfo", "btn.text", "txttime",
                              "bgtip.text"})
            m.Text(c + "." + t, x, 120);
        m.Box(c + ".bgcard", x, 100, x + 250, 400);
        m.Box(c + ".btnhelp", x + 200, 420, x + 240, 460, 2);
        m.Frames(c + ".btn", 2);
        m.Box(c + ".displaycallback_card", x, 100, x + 250, 400);
        m.Box(c + ".bglock", x, 100, x + 250, 400);
        m.Box(c + ".bglight", x, 100, x + 250, 400);
        m.Timeline(c + ".bgluck.bgline", 11);
        m.Box(c + ".bgluck.bgline.bglight", x, 470, x + 250, 490);
        m.Frames(c + ".bgtip", 5);
    }
    m.Text(kWindow + ".txttitle");
    m.Box(kWindow + ".btn", 800, 560, 900, 620, 2);
    m.Box(kWindow + ".displaycallback_bg", 300, 100, 660, 540);
    const std::string g = kWindow + ".bgcardgroup";
    m.Box(g, 300, 100, 660, 540);
    m.Box(g + ".displaycallback", 300, 100, 660, 540);
    m.Box(g + ".btnss", 300, 100, 660, 540);
    m.Frames(g + ".bgcard", 5);
    m.Text(g + ".bgname.text", 320, 500);
    for (int k = 1; k <= 9; ++k) {
        const std::string s = g + ".bgstargroup.bgstar" + Two(k);
        m.Timeline(s, 6);
        m.Frames(s + ".bgstar", 5);
        m.Box(s + ".bgstarsize.bgstarsize01", 0, 0, 10, 10);
        m.Box(s + ".bgstarsize.bgstarsize02", 0, 0, 10, 10);
    }
    for (int k = 1; k <= 10; ++k)
        m.Box(kWindow + ".bgcardgroup01.bgcard" + Two(k) + ".displaycallback", 0, 0, 10, 10);
    return m.Bytes();
}

Store Goods(uint32_t id, int kind, int goodsId)
{
    Store row;
    row.id = id;
    row.goodsCount = 1;
    row.goodsKind[0] = kind;
    row.goodsId[0] = goodsId;
    return row;
}

class CardLotteryTest : public testkit::MenuPackFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        DatabaseMgr::GetTable<CharacterRace>(false, true);
        for (auto [race, halves] : {std::pair{7u, 7u}, std::pair{18u, 18u}}) {
            CharacterRace row;
            row.id = race;
            row.gradeHalves = halves;
            DatabaseMgr::GetTable<CharacterRace>(false)->AddEntry(&row);
        }
        strings = std::make_unique<testkit::UiStrings>(
            2000, std::map<int, std::string>{{1842, "next %s"}, {1843, "left %d"}, {1942, "always %d"}});
        Mount({{"ui/LGM.swf", CardMovie()}, {"ui/CGM.swf", testkit::OverlayMovie()}});
        s_now = kNow;
        Game::SetSecondsClockForTesting(&Clock);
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
        page = dlg->GetCardLottery();
        reveal = dlg->GetCardLottoPrize();
        ASSERT_NE(nullptr, page);
        ASSERT_NE(nullptr, reveal);
        // Kinds 3 to 5 cost 30 reefgem, one free draw a day.
        _st_lotto_ask_info& info = game->m_lottoAskInfo;
        info.typeNum = 6;
        info.needRefresh = false;
        info.currencyInfo.resize(7);
        info.stores.resize(7);
        info.storeFlags.resize(7);
        for (int kind = 3; kind <= 5; ++kind) {
            info.currencyInfo[size_t(kind)].currencyKind = 1;
            info.currencyInfo[size_t(kind)].currencyType = 30;
            info.currencyInfo[size_t(kind)].freeDrawLimit = 1;
        }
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
        Game::SetSecondsClockForTesting(nullptr);
        strings.reset();
        DatabaseMgr::GetTable<CharacterRace>(false, true);
        MenuPackFixture::TearDown();
    }
    int Sent(uint16_t code) const
    {
        int n = 0;
        for (const testkit::SentPacket& p : sent)
            n += p.code == code ? 1 : 0;
        return n;
    }
    fplayer::character* Clip(const std::string& path) { return lgm->GetMovie()->Find(("LGM." + path).c_str()); }
    std::string Text(const std::string& path)
    {
        const char* text = RoradeVO::GetText(Clip(path));
        return text ? text : "";
    }
    bool Shown(const std::string& path)
    {
        fplayer::character* c = Clip(path);
        return c && c->m_visible;
    }
    std::string CardPath(int card, const std::string& part) { return kPage + ".bgcard" + Two(card + 1) + "." + part; }
    RoradeVO::Cursor On(const std::string& path)
    {
        fplayer::character* ch = Clip(path);
        RoradeVO::Cursor at;
        at.x = DlgBase::GetChrCenterSwfX(ch);
        at.y = DlgBase::GetChrCenterSwfY(ch);
        return at;
    }
    void ShowPage()
    {
        dlg->Show(true);
        page->Show(true);
    }
    std::string StarPath(int k, const std::string& part = "")
    {
        return kWindow + ".bgcardgroup.bgstargroup.bgstar" + Two(k) + (part.empty() ? "" : "." + part);
    }

    std::unique_ptr<testkit::UiStrings> strings;
    Game* game = nullptr;
    CGameSession* session = nullptr;
    CGM* cgm = nullptr;
    LGM* lgm = nullptr;
    DlgLottery* dlg = nullptr;
    CCardLottery* page = nullptr;
    CCardLottoPrize* reveal = nullptr;
    std::vector<testkit::SentPacket> sent;
};

// What a card shows of its free draws: how many are left, the text that counts them, the price
// and the countdown to the next one (hours not wrapped).
TEST_F(CardLotteryTest, ACardShowsItsFreeDrawsOrItsPriceAndTheCountdown)
{
    const struct {
        const char* name;
        int limit;
        int used;
        bool ready;
        long wait;
        int left;
        bool timer;
        const char* time;
        const char* infoPrefix;
    } cases[] = {
        {"negative limit", -1, 9, true, 0, 1, false, "", "always 1"},
        {"negative limit, not ready", -1, 9, false, 90'061, 1, true, "next 25:01:01", ""},
        {"ready with none left", 2, 2, true, 0, 1, false, "", "left 1"},
        {"two left, not ready", 3, 1, false, 59, 2, true, "next 00:00:59", ""},
        {"none left", 1, 1, false, 100, 0, false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game->m_lottoAskInfo.currencyInfo[3].freeDrawLimit = c.limit;
        game->m_mapFreeLotto[3] = {uint64_t(kNow + c.wait), c.used, c.ready};
        ShowPage();
        const CCardLottery::_st_card_item& card = page->Cards()[0];
        EXPECT_EQ(c.left, card.freeLeft);
        EXPECT_EQ(c.timer, card.timerRunning);
        EXPECT_EQ(c.time, Text(CardPath(0, "txttime")));
        const std::string info = Text(CardPath(0, "txtinfo"));
        if (*c.infoPrefix)
            EXPECT_EQ(c.infoPrefix, info);
        else
            EXPECT_EQ(std::string(card.cost.c_str()), info) << "the price shows while no free draw is ready";
    }
    // A kind without a free-draw record has no free draws and no tip.
    game->m_mapFreeLotto.erase(4);
    page->RefreshItemInfo();
    EXPECT_EQ(0, page->Cards()[1].freeLeft);
    EXPECT_FALSE(Shown(CardPath(1, "bgtip")));
}

// Two timers running out in one frame ask twice; while the server still says not ready (a clock
// ahead of it), they ask again only after five seconds.
TEST_F(CardLotteryTest, ExpiringTimersAskForTheFreeDrawsAtMostOnceInFiveSeconds)
{
    for (int kind : {3, 4})
        game->m_mapFreeLotto[kind] = {uint64_t(kNow - 1), 0, false};
    ShowPage();
    sent.clear();
    page->Update(16);
    EXPECT_EQ(2, Sent(231));
    for (int s = 0; s < 5; ++s) {
        s_now = kNow + s;
        // The reply says the same: not ready, the time passed.
        page->RefreshChangedInfo();
        page->Update(16);
        EXPECT_EQ(2, Sent(231)) << "second " << s;
    }
    s_now = kNow + 5;
    page->Update(16);
    EXPECT_EQ(4, Sent(231));
}

// The luck bar: its frame by value over maximum, the lights once full; the animation plays to the
// end of the bar and ends a second later, holding back refreshes meanwhile.
TEST_F(CardLotteryTest, TheLuckBarFillsAndItsAnimationEndsASecondAfterFull)
{
    const struct {
        uint32_t value, maximum;
        int frame;
        bool lights;
    } cases[] = {{0, 0, 0, true}, {2, 4, 5, false}, {9, 4, 10, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + "/" + std::to_string(c.maximum));
        _st_free_lotto_data& data = game->m_mapFreeLotto[3];
        data.hasExtra = true;
        data.extra1 = c.value;
        data.extra2 = c.maximum;
        ShowPage();
        EXPECT_TRUE(Shown(CardPath(0, "bgluck")));
        EXPECT_EQ(c.frame, Clip(CardPath(0, "bgluck.bgline"))->get_current_frame());
        EXPECT_EQ(c.lights, Shown(CardPath(0, "bglight")));
        EXPECT_EQ(c.lights, Shown(CardPath(0, "bgluck.bgline.bglight")));
    }
    page->BeginLuckyAnim(9);
    EXPECT_TRUE(page->IsLuckyAnimEnd()) << "a kind without a card";
    game->m_mapFreeLotto[3].extra1 = 2;
    page->RefreshItemInfo();
    page->BeginLuckyAnim(3);
    EXPECT_FALSE(page->IsLuckyAnimEnd());
    fplayer::character* bar = Clip(CardPath(0, "bgluck.bgline"));
    EXPECT_EQ(fplayer::character::PLAY, bar->get_play_state());
    // The bar's timeline reaches its last frame, still playing.
    bar->goto_frame(10);
    bar->set_play_state(fplayer::character::PLAY);
    page->RefreshChangedInfo();
    page->Update(16);
    EXPECT_EQ(fplayer::character::STOP, bar->get_play_state());
    EXPECT_TRUE(Shown(CardPath(0, "bglight")));
    page->Update(983);
    EXPECT_FALSE(page->IsLuckyAnimEnd());
    EXPECT_TRUE(page->RefreshPending()) << "refreshes wait for the animation";
    page->Update(1);
    EXPECT_TRUE(page->IsLuckyAnimEnd());
    EXPECT_FALSE(page->RefreshPending());
}

// A locked card's touches are taken but neither press its buttons, list its prizes nor draw; an
// open card draws with the reply's wait.
// Opening the lottery sets the cards' locks even before any free-draw data has arrived, so a
// locked card cannot be drawn from in the meantime.
TEST_F(CardLotteryTest, TheLotteryOpensWithTheCardLocksBeforeAnyFreeDrawData)
{
    game->SetLottoInfoNeedRefresh(false);
    game->m_lottoAskInfo.currencyInfo[3].locked = true;
    ASSERT_TRUE(game->m_mapFreeLotto.empty());
    dlg->Show(true);
    EXPECT_EQ(1, Sent(231)) << "the free-draw data are asked for";
    EXPECT_TRUE(Shown(CardPath(0, "bglock")));
    sent.clear();
    EXPECT_TRUE(page->onClickedBaseOnCursor(true, nullptr, 0, On(CardPath(0, "bgcard"))));
    EXPECT_EQ(0, Sent(114));
}

TEST_F(CardLotteryTest, ALockedCardTakesItsTouchesAndDoesNothing)
{
    game->m_lottoAskInfo.currencyInfo[3].locked = true;
    game->m_mapFreeLotto[3] = {uint64_t(kNow + 100), 0, false};
    ShowPage();
    EXPECT_TRUE(Shown(CardPath(0, "bglock")));
    EXPECT_FALSE(Shown(CardPath(1, "bglock")));
    sent.clear();
    EXPECT_TRUE(page->onPressedBaseOnCursor(true, nullptr, 0, On(CardPath(0, "btnhelp"))));
    EXPECT_EQ(0, Clip(CardPath(0, "btnhelp"))->get_current_frame());
    EXPECT_TRUE(page->onPressedBaseOnCursor(true, nullptr, 0, On(CardPath(0, "bgcard"))));
    EXPECT_EQ(0, Clip(kPage + ".bgcard01")->get_current_frame());
    EXPECT_TRUE(page->onClickedBaseOnCursor(true, nullptr, 0, On(CardPath(0, "btnhelp"))));
    EXPECT_FALSE(dlg->GetPrizeList()->IsShow());
    EXPECT_TRUE(page->onClickedBaseOnCursor(true, nullptr, 0, On(CardPath(0, "bgcard"))));
    EXPECT_EQ(0, Sent(114));

    EXPECT_TRUE(page->onPressedBaseOnCursor(true, nullptr, 0, On(CardPath(1, "bgcard"))));
    EXPECT_EQ(1, Clip(kPage + ".bgcard02")->get_current_frame());
    page->onReleasedBaseOnCursor(true, nullptr, 0, On(CardPath(1, "bgcard")));
    EXPECT_EQ(0, Clip(kPage + ".bgcard02")->get_current_frame());
    EXPECT_TRUE(page->onClickedBaseOnCursor(true, nullptr, 0, On(CardPath(1, "bgcard"))));
    EXPECT_EQ(1, Sent(114));
    EXPECT_EQ(4, dlg->m_curKind);
    EXPECT_TRUE(UIWaitMgr::s_instance->IsWaiting(DlgLottery::kDrawWait));
}

// A fish of seven half stars: stars 1 to 4 play one after another (the fourth a half star), 5 to
// 9 are passed at once.
TEST_F(CardLotteryTest, TheRevealLightsEarnedStarsOneByOneAndPassesTheOthers)
{
    reveal->ShowThis(true, {Goods(70, 1, 7)}, 3);
    CardPrizeItem& card = reveal->Card();
    EXPECT_EQ(7, card.halfStars);
    EXPECT_EQ(2, card.colour);
    card.state = 4;
    reveal->Update(16);
    ASSERT_EQ(5, card.state);
    std::vector<int> played;
    for (int frame = 0; frame < 200 && card.state == 5; ++frame) {
        for (int k = 1; k <= 9; ++k) {
            fplayer::character* star = Clip(StarPath(k));
            // A playing star reaches its second-to-last frame by the next frame.
            if (star->get_play_state() == fplayer::character::PLAY && star->get_current_frame() == 0) {
                played.push_back(k);
                star->goto_frame(star->get_frame_count() - 2);
            }
        }
        reveal->Update(16);
    }
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), played);
    EXPECT_EQ(6, card.state);
    EXPECT_EQ(9, card.starsShown);
    for (int k = 1; k <= 9; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(5, Clip(StarPath(k))->get_current_frame());
        EXPECT_EQ(k == 4, Shown(StarPath(k, "bgstarsize.bgstarsize01")));
        EXPECT_EQ(k <= 3, Shown(StarPath(k, "bgstarsize.bgstarsize02")));
    }
}

// The glow by rarity colour, and the colour a prize gives the card.
TEST_F(CardLotteryTest, TheRevealGlowFollowsTheRarityColour)
{
    const struct {
        Store prize;
        int colour;
        const char* effect;
    } cases[] = {
        {Goods(1, 1, 18), 3, "Effects/didiver/item/card_golden.beff"},
        {Goods(2, 0, 5), 0, "Effects/didiver/item/card_blue.beff"},
        {Goods(3, 5, 5), 1, ""},
    };
    for (const auto& c : cases) {
        reveal->ShowThis(true, {c.prize}, 4);
        EXPECT_EQ(c.colour, reveal->Card().colour);
        EXPECT_STREQ(c.effect, CardPrizeItem::EffectOfColour(reveal->Card().colour));
    }
    EXPECT_STREQ("", CardPrizeItem::EffectOfColour(5));
}

// The fade reaches full brightness at 3,000 ms but moves on only once the computed brightness
// passes 255 (3,012 ms); the name fades in with it, the model brightens but stays opaque.
TEST_F(CardLotteryTest, TheFadeMovesOnOnlyPastFullBrightness)
{
    reveal->ShowThis(true, {Goods(5, 0, 9)}, 5);
    CardPrizeItem& card = reveal->Card();
    card.state = 4;
    reveal->Update(16); // reveal
    reveal->Update(16); // no stars
    reveal->Update(16); // 6 -> 7
    ASSERT_EQ(7, card.state);
    reveal->Update(1500);
    EXPECT_EQ(127, card.brightness);
    EXPECT_EQ(eng::video::SColor(127, 127, 127, 255), card.preview.m_render.m_colour) << "an opaque grey";
    EXPECT_EQ(50, int(GetClipMember(card.name, "_alpha")));
    reveal->Update(1511);
    EXPECT_EQ(7, card.state);
    EXPECT_EQ(255, card.brightness);
    reveal->Update(1);
    EXPECT_EQ(8, card.state);
    EXPECT_EQ(255, card.brightness);
}

// A card whose model never opens waits; a tap reveals it at once at full brightness, the next tap
// closes the window.
TEST_F(CardLotteryTest, ATapSkipsTheRevealAndTheNextClosesIt)
{
    reveal->ShowThis(true, {Goods(5, 0, 9)}, 5);
    CardPrizeItem& card = reveal->Card();
    reveal->Update(16);
    reveal->Update(16);
    EXPECT_EQ(3, card.state) << "no card model: it waits";
    RoradeVO::Cursor at;
    EXPECT_TRUE(reveal->onClicked(nullptr, Clip(kWindow + ".bgcardgroup.btnss"), 0, at));
    EXPECT_EQ(2, card.state);
    reveal->Update(16);
    EXPECT_EQ(8, card.state);
    EXPECT_EQ(255, card.brightness);
    EXPECT_EQ(3000, card.fadeTime);
    EXPECT_TRUE(reveal->IsShow());
    EXPECT_TRUE(reveal->onClicked(nullptr, Clip(kWindow + ".btn"), 0, at));
    EXPECT_FALSE(reveal->IsShow());
}

// With no prize ever drawn the card is hidden and finished; a tap closes the window.
TEST_F(CardLotteryTest, AnEmptyRevealClosesAtTheFirstTap)
{
    reveal->ShowThis(true, {}, 3);
    EXPECT_EQ(9, reveal->Card().state);
    EXPECT_FALSE(Shown(kWindow + ".bgcardgroup"));
    RoradeVO::Cursor at;
    EXPECT_TRUE(reveal->onClicked(nullptr, Clip(kWindow + ".btn"), 0, at));
    EXPECT_FALSE(reveal->IsShow());
}

// A card draw's reply waits for the luck animation, then reveals its prize; a later draw's rows
// replace the screen's while the reveal keeps its own.
TEST_F(CardLotteryTest, ACardDrawWaitsForItsLuckThenRevealsAPrizeALateReplyCannotTouch)
{
    game->m_mapFreeLotto[4] = {uint64_t(kNow + 100), 0, false, false, true, 3, 4};
    ShowPage();
    dlg->SetLottoType(4);
    UIWaitMgr::s_instance->StartWait(DlgLottery::kDrawWait, 30000, "", nullptr, nullptr, nullptr, nullptr, false);
    std::vector<Store> rows = {Goods(70, 1, 7)};
    dlg->SetLottoReward(rows, true, true);
    EXPECT_TRUE(dlg->WaitsForLuck());
    EXPECT_EQ(1, page->LuckyCard());
    dlg->Update(16);
    EXPECT_FALSE(reveal->IsShow()) << "the luck animation runs first";
    Clip(CardPath(1, "bgluck.bgline"))->goto_frame(10);
    Clip(CardPath(1, "bgluck.bgline"))->set_play_state(fplayer::character::PLAY);
    page->Update(16);
    page->Update(1000);
    dlg->Update(16);
    EXPECT_FALSE(UIWaitMgr::s_instance->IsWaiting(DlgLottery::kDrawWait));
    ASSERT_TRUE(reveal->IsShow());
    std::vector<Store> late = {Goods(80, 0, 1), Goods(81, 0, 2)};
    dlg->SetLottoReward(late, false, false);
    dlg->m_prizes.clear();
    dlg->m_prizes.shrink_to_fit();
    reveal->Update(16);
    reveal->Card().state = 2;
    reveal->Update(16);
    EXPECT_EQ(70u, reveal->Card().prize.id);
    EXPECT_EQ(7, reveal->Card().halfStars);
}

} // namespace test_CardLotteryTest
} // namespace
