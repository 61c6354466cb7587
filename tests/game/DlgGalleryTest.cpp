// The collection gallery through a lobby movie of its clips: the series rows, the fish list by
// family, the exchange tab bar and list, and the attribute pop-up with its sources.
#include "Game/menu/gallery/DlgGallery.h"

#include "Game/app/GameThread.h"
#include "Game/data/ItemRows.h"
#include "Game/data/SpellRows.h"
#include "Game/game/Gallery/GalleryManager.h"
#include "Game/menu/gallery/CGalExchangeMgr.h"
#include "Game/menu/gallery/DlgAttributeInfo.h"
#include "Game/menu/gallery/GalExchange.h"
#include "base/network/NetPacket.h"
#include "fplayer/src/fplayer/character.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/LobbyScreenFixture.h"
#include "support/PacketRecordWriter.h"
#include "support/SessionPackets.h"
#include "support/TableRows.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dlg_gallery_test {

using testkit::AchievementBody;
using testkit::BodyWriter;

const std::string kGallery = "modelcollection";
const std::string kInfo = "bgfishinfo";

// A text without its markup (0x12 ... 0x13).
std::string Plain(const std::string& text)
{
    std::string out;
    bool inTag = false;
    for (char c : text) {
        if (c == '\x12')
            inTag = true;
        else if (c == '\x13')
            inTag = false;
        else if (!inTag)
            out += c;
    }
    return out;
}

std::string Numbered(const std::string& base, int n)
{
    char name[128];
    std::snprintf(name, sizeof name, "%s%02d", base.c_str(), n);
    return name;
}

void AddRow(testkit::ClipTreeMovie& m, const std::string& r, int y)
{
    m.Box(r, 60, y, 900, y + 200);
    for (const char* text : {"bgtitle.txtseries", "bgtitle.txtname", "bgtitle.txtexplain", "bgchange.text"})
        m.Text(r + "." + text, 70, y);
    m.Box(r + ".bgtitle.bgtrophy", 70, y, 80, y + 10).Box(r + ".bgtitle.bglock", 80, y, 90, y + 10);
    m.Box(r + ".bggroup", 60, y + 30, 600, y + 170).Box(r + ".bgreward", 640, y + 30, 800, y + 170);
    m.Box(r + ".bgitemgroup", 60, y + 30, 600, y + 170).Box(r + ".displaycallback", 640, y + 30, 800, y + 170);
    m.Box(r + ".btn01", 40, y + 80, 58, y + 120, 2).Box(r + ".btn02", 602, y + 80, 620, y + 120, 2);
    m.Box(r + ".bgchange", 640, y + 175, 800, y + 198, 3);
    m.Box(r + ".bgduihuananniu.btn", 640, y + 30, 800, y + 170);
    m.Box(r + ".bgduihuananniu.bgreward", 640, y + 30, 800, y + 170);
    for (int k = 1; k <= 6; ++k) {
        const std::string item = Numbered(r + ".bgitems", k);
        const int x = 70 + (k - 1) * 90;
        m.Box(item, x, y + 30, x + 80, y + 170).Box(item + ".blaze", x, y + 30, x + 80, y + 170);
        m.Box(item + ".displaycallback", x, y + 30, x + 80, y + 120).Box(item + ".bgadd01", x + 80, y + 90, x + 88, y + 98);
        m.Text(item + ".text", x, y + 130).Text(item + ".textnumber", x, y + 150);
    }
}

std::string GalleryMovie()
{
    testkit::ClipTreeMovie m("LGM");
    m.Box("moduleaquarium", 0, 0, 960, 640);
    m.Box(kGallery, 0, 0, 960, 640);
    for (int k = 1; k <= 4; ++k) {
        const std::string tab = Numbered(kGallery + ".btnToptab", k);
        m.Box(tab, 100 * k, 20, 100 * k + 90, 50, 2).Box(tab + ".bg", 100 * k, 20, 100 * k + 90, 50, 2);
        m.Text(tab + ".text", 100 * k, 20).Text(tab + ".text01", 100 * k, 20);
        const std::string tip = Numbered(kGallery + ".tip.btntip", k);
        m.Box(tip, 100 * k, 600, 100 * k + 90, 630, 2).Text(tip + ".text", 100 * k, 600);
    }
    m.Box(kGallery + ".bgtotal", 700, 20, 900, 50).Box(kGallery + ".bgtotal.bgprogress", 700, 40, 900, 50, 11);
    m.Text(kGallery + ".txttotal", 700, 20).Text(kGallery + ".txtcomplete", 800, 20);
    m.Box(kGallery + ".bgcollectgroup", 60, 60, 900, 560).Box(kGallery + ".bgcollectgroup.btnscroll", 60, 60, 900, 560);
    for (int r = 1; r <= 6; ++r)
        AddRow(m, Numbered(kGallery + ".bgcollectgroup.bggroup", r), 60 + 210 * (r - 1));
    m.Box(kGallery + ".bgcollectgroup01", 60, 60, 900, 560);
    m.Box(kGallery + ".bgcollectgroup01.bgcollectiongroup", 60, 60, 900, 560);
    for (int r = 1; r <= 6; ++r)
        AddRow(m, Numbered(kGallery + ".bgcollectgroup01.bggroup", r), 60 + 210 * (r - 1));
    m.Box(kGallery + ".bgcollectgroup01.btnscroll", 60, 60, 900, 560);
    const std::string list = kGallery + ".bgManualgroup";
    m.Box(list, 60, 60, 900, 560).Text(list + ".txttitle", 60, 60);
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c) {
            const std::string card = Numbered(Numbered(list + ".bgitemgroup", r) + ".bgitems", c);
            const int x = 60 + 200 * (c - 1), y = 90 + 110 * (r - 1);
            m.Box(card, x, y, x + 190, y + 100).Box(card + ".btn", x, y, x + 190, y + 100);
            m.Box(card + ".bgcard", x, y, x + 190, y + 100, 5).Box(card + ".bgname", x, y, x + 190, y + 20);
            m.Text(card + ".bgname.text", x, y).Box(card + ".displaycallback", x, y + 20, x + 80, y + 100);
        }
    m.Box(list + ".btnscroll", 60, 90, 900, 560);
    m.Box(kInfo, 200, 100, 760, 540).Box(kInfo + ".bg01", 200, 100, 760, 540).Box(kInfo + ".bg02", 200, 100, 760, 540);
    const char* const sources[] = {"btnshop", "btnlottery", "btnachievement", "btnother"};
    const char* const labels[] = {"txtway04", "txtway05", "txtway03", "txtway06"};
    for (int i = 0; i < 4; ++i) {
        m.Box(kInfo + "." + sources[i], 220 + 120 * i, 450, 330 + 120 * i, 490, 3);
        m.Text(kInfo + "." + labels[i], 220 + 120 * i, 500);
    }
    m.Text(kInfo + ".txtname", 220, 110).Text(kInfo + ".txtstate", 220, 420).Text(kInfo + ".bg02.txtstate01", 220, 300);
    m.Box(kInfo + ".btnWindowClose", 720, 100, 760, 140, 2);
    return m.Bytes();
}

AchievementBody Entry(uint32_t id, int32_t kind, int32_t target, bool done = false)
{
    AchievementBody body;
    body.ach.id = id;
    body.ach.Col(AchievementRecord::COL_CONDITIONS) = 1;
    body.ach.Col(7) = kind;
    body.ach.Col(17) = target;
    body.extra = {0};
    (void)done;
    return body;
}

AchievementBody Series(uint32_t id, std::vector<AchievementBody> items)
{
    AchievementBody body;
    body.ach.id = id;
    body.ach.Col(AchievementRecord::COL_CONDITIONS) = int32_t(items.size());
    for (size_t k = 0; k < items.size(); ++k) {
        body.ach.Col(7 + int(k)) = 13;
        body.ach.Col(17 + int(k)) = int32_t(items[k].ach.id);
    }
    body.extra.assign(items.size(), 1);
    body.nested = std::move(items);
    return body;
}

class DlgGalleryTest : public testkit::LobbyScreenFixture {
protected:
    void SetUp() override
    {
        strings = std::make_unique<testkit::UiStrings>(
            2200, std::map<int, std::string>{{616, "Collected"}, {2137, "Fish"}, {2138, "Items"}, {2139, "Goods"}});
        store = GalleryManager::newInstance();
        exchange = CGalExchangeMgr::newInstance();
        SetUpLobby(GalleryMovie());
        screen = dynamic_cast<DlgGallery*>(lgm->GetDlg(LGM::DLG_GALLERY));
        info = dynamic_cast<DlgAttributeInfo*>(lgm->GetDlg(LGM::DLG_ATTRIBUTE_INFO));
        ASSERT_NE(nullptr, screen);
        ASSERT_NE(nullptr, info);
    }
    void TearDown() override
    {
        LobbyScreenFixture::TearDown();
        testkit::DropSingleton<CGalExchangeMgr>();
        testkit::DropSingleton<GalleryManager>();
        strings.reset();
    }
    // The collection as a full gallery reply gives it: series, stand-alone entries, collected ids.
    void Load(const std::vector<AchievementBody>& series, const std::vector<AchievementBody>& loose,
              const std::vector<uint32_t>& collected = {})
    {
        BodyWriter w;
        w.u8(1).u32(uint32_t(series.size()));
        for (const AchievementBody& g : series)
            w.raw(testkit::WriteAchievementBody(g));
        w.u32(uint32_t(loose.size()));
        for (const AchievementBody& i : loose)
            w.raw(testkit::WriteAchievementBody(i));
        w.u32(uint32_t(collected.size()));
        for (uint32_t id : collected)
            w.u32(id).i64(1700000000);
        w.u32(0);
        testkit::ReceivePacket(*session, 117, w.str());
    }
    std::vector<uint32_t> Order()
    {
        std::vector<uint32_t> ids;
        for (const Gallery* g : screen->GetGalleries())
            ids.push_back(g->m_record.id);
        return ids;
    }
    int Frame(const std::string& path)
    {
        fplayer::character* clip = Clip(path);
        return clip ? clip->get_current_frame() : -1;
    }

    std::unique_ptr<testkit::UiStrings> strings;
    GalleryManager* store = nullptr;
    CGalExchangeMgr* exchange = nullptr;
    DlgGallery* screen = nullptr;
    DlgAttributeInfo* info = nullptr;
};

// Galleries of items lead, those of fish follow without repeating one in both; the priority
// series then take their places in order, a missing one leaving its place to the next.
TEST_F(DlgGalleryTest, ThePrioritySeriesLeadTheListOnce)
{
    Load({Series(100, {Entry(1, 29, 5)}), Series(605, {Entry(2, 29, 6)}), Series(433, {Entry(3, 30, 7)}),
          Series(429, {Entry(4, 30, 8), Entry(5, 29, 9)})},
         {});
    EXPECT_EQ((std::vector<uint32_t>{429, 433, 100, 605}), Order());
}

// A reply without the list updates progress only: the screen keeps what it showed.
TEST_F(DlgGalleryTest, AProgressOnlyReplyLeavesTheScreen)
{
    Load({Series(100, {Entry(1, 29, 5)})}, {});
    ASSERT_EQ(1u, screen->GetGalleries().size());
    testkit::ReceivePacket(*session, 117, BodyWriter().u8(0).u32(1).u32(1).i64(1700000000).str());
    EXPECT_EQ(1u, screen->GetGalleries().size());
    EXPECT_EQ(1, int(screen->GetInfos().size()));
}

// A full reply whose list is refused part-way has freed the collection it replaced: the shown
// screen lets go of the old galleries and keeps what was read before the refusal.
TEST_F(DlgGalleryTest, ARefusedListLeavesTheScreenNoFreedGallery)
{
    Load({Series(100, {Entry(1, 29, 5)}), Series(101, {Entry(2, 29, 6)})}, {});
    screen->SetShowTabIdx(0);
    screen->Show(true);
    ASSERT_EQ((std::vector<uint32_t>{100, 101}), Order());
    // The second record nests deeper than any record may.
    AchievementBody deep = Entry(200, 29, 8);
    for (uint32_t level = 0; level < 10; ++level)
        deep = Series(201 + level, {deep});
    BodyWriter w;
    w.u8(1).u32(2).raw(testkit::WriteAchievementBody(Series(102, {Entry(3, 29, 7)})));
    w.raw(testkit::WriteAchievementBody(deep));
    testkit::ReceivePacket(*session, 117, w.str());
    EXPECT_EQ((std::vector<uint32_t>{102}), Order());
    EXPECT_EQ(1, int(screen->GetInfos().size()));
    EXPECT_EQ("0 / 1", Text(kGallery + ".txtcomplete"));
}

// The collection tab counts every item of a complete series, and the collected ones of the rest;
// a series of four items shows its arrows and a "+" after every item but the last.
TEST_F(DlgGalleryTest, TheCollectionTabCountsAndShowsItsRows)
{
    Load({Series(200, {Entry(11, 29, 5), Entry(12, 29, 6)}),
          Series(201, {Entry(21, 29, 5), Entry(22, 29, 6), Entry(23, 29, 7), Entry(24, 29, 8)})},
         {}, {21});
    // The server calls the first series complete without marking its items.
    store->Galleries()[0]->m_record.status[0] = 1;
    screen->SetShowTabIdx(0);
    screen->Show(true);
    EXPECT_EQ("3 / 6", Text(kGallery + ".txtcomplete"));
    // Row 1 is the four-item series (ids ascending in the fish table: 200, then 201).
    const std::string row = kGallery + ".bgcollectgroup.bggroup02";
    EXPECT_TRUE(Visible(row + ".btn01"));
    EXPECT_FALSE(Visible(kGallery + ".bgcollectgroup.bggroup01.btn01")) << "two items fit the strip";
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(k < 4, Visible(Numbered(row + ".bgitems", k) + ".bgadd01")) << k;
}

// Five fish of one family fill two rows, the three fillers hidden; a filler's tap opens nothing.
TEST_F(DlgGalleryTest, AFamilyStartsItsOwnRowAndFillersDoNothing)
{
    std::vector<AchievementBody> fish;
    for (uint32_t k = 0; k < 5; ++k)
        fish.push_back(Entry(300 + k, 29, int32_t(50 + k)));
    Load({}, fish);
    screen->SetShowTabIdx(1);
    screen->Show(true);
    DlgGalleryList& list = screen->GetGalleryList();
    EXPECT_EQ(8u, list.GetList(DlgGalleryList::LIST_FISH).size());
    EXPECT_EQ(5, list.GetRealFishNum());
    EXPECT_EQ("0 / 5", Text(kGallery + ".txtcomplete"));
    const std::string filler = Numbered(kGallery + ".bgManualgroup.bgitemgroup02.bgitems", 2);
    EXPECT_FALSE(Visible(filler));
    RoradeVO::Cursor at;
    at.x = 60 + 200 + 50;
    at.y = 90 + 110 + 50;
    char path[] = "";
    list.onClicked(path, Clip(kGallery + ".bgManualgroup.btnscroll"), 0, at);
    EXPECT_FALSE(info->IsShow());
    at.x = 60 + 50;
    at.y = 90 + 50;
    list.onClicked(path, Clip(kGallery + ".bgManualgroup.btnscroll"), 0, at);
    EXPECT_TRUE(info->IsShow()) << "a fish's card opens its attributes";
}

// With two exchange tabs the second and third buttons carry them, the first selected.
TEST_F(DlgGalleryTest, TwoExchangeTabsTakeTheMiddleButtons)
{
    Load({}, {});
    testkit::ReceivePacket(*session, 242, BodyWriter().u32(2).u32(7001).u32(1).u32(7002).u32(2).u32(0).str());
    screen->SetShowTabIdx(3);
    screen->Show(true);
    screen->RefreshGalExTabRes();
    const std::vector<fplayer::character*>& tabs = screen->GetExchangeTabButtons();
    ASSERT_EQ(2u, tabs.size());
    EXPECT_EQ(Clip(kGallery + ".tip.btntip02"), tabs[0]);
    EXPECT_EQ(Clip(kGallery + ".tip.btntip03"), tabs[1]);
    EXPECT_FALSE(Visible(kGallery + ".tip.btntip01"));
    EXPECT_EQ("Fish", Plain(Text(kGallery + ".tip.btntip02.text")));
    EXPECT_EQ("Items", Plain(Text(kGallery + ".tip.btntip03.text")));
    screen->SelectGalExTab(1);
    EXPECT_EQ(2u, exchange->m_curTab);
}

// Each exchange tab opens its own list at the top, wherever the previous tab's list was scrolled.
TEST_F(DlgGalleryTest, AnotherExchangeTabOpensAtItsFirstRecipe)
{
    Load({}, {});
    BodyWriter w;
    w.u32(18);
    for (uint32_t k = 0; k < 10; ++k)
        w.u32(7001 + k).u32(1);
    for (uint32_t k = 0; k < 8; ++k)
        w.u32(7101 + k).u32(2);
    testkit::ReceivePacket(*session, 242, w.u32(0).str());
    screen->SetShowTabIdx(3);
    screen->Show(true);
    screen->RefreshGalExTabRes();
    GalExchange* list = screen->GetExchange();
    ASSERT_NE(nullptr, list);
    ASSERT_TRUE(list->IsShow());
    list->m_book.SetFirstItemIdx(3, false);
    list->RefreshBook();
    ASSERT_EQ(3, list->m_book.m_firstItemIdx) << "the first tab scrolled down";
    screen->SelectGalExTab(1);
    EXPECT_EQ(2u, exchange->m_curTab);
    EXPECT_EQ(0, list->m_book.m_firstItemIdx) << "the second tab starts where the first was scrolled";
    EXPECT_EQ(7101u, exchange->GetSkillIdByTabDataIdx(list->m_book.m_firstItemIdx));
}

// A recipe without a product shows none in its row, not the product of the recipe the row
// showed before.
TEST_F(DlgGalleryTest, ARecipeWithoutAProductShowsNoneOfTheRowsLastOne)
{
    testkit::TableRows rows;
    ItemDisplayInfo fin;
    fin.id = 316;
    fin.icon = "fin.png";
    rows.Add(fin);
    Load({}, {});
    testkit::ReceivePacket(*session, 242, BodyWriter().u32(0).u32(0).str());
    exchange->m_skills[7001].id = 7001;
    exchange->m_skills[7001].itemCreate.push_back({316, 1, 0, 0});
    exchange->m_skills[7002].id = 7002;
    exchange->m_tabLists[1] = {7001};
    screen->SetShowTabIdx(3);
    screen->Show(true);
    GalExchange* list = screen->GetExchange();
    ASSERT_NE(nullptr, list);
    ASSERT_EQ("fin.png", list->m_rows[0].m_model.m_picture) << "the product's picture";
    exchange->m_tabLists[1] = {7002};
    list->RefreshBook();
    EXPECT_EQ("", list->m_rows[0].m_model.m_picture);
    EXPECT_FALSE(list->m_rows[0].m_model.m_render.m_key.IsValid());
}

// The attribute pop-up's sources: a series reward offers the achievement alone, whose tap opens
// the portal's page of the series; a listed entry shows its usable sources; an entry the store
// does not list leaves none of the previous ones.
TEST_F(DlgGalleryTest, TheAttributeSourcesFollowTheEntry)
{
    AchievementBody fish = Entry(31, 29, 5);
    Load({Series(400, {fish})}, {Entry(32, 29, 6)});
    CNetPacket<256> sources;
    const std::string body = BodyWriter().u32(1).u32(31).u32(0).u32(5).u32(0).u32(0).str();
    sources.Append(body.data(), body.size());
    ASSERT_TRUE(store->InitGallerySourcesFromPacket(sources));
    const Gallery* series = store->Galleries().front().get();
    const auto usable = [&] {
        std::string seen;
        for (const char* b : {"btnshop", "btnlottery", "btnachievement", "btnother"})
            seen += Frame(kInfo + "." + b) == 0 ? '1' : '0';
        return seen;
    };

    info->Show(true);
    info->setInfo(&series->m_record, series, nullptr);
    EXPECT_EQ("0010", usable());
    g_strReefGemPage.clear();
    info->OnClickedSourceBtn(DlgAttributeInfo::SOURCE_ACHIEVEMENT);
    EXPECT_EQ("achievement", g_strReefGemPage);
    EXPECT_EQ("id=400", g_strReefGemParams);
    g_showReefGemPlus = false;

    info->setInfo(&series->m_items.front(), nullptr, nullptr);
    EXPECT_EQ("0100", usable());
    EXPECT_TRUE(Visible(kInfo + ".txtway05"));
    EXPECT_FALSE(Visible(kInfo + ".txtway04"));

    info->setInfo(&store->Items().begin()->second->m_record, nullptr, nullptr);
    EXPECT_EQ("0000", usable()) << "no stale source after an unlisted entry";
}

// Once the fish tab has been opened, a series' reward on the collection tab of a later showing
// names the fish it gives: the attribute panel lists where that fish is found.
TEST_F(DlgGalleryTest, ASeriesRewardNamesItsFishOnTheCollectionTab)
{
    AchievementBody series = Series(400, {Entry(31, 29, 5)});
    series.slots[0].f = 1;
    series.slots[0].row.id = 90;
    series.slots[0].row.goodsKind[0] = 1;
    series.slots[0].row.goodsId[0] = 5;
    // The fish card of race 5, found in the lottery.
    Load({series}, {Entry(32, 29, 5)});
    CNetPacket<256> sources;
    const std::string body = BodyWriter().u32(1).u32(32).u32(0).u32(5).u32(0).u32(0).str();
    sources.Append(body.data(), body.size());
    ASSERT_TRUE(store->InitGallerySourcesFromPacket(sources));
    const Gallery* gallery = store->Galleries().front().get();
    ASSERT_EQ(1u, gallery->m_rewards.size());
    ASSERT_EQ(1u, store->Items().count(32));
    const Achievement* fish = &store->Items().at(32)->m_record;
    for (int showing = 0; showing < 2; ++showing) {
        screen->SetShowTabIdx(showing == 0 ? 1 : 0);
        screen->Show(true);
        screen->Show(false);
    }
    screen->SetShowTabIdx(0);
    screen->Show(true);
    EXPECT_EQ(fish, screen->GetGalleryList().GetAchieveOfGalleryRewardTarget(gallery));

    RoradeVO::Cursor at;
    at.x = 700;
    at.y = 150;
    char path[] = "";
    fplayer::character* area = Clip(kGallery + ".bgcollectgroup.btnscroll");
    screen->onPressed(path, area, 0, at);
    screen->onReleased(path, area, 0, at);
    screen->onClicked(path, area, 0, at);
    ASSERT_TRUE(info->IsShow()) << "the reward area opens the attribute panel";
    std::string usable;
    for (const char* b : {"btnshop", "btnlottery", "btnachievement", "btnother"})
        usable += Frame(kInfo + "." + b) == 0 ? '1' : '0';
    EXPECT_EQ("0100", usable) << "the panel lists where the reward's fish is found";
}

// A failed exchange is a notice; a made one shows the product on the done face.
TEST_F(DlgGalleryTest, AnExchangeReplyShowsTheDoneFaceOrANotice)
{
    exchange->m_skills[7001].id = 7001;
    exchange->m_skills[7001].itemCreate.push_back({5, 1, 0, 1});
    testkit::ReceivePacket(*session, 167, BodyWriter().u8(0).u32(7001).str());
    EXPECT_FALSE(info->IsShow());
    testkit::ReceivePacket(*session, 167, BodyWriter().u8(1).u32(7999).str());
    EXPECT_FALSE(info->IsShow()) << "an unknown exchange";
    testkit::ReceivePacket(*session, 167, BodyWriter().u8(1).u32(7001).str());
    EXPECT_TRUE(info->IsShow());
    EXPECT_TRUE(Visible(kInfo + ".bg02"));
    EXPECT_FALSE(Visible(kInfo + ".bg01"));
}

} // namespace dlg_gallery_test
