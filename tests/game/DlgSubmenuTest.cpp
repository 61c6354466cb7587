// The menu bar's submenu through a lobby movie of its clips: locks, new marks kept per user (and
// the ids the mask cannot hold), the tech order by release region, the layouts of three and four
// entries, badges, the ranking list moved by a column, what a tap opens and an empty category.
#include "Game/menu/DlgRankList.h"
#include "Game/menu/DlgSubmenu.h"
#include "Game/menu/DlgGuildCreat.h"
#include "Game/menu/DlgGuildHomepage.h"
#include "Game/menu/DlgGuildList.h"

#include "Game/app/GameThread.h"
#include "Game/data/ShopRows.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/game/Gallery/GalleryManager.h"
#include "Game/game/Game.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgAbout.h"
#include "Game/menu/DlgFirstConsume.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/menu/gallery/DlgFishGallery.h"
#include "authoring/PngWriter.h"
#include "eng/video/CTextureManager.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/LobbyScreenFixture.h"
#include "support/PacketRecordWriter.h"
#include "support/ScopedScreenSize.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/ClientSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace submenu_test {

const std::string kMenu = "modulemore";
constexpr int kPitch = 270;
constexpr int kFirstX = 105;
constexpr int kUpperY = 165;
constexpr int kLowerY = 350;

std::string SlotPath(int slot)
{
    char name[96];
    std::snprintf(name, sizeof name, "modulemore.bggroup_mo.animbgpaihang.bgfunction%02d", slot + 1);
    return name;
}

std::string SubmenuMovie()
{
    testkit::ClipTreeMovie m("LGM");
    m.Box(kMenu, 0, 0, 960, 640).Box("moduleabout", 0, 0, 960, 640).Box("moduleRank", 0, 0, 960, 640);
    m.Box("hecheng", 0, 0, 960, 640);
    m.Text(kMenu + ".bgtop.text", 80, 90);
    m.Box(kMenu + ".mask", 0, 0, 800, 420).Place(kMenu + ".mask", 80, 150);
    m.Box(kMenu + ".bggroup_mo", 0, 150, 960, 570);
    for (int slot = 0; slot < DlgSubmenu::kSlots; ++slot) {
        const std::string s = SlotPath(slot);
        m.Box(s, 0, 0, 240, 170, 3).Place(s, kFirstX + kPitch * (slot / 2), slot % 2 ? kLowerY : kUpperY);
        m.Box(s + ".btn", 0, 0, 240, 170).Box(s + ".displaycallback", 70, 14, 170, 114);
        m.Text(s + ".text", 10, 124).Text(s + ".txt", 10, 124);
        m.Box(s + ".bgtime", 10, 156, 120, 168).Box(s + ".shuozi", 100, 44, 140, 84);
        m.Box(s + ".newtubiao", 6, 6, 60, 34);
        m.Box(s + ".bgtipgroup.bgtip01", 194, 4, 236, 40).Text(s + ".bgtipgroup.bgtip01.txtnews", 198, 8);
        m.Box(s + ".bgtipgroup.bgtip02", 194, 4, 236, 40).Text(s + ".bgtipgroup.bgtip02.bgnews.txtnews", 198, 8);
        for (const char* deco : {"bgfinish", "bgtip", "bgtenews"})
            m.Box(s + ".bgtipgroup.bgtip." + deco, 194, 4, 236, 40);
    }
    m.Box(kMenu + ".btnscroll", 80, 150, 880, 570, 3);
    return m.Bytes();
}

class DlgSubmenuTest : public testkit::LobbyScreenFixture {
protected:
    void SetUp() override
    {
        strings = std::make_unique<testkit::UiStrings>(
            2200, std::map<int, std::string>{{2136, "Level %d"}, {1614, "Enhance"}, {1130, "Gallery"}});
        SetUpLobby(SubmenuMovie());
        UIWaitMgr::newInstance();
        menu = dynamic_cast<DlgSubmenu*>(lgm->GetDlg(70));
        ASSERT_NE(nullptr, menu);
        region = _app_release_region;
    }
    void TearDown() override
    {
        _app_release_region = region;
        g_strReefGemPage.clear();
        g_showReefGemPlus = false;
        testkit::DropSingleton<GalleryManager>();
        LobbyScreenFixture::TearDown();
        strings.reset();
    }
    void Open(int type, DlgBase* back = nullptr)
    {
        menu->SetLastDlg(back);
        menu->SetMenuType(type);
        menu->Show(true);
    }
    static RoradeVO::Cursor At(float x, float y)
    {
        RoradeVO::Cursor c;
        c.x = x;
        c.y = y;
        return c;
    }
    // A press, release and click on the list in the middle of slot `slot`, where it stands now.
    void TapSlot(int slot)
    {
        fplayer::character* clip = Clip(SlotPath(slot));
        const float groupX = GetClipMember(Clip(kMenu + ".bggroup_mo"), "_x");
        TapAt(groupX + GetClipMember(clip, "_x") + 120, GetClipMember(clip, "_y") + 80);
    }
    void TapAt(float x, float y)
    {
        const RoradeVO::Cursor c = At(x, y);
        fplayer::character* area = Clip(kMenu + ".btnscroll");
        menu->onPressedGeneral(nullptr, area, 0, c);
        menu->onReleasedGeneral(nullptr, area, 0, c);
        menu->onClickedGeneral(nullptr, area, 0, c);
    }
    int Frame(int slot) { return Clip(SlotPath(slot))->get_current_frame(); }
    bool Shown(int slot, const char* child = nullptr)
    {
        return Visible(child ? SlotPath(slot) + "." + child : SlotPath(slot));
    }
    // The icon of the entry a slot shows; "" for an empty slot.
    std::string IconAt(int slot)
    {
        const int index = menu->GetSlot(slot).dataIndex;
        return index < 0 ? "" : menu->GetEntries()[size_t(index)].icon;
    }
    std::unique_ptr<testkit::UiStrings> strings;
    DlgSubmenu* menu = nullptr;
    std::string region;
};

// A level-4 player sees every game entry locked behind level 5 or the boss level 10, without
// new marks; a tap shows the locked tip, opens nothing and keeps the mark.
TEST_F(DlgSubmenuTest, LockedEntriesShowTheirLevelAndRefuseATap)
{
    SetLevel(4);
    Open(2);
    ASSERT_TRUE(menu->IsShow());
    const int levels[] = {5, 10, 5, 5, 5, 5};
    for (int slot = 0; slot < 6; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_TRUE(Shown(slot));
        EXPECT_EQ(DlgSubmenu::kFrameLocked, Frame(slot));
        EXPECT_TRUE(Shown(slot, "shuozi"));
        EXPECT_FALSE(Shown(slot, "newtubiao"));
        EXPECT_EQ("Level " + std::to_string(levels[slot]), Text(SlotPath(slot) + ".txt"));
        EXPECT_EQ("", Text(SlotPath(slot) + ".text"));
    }
    EXPECT_FALSE(Shown(6)) << "six entries fill three columns";

    TapSlot(1);
    auto* box = dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX));
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(1u, box->GetQueue().size()) << "the locked tip";
    EXPECT_TRUE(menu->IsShow());
    EXPECT_EQ(DlgSubmenu::kFrameLocked, Frame(1)) << "the release keeps the locked look";
    EXPECT_EQ("(none)", Setting("10001_menu_group_game"));
}

// New marks are bits of a per-user mask written with "%d": entry 2 then entry 0 of the shop.
TEST_F(DlgSubmenuTest, ATapClearsTheNewMarkForThisUser)
{
    SetLevel(20);
    Open(0);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_TRUE(Shown(slot, "newtubiao")) << slot;
    TapSlot(2);
    EXPECT_FALSE(menu->IsShow()) << "the shop entry closes the submenu";
    EXPECT_EQ("4", Setting("10001_menu_group_shop"));

    Open(0);
    EXPECT_FALSE(Shown(2, "newtubiao"));
    EXPECT_TRUE(Shown(0, "newtubiao"));
    TapSlot(0);
    EXPECT_EQ("5", Setting("10001_menu_group_shop"));
    EXPECT_EQ("(none)", Setting("10002_menu_group_shop"));
}

// Bit 31 is the mask's last (negative with "%d"); ids beyond it have no mark and store nothing.
TEST_F(DlgSubmenuTest, MarkIdsPastTheMaskStoreNothing)
{
    const struct {
        int id;
        bool newBefore;
        const char* stored;
    } cases[] = {{31, true, "-2147483648"}, {40, false, "(none)"}, {32, false, "(none)"}, {-1, false, "(none)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        LGM::ReleaseLocalConfig();
        EXPECT_EQ(c.newBefore, menu->IsMenuNew(6, c.id));
        menu->SaveMenuClick(6, c.id);
        EXPECT_EQ(c.stored, Setting("10001_menu_group_rank"));
        EXPECT_FALSE(menu->IsMenuNew(6, c.id));
    }
    LGM::ReleaseLocalConfig();
    menu->SaveMenuClick(6, 31);
    menu->SaveMenuClick(6, 3);
    EXPECT_EQ("-2147483640", Setting("10001_menu_group_rank")) << "bit 31 survives a read back";
    LGM::SetLocalConfig("10001_menu_group_rank", "many");
    EXPECT_TRUE(menu->IsMenuNew(6, 3)) << "a value that is no number counts as no tap";
}

// The tech entries in table order, or in the "tw" region without the collection entry; the
// enhancement list is asked for with a wait while it is empty.
TEST_F(DlgSubmenuTest, TechEntriesFollowTheReleaseRegion)
{
    const struct {
        const char* region;
        std::vector<std::string> icons;
    } cases[] = {
        {"cn",
         {"strengthen01.png", "shouji.png", "changePearl.png", "gallery.png", "duihuan.png", "Dressup.png"}},
        {"tw", {"strengthen01.png", "gallery.png", "changePearl.png", "Dressup.png", "duihuan.png", ""}},
    };
    SetLevel(12);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.region);
        _app_release_region = c.region;
        Open(DlgSubmenu::kTechType);
        EXPECT_EQ(std::string(c.region) == "tw", menu->IsTwLayout());
        for (int slot = 0; slot < 6; ++slot) {
            EXPECT_EQ(c.icons[size_t(slot)], IconAt(slot)) << slot;
            EXPECT_EQ(!c.icons[size_t(slot)].empty(), Shown(slot)) << slot;
        }
        EXPECT_EQ(DlgSubmenu::kFrameLocked, Frame(2)) << "pearls need level 13";
        EXPECT_EQ("Enhance", Text(SlotPath(0) + ".text"));
    }
    EXPECT_EQ(2, Sent(196)) << "the enhancement list is asked for on each opening while empty";
    EXPECT_TRUE(UIWaitMgr::s_instance->IsWaiting(197));
    TapSlot(0);
    EXPECT_TRUE(menu->IsShow()) << "touches wait for the list";
}

TEST_F(DlgSubmenuTest, TechEntriesOpenTheirScreens)
{
    SetLevel(20);
    game->m_vecStrengthenInfo.resize(1);
    auto* gallery = dynamic_cast<DlgGallery*>(lgm->GetDlg(LGM::DLG_GALLERY));
    ASSERT_NE(nullptr, gallery);
    const struct {
        int slot;
        int tab;
    } cases[] = {{1, 0}, {3, 1}, {4, 3}, {5, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        Open(DlgSubmenu::kTechType);
        gallery->SetLastDlg(nullptr);
        TapSlot(c.slot);
        EXPECT_EQ(c.tab, gallery->GetCurTab());
        EXPECT_EQ(menu, gallery->GetLastDlg());
        EXPECT_FALSE(menu->IsShow());
    }
    EXPECT_EQ(0, Sent(196)) << "the list was there";

    // The seventh entry opens the fish card gallery over the submenu.
    Open(DlgSubmenu::kTechType);
    ASSERT_EQ(7u, menu->GetEntries().size());
    auto* cards = dynamic_cast<DlgFishGallery*>(lgm->GetDlg(48));
    ASSERT_NE(nullptr, cards);
    TapSlot(6);
    EXPECT_TRUE(cards->IsShow());
    EXPECT_EQ(menu, cards->GetLastDlg());
    EXPECT_EQ(2, gallery->GetCurTab()) << "the collection gallery is left alone";
}

// An entry's icon fills its button's picture area inset by the entry's scale and is clipped to the
// list's visible window; a slot without an entry draws nothing.
TEST_F(DlgSubmenuTest, IconsAreInsetByTheirScaleAndClippedToTheMask)
{
    Mount({{"texture/2d/menuicon/asingle.png", authoring::PngSolid(32, 32, 0x3080C0FF)},
           {"texture/2d/menuicon/manypeople03.png", authoring::PngSolid(32, 32, 0xC08030FF)}});
    driver->getTextureManager()->setFileSystem(device->getFileSystem());
    device->Add2DDriver();
    IconMgr* icons = IconMgr::newInstance();
    icons->Init();
    // The stage shown at half its size: the window's rectangle is scaled, the callback's is not.
    testkit::ScopedSwfScale half(0.5f, 0.5f);
    SetLevel(20);
    Open(2);
    driver->Rects2D.clear();
    for (int slot : {0, 1, 7})
        menu->displayCallback(100, 200, 100, 80, slot, nullptr);
    ASSERT_EQ(2u, driver->Rects2D.size()) << "six entries: slot 7 is empty";
    EXPECT_EQ(eng::core::rect<int>(100, 200, 200, 280), driver->Rects2D[0].destination) << "scale 1";
    EXPECT_EQ(eng::core::rect<int>(110, 208, 190, 272), driver->Rects2D[1].destination) << "scale 0.8";
    for (const auto& drawn : driver->Rects2D) {
        EXPECT_TRUE(drawn.clipped);
        EXPECT_EQ(eng::core::rect<int>(40, 75, 440, 285), drawn.clip);
    }
    IconMgr::s_instance = nullptr;
    delete icons;
}

// The gallery category asks for the gallery while the manager needs it, and ignores taps until the
// reply's wait ends; then an entry opens the gallery on its tab.
TEST_F(DlgSubmenuTest, TheGalleryCategoryWaitsForTheGalleryItNeeds)
{
    SetLevel(20);
    GalleryManager::newInstance();
    auto* gallery = dynamic_cast<DlgGallery*>(lgm->GetDlg(LGM::DLG_GALLERY));
    ASSERT_NE(nullptr, gallery);
    Open(7);
    EXPECT_EQ(1, Sent(116));
    EXPECT_TRUE(UIWaitMgr::s_instance->IsWaiting(117));
    TapSlot(1);
    EXPECT_TRUE(menu->IsShow()) << "touches wait for the gallery";
    UIWaitMgr::s_instance->CancelAll();
    GalleryManager::s_instance->SetNeedGetGallery(false);
    Open(7);
    EXPECT_EQ(1, Sent(116)) << "a gallery in hand is not asked for again";
    EXPECT_FALSE(UIWaitMgr::s_instance->IsWaiting());
    TapSlot(1);
    EXPECT_EQ(1, gallery->GetCurTab());
    EXPECT_FALSE(menu->IsShow());

}

// Without the guild stone's store record the guild entries ask for it and keep the submenu open;
// the record's arrival opens the list over the submenu and the creation form in its place. Once
// the record is known a tap opens the list at once.
TEST_F(DlgSubmenuTest, GuildEntriesWaitForTheGuildStoneRecord)
{
    SetLevel(20);
    auto* list = dynamic_cast<DlgGuildList*>(cgm->GetDlg(CGM::DLG_GUILD_LIST));
    auto* create = dynamic_cast<DlgGuildCreat*>(cgm->GetDlg(CGM::DLG_GUILD_CREAT));
    ASSERT_NE(nullptr, list);
    ASSERT_NE(nullptr, create);
    Open(3);
    EXPECT_EQ("addfamily.png", IconAt(2)) << "not in a guild";
    TapSlot(2);
    TapSlot(3);
    EXPECT_TRUE(menu->IsShow());
    EXPECT_TRUE(menu->IsWaitingGuildCreate());
    EXPECT_TRUE(menu->IsWaitingGuildList());
    EXPECT_EQ(std::vector<std::string>(2, testkit::BodyWriter().u32(uint32_t(g_guildStoneId)).str()), Bodies(127));
    menu->Update(16);
    EXPECT_FALSE(list->IsShow());

    session->AddNewStoreInMap(g_guildStoneId, Store());
    menu->Update(16);
    EXPECT_FALSE(menu->IsWaitingGuildList());
    EXPECT_FALSE(menu->IsWaitingGuildCreate());
    EXPECT_TRUE(list->IsShow());
    EXPECT_EQ(menu, list->GetLastDlg());
    EXPECT_TRUE(create->IsShow());
    EXPECT_EQ(menu, create->GetLastDlg());
    EXPECT_FALSE(menu->IsShow());

    list->Show(false);
    Open(3);
    TapSlot(3);
    EXPECT_TRUE(list->IsShow());
    EXPECT_EQ(2u, Bodies(127).size()) << "the record is known";
}

// Three entries stand in one row at the middle height; four stand in two columns around the
// stage's centre. The help entry keeps the submenu open and asks for the portal's help page.
TEST_F(DlgSubmenuTest, ThreeAndFourEntriesAreLaidOut)
{
    Open(1);
    const float middle = (kUpperY + kLowerY) / 2.0f;
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_TRUE(Shown(slot));
        EXPECT_FLOAT_EQ(float(kFirstX + kPitch * slot), GetClipMember(Clip(SlotPath(slot)), "_x"));
        EXPECT_FLOAT_EQ(middle, GetClipMember(Clip(SlotPath(slot)), "_y"));
    }
    EXPECT_EQ(1, menu->GetEntries()[0].id) << "the message entries count from 1";
    EXPECT_EQ(3, menu->GetEntries()[2].id);
    TapSlot(2);
    EXPECT_TRUE(menu->IsShow()) << "help stays open";
    EXPECT_EQ("help", g_strReefGemPage);
    EXPECT_TRUE(g_showReefGemPlus);

    Open(4);
    const float half = GetClipMember(Clip(SlotPath(0)), "_width") / 2;
    const float xs[] = {480 - 50 - half, 480 - 50 - half, 480 + 50 + half, 480 + 50 + half};
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_FLOAT_EQ(xs[slot], GetClipMember(Clip(SlotPath(slot)), "_x")) << slot;
        EXPECT_FLOAT_EQ(float(slot % 2 ? kLowerY : kUpperY), GetClipMember(Clip(SlotPath(slot)), "_y")) << slot;
    }
}

// The first friends entry's badge follows the online-friend count without reopening.
TEST_F(DlgSubmenuTest, TheFriendsBadgeFollowsTheOnlineCount)
{
    Open(3);
    menu->Update(16);
    EXPECT_FALSE(Shown(0, "bgtipgroup.bgtip02"));
    FriendInfo_V3 friendInfo;
    friendInfo.m_user.m_userId = "20001";
    friendInfo.m_user.m_state = UserInfo_V2::STATE_ONLINE;
    session->m_client.OnLobbyAddFriendRet(0, friendInfo, false);
    menu->Update(16);
    EXPECT_TRUE(Shown(0, "bgtipgroup.bgtip02"));
    EXPECT_EQ("1", Text(SlotPath(0) + ".bgtipgroup.bgtip02.bgnews.txtnews"));
    EXPECT_FALSE(Shown(1, "bgtipgroup.bgtip02"));
}

// Eight leaderboard classes arrive while the submenu waits; moved on by one column, the
// leftmost upper button shows entry 2 and a tap there opens that list.
TEST_F(DlgSubmenuTest, RankingClassesScrollByColumns)
{
    SetLevel(20);
    Open(DlgSubmenu::kRankType);
    EXPECT_TRUE(menu->IsWaitingRankList());
    for (int i = 0; i < 8; ++i) {
        LEADERBOARD_CLASS board;
        board.text1 = "Board " + std::to_string(i);
        game->m_vecLeaderboardClasses.push_back(board);
    }
    menu->Update(16);
    EXPECT_FALSE(menu->IsWaitingRankList());
    ASSERT_EQ(8u, menu->GetEntries().size());
    EXPECT_EQ("Board 1", Text(SlotPath(1) + ".text"));
    EXPECT_EQ("rank.png", IconAt(4));

    menu->GetBook().SetFirstItemIdx(2);
    menu->GetBook().ShowResItem();
    auto* ranks = dynamic_cast<DlgRankList*>(lgm->GetDlg(66));
    ASSERT_NE(nullptr, ranks);
    // The list measures a column as the buttons' distance plus one.
    EXPECT_NEAR(float(kFirstX),
                GetClipMember(Clip(kMenu + ".bggroup_mo"), "_x") + GetClipMember(Clip(SlotPath(2)), "_x"), 1.0f);
    TapAt(kFirstX + 120, kUpperY + 80);
    EXPECT_TRUE(ranks->IsShow()) << "entry 2 opens the rank list";
    EXPECT_EQ(menu, ranks->GetLastDlg());
    EXPECT_EQ("4", Setting("10001_menu_group_rank")) << "entry 2's mark is stored";
}

// The gift entries: the ladder opens over the submenu, which stays; the rewards screen opens on
// its tab in the submenu's place; the daily login badge counts what is left today.
TEST_F(DlgSubmenuTest, GiftEntriesOpenTheLadderAndTheRewards)
{
    SetLevel(20);
    auto* rewards = dynamic_cast<DlgReward*>(cgm->GetDlg(CGM::DLG_REWARD));
    auto* ladder = dynamic_cast<DlgFirstConsume*>(cgm->GetDlg(CGM::DLG_FIRST_CONSUME));
    ASSERT_NE(nullptr, rewards);
    ASSERT_NE(nullptr, ladder);
    RechargeInfo claimable;
    claimable.status = 1;
    RechargeInfo claimed;
    claimed.status = 2;
    // The gift category counts the claimable tiers itself when it opens.
    rewards->SetRechargeInfo({claimable, claimed, claimable});
    rewards->m_nRechargeRewardCount = 0;
    Open(8);
    EXPECT_EQ("1", Text(SlotPath(1) + ".bgtipgroup.bgtip01.txtnews")) << "daily login not taken";
    EXPECT_EQ("2", Text(SlotPath(2) + ".bgtipgroup.bgtip01.txtnews"));
    EXPECT_TRUE(Shown(3, "bgtipgroup.bgtip01")) << "no sign-in today";
    EXPECT_FALSE(Shown(0, "bgtipgroup.bgtip01"));

    TapSlot(2);
    EXPECT_EQ(menu, ladder->GetLastDlg());
    EXPECT_TRUE(menu->IsShow()) << "the submenu stays under the ladder";

    TapSlot(1);
    EXPECT_EQ(menu, rewards->GetLastDlg());
    EXPECT_EQ(REWARD_DAILY_LOGIN, rewards->m_curRewardType);
    EXPECT_FALSE(menu->IsShow());
}

// A category without entries hands over to the dialog to return to at once.
TEST_F(DlgSubmenuTest, AnEmptyCategoryReturnsAtOnce)
{
    auto* about = lgm->GetDlg(20);
    ASSERT_NE(nullptr, about);
    Open(DlgSubmenu::kTypes, about);
    EXPECT_FALSE(menu->IsShow());
    EXPECT_TRUE(about->IsShow());
    EXPECT_TRUE(menu->GetEntries().empty());
}

} // namespace submenu_test
