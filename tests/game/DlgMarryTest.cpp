// The marriage panel through an overlay movie of its clips against the marriage manager and the
// session's send tap: the pages per state, the level line, the forms and the packets their
// buttons send, the ring purchase, the proposal list, the flirt popup and the ring shop.
#include "Game/menu/Marry/DlgMarry.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/data/ItemRows.h"
#include "Game/data/ShopRows.h"
#include "Game/data/SpellRows.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/CustomEditSwfBox.h"
#include "Game/menu/DlgFriendList.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/menu/Marry/DlgMarrySelRing.h"
#include "Game/ui/MarriageConfig.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/StringManager.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/NetPacket.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/DrawnIcons.h"
#include "support/DropSingleton.h"
#include "support/TempDir.h"
#include "support/MenuPackFixture.h"
#include "support/PacketRecordWriter.h"
#include "support/SentPackets.h"
#include "support/SessionPackets.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace dlgmarry {

// Clip paths in the tests are relative to this group: the movie builder prefixes it to its clip
// names, and the fixture's Clip puts "CGM." in front of it when it looks a clip up.
const std::string kMarry = "DlgFriendList.bgmarrygroup";
// The same ring item id goes into the proposal table in SetUp and into each request built by
// Request.
constexpr int kRingItem = 7001;
constexpr int kRingStore = 801;

// Builds the clip tree the panel looks up by path, so a renamed clip has to change both here and
// in the tests. Box takes left, top, right and bottom, and the positions matter because some
// clicks are resolved by a point on the stage.
std::string MarryMovie()
{
    testkit::ClipTreeMovie m("CGM");
    m.Box("DlgMsgBox", 300, 200, 660, 440).Text("DlgMsgBox.textMsg", 320, 220);
    m.Box("DlgFriendList", 0, 0, 960, 640).Box(kMarry, 30, 96, 930, 570);
    const std::string single = kMarry + ".bgmarry01";
    m.Box(single, 30, 96, 930, 570).Timeline(single + ".anim", 4);
    for (const char* sub : {"bgsearch", "bgtime", "bgplayer", "bgno"})
        m.Box(single + "." + sub, 40, 100, 400, 300);
    for (const char* button : {"btncancel", "btnchat", "btn01", "btn02"})
        m.Box(single + "." + button, 40, 500, 140, 540, 3).Text(single + "." + button + ".text");
    const std::string married = kMarry + ".bgmarry";
    // The 100 given to the level line matches its use as a percent bar: the married page test
    // expects it to stand at frame 25 for 25 percent.
    m.Box(married, 30, 96, 930, 570).Box(married + ".bgline", 100, 300, 400, 320, 100);
    for (const char* button : {"btnchat", "btn01", "btn02", "btnhelp01"})
        m.Box(married + "." + button, 500, 500, 600, 540, 3).Text(married + "." + button + ".text");
    m.Box(married + ".btn01.bgnewmsgbox", 500, 500, 510, 510).Box(married + ".btn02.bgnewmsgbox", 500, 500, 510, 510);
    for (int r = 1; r <= 4; ++r) {
        const std::string row = married + ".bgskillsgroup.bgskills0" + std::to_string(r);
        for (const char* item : {"txtlv", "txtnumber", "txtnumber01", "txtarrow"})
            m.Text(row + "." + item);
    }
    for (const char* head : {"bgplayerhead01", "bgplayerhead02"})
        for (const char* sex : {"bgman", "bgwomen"})
            m.Box(married + "." + head + ".bggender." + sex, 40, 100, 60, 120);
    const std::string flirt = kMarry + ".bgmarrywindow04";
    m.Box(flirt, 200, 100, 760, 540).Box(flirt + ".btnWindowClose", 700, 100, 760, 140, 3);
    m.Box(flirt + ".group", 220, 150, 740, 500);
    for (int k = 1; k <= 8; ++k) {
        const std::string slot = flirt + ".group.bg0" + std::to_string(k);
        // Slots are 40 high and placed 45 apart, so slot 3 starts at 90 and no two overlap. A
        // point found on one slot's button can then belong to no other slot.
        m.Box(slot, 0, 0, 500, 40).Place(slot, 0, (k - 1) * 45);
        m.Box(slot + ".btn01", 300, 0, 500, 40, 3).Text(slot + ".btn01.text", 300, 10).Text(slot + ".txtmoney");
        m.Text(slot + ".text").Box(slot + ".icon", 0, 0, 40, 40, 4);
    }
    for (const char* side : {"bgme", "bgpartner"})
        for (int i = 1; i <= 3; ++i)
            m.Box(flirt + "." + side + ".bghistory0" + std::to_string(i) + ".icon", 0, 0, 20, 20, 4);
    const std::string form = kMarry + ".bgmarrywindow03";
    m.Box(form, 200, 100, 760, 540).Box(form + ".btnWindowClose", 700, 100, 760, 140, 3);
    for (const char* sub : {"bgmessage01", "bgmessage02"})
        for (const char* button : {"btn01", "btn02"})
            m.Box(form + "." + sub + "." + button, 300, 480, 400, 520, 3).Text(form + "." + sub + "." + button + ".text");
    m.Box(form + ".bgmessage01.btnchatIcon", 220, 300, 740, 400, 3);
    const std::string list = kMarry + ".bgplayergroup";
    m.Box(list, 30, 96, 930, 570).Box(list + ".btnScroll", 30, 96, 930, 570).Box(list + ".mask", 30, 96, 930, 570);
    m.Box(list + ".bgScrollbargroup", 40, 550, 920, 566).Box(list + ".bgScrollbargroup.btnBar", 40, 550, 80, 566);
    m.Box(list + ".group", 40, 100, 940, 540);
    for (int k = 1; k <= 3; ++k) {
        const std::string slot = list + ".group.bg0" + std::to_string(k);
        // Proposal slots are 880 wide and stand 900 apart, side by side, so they leave a gap of 20
        // and slot 3 starts at 1800, far outside the visible width.
        m.Box(slot, 0, 0, 880, 430).Place(slot, (k - 1) * 900, 0);
        m.Box(slot + ".btnYes", 100, 380, 300, 420, 3).Text(slot + ".btnYes.text", 100, 390);
        m.Box(slot + ".btnNo", 500, 380, 700, 420, 3).Text(slot + ".btnNo.text", 500, 390);
    }
    const std::string shop = kMarry + ".bgringshop";
    m.Box(shop, 30, 96, 930, 570).Box(shop + ".btnback_ringshop", 30, 96, 130, 136, 3);
    for (int k = 1; k <= 6; ++k) {
        const std::string slot = shop + ".bgring0" + std::to_string(k);
        // Ring slots are 130 wide in steps of 140: the first spans 40 to 170 and the sixth 740 to
        // 870, still inside the shop's right edge at 930.
        m.Box(slot, 40 + (k - 1) * 140, 150, 170 + (k - 1) * 140, 500);
        m.Box(slot + ".btnbuy", 40 + (k - 1) * 140, 450, 170 + (k - 1) * 140, 490, 3).Text(slot + ".btnbuy.text");
    }
    // Text fields that need no position of their own. The paths are relative to the marriage
    // group, which the loop below puts in front.
    const char* const texts[] = {"bgmarry01.bgplayer.txtplayername01", "bgmarry01.bgtime.txttime", "bgmarry01.bgnumber.text",
                                 "bgmarry.txtplayername01",           "bgmarry.txttitle",        "bgmarry.txtlv",
                                 "bgmarry.bgline.text01",             "bgmarry.bgskillsgroup.txtnext",
                                 "bgmarrywindow03.txttitle01",        "bgmarrywindow03.bgmessage02.txtinfo",
                                 "bgmarrywindow03.bgmessage01.txtinfo", "bgmarrywindow03.bgmessage01.text02"};
    for (const char* text : texts)
        m.Text(kMarry + "." + text);
    for (int k = 1; k <= 3; ++k)
        for (const char* text : {"txtname", "txtinfo", "text02"})
            m.Text(list + ".group.bg0" + std::to_string(k) + "." + text);
    for (int k = 1; k <= 6; ++k)
        for (const char* text : {"txtname", "txtmoney", "bgnumber.text"})
            m.Text(shop + ".bgring0" + std::to_string(k) + "." + text);
    return m.Bytes();
}

// Makes a request from one user id to another. The tests use kind 0 for a proposal and 1 for a
// divorce, and whether the player "10001" is the first or the second name decides if it counts as
// his own or as one he received.
MarriageRequest Request(uint32_t id, const char* from, const char* to, int32_t kind, const char* message = "")
{
    MarriageRequest r;
    r.id = id;
    // At most 11 bytes are copied, and strncpy adds no terminator when the source fills them all.
    // The five-digit ids used here are short enough to be terminated.
    std::strncpy(r.name1, from, 11);
    std::strncpy(r.name2, to, 11);
    r.value = kind;
    r.text = message;
    r.fields[1] = kRingItem;
    return r;
}

// Reads a 32-bit word from a packet body in the machine's byte order. The copy through memcpy
// allows odd offsets, such as the ring word at offset 5 of packet 210, and a body that is too
// short gives 0.
uint32_t U32At(const std::string& body, size_t at)
{
    uint32_t v = 0;
    if (body.size() >= at + 4)
        std::memcpy(&v, body.data() + at, 4);
    return v;
}

// Runs the real menu, session and marriage manager. A test puts a state into the manager with Sync
// or Marry, clicks through the panel, and then compares the clips, the recorded packets (Codes)
// and the queued messages (Notices).
class DlgMarryTest : public testkit::MenuPackFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        // The movie has to be mounted before the menu's Init, which builds the dialogs on its
        // clips.
        Mount({{"ui/CGM.swf", MarryMovie()}});
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        // The session's user and the game's current user below get the same id. Requests and
        // marriage data name the player by it, and that is how the panel tells his side from the
        // partner's.
        session->m_client.GetCurUser().m_userId = "10001";
        session->m_client.GetCurUser().m_name = "Me";
        // From here on, what the session sends is collected in the sent list, which the tests
        // clear between steps.
        testkit::KeepSentPackets(*session, sent);
        self = new GameRoomUser();
        self->m_userId = "10001";
        game->SetCurUser(self);
        marriage = CMarriageMgr::newInstance();
        cgm = CGM::newInstance();
        cgm->Init(0);
        // Dialogs are looked up after Init, and a cast to the wrong type gives null, which the
        // asserts below catch before a test uses it.
        friends = dynamic_cast<DlgFriendList*>(cgm->GetDlg(CGM::DLG_FRIEND_LIST));
        box = dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX));
        ASSERT_NE(nullptr, friends);
        ASSERT_NE(nullptr, box);
        marry = friends->GetMarry();
        ASSERT_NE(nullptr, marry);
        // The configuration counts are globals that tests change. They are saved before the first
        // change below, and TearDown puts them back by the same index order.
        saved = {_iProposalTypeNum, _iMarriageLevelNum, _iFlirtingTypeNum, _iFlirtingTimesPerDay};
        // One ring type is configured: index 0 of the three arrays ties the item, the store row
        // that sells it and the 20 goodwill it brings. A test that raises the count has to fill
        // the next index of the arrays it relies on.
        _iProposalTypeNum = 1;
        _iProposalCostItem[0] = kRingItem;
        _iProposalCostItemStoreId[0] = kRingStore;
        _iProposalRewardGoodwill[0] = 20;
        Store ring;
        ring.id = kRingStore;
        ring.moneyType1 = 0;
        ring.price1 = 0;
        ring.pricePercent = 0;
        // With the row already in the session's map the ring shop need not ask for it, so a
        // request seen in a shop test belongs to another row.
        session->AddNewStoreInMap(kRingStore, ring);
    }
    void TearDown() override
    {
        _iProposalTypeNum = saved[0];
        _iMarriageLevelNum = saved[1];
        _iFlirtingTypeNum = saved[2];
        _iFlirtingTimesPerDay = saved[3];
        // Teardown runs against the order of SetUp: the menu goes first, then the managers and the
        // session, then the game, so that dialogs are released while the objects they work with
        // still exist.
        cgm->Release();
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<UIWaitMgr>();
        testkit::DropSingleton<CMarriageMgr>();
        testkit::DropSingleton<CGameSession>();
        delete game;
        MenuPackFixture::TearDown();
    }
    fplayer::character* Clip(const std::string& path) { return cgm->GetMovie()->Find(("CGM." + kMarry + "." + path).c_str()); }
    // A clip without text gives an empty string, so comparisons need no null check.
    std::string Text(const std::string& path)
    {
        const char* t = RoradeVO::GetText(Clip(path));
        return t ? t : "";
    }
    // Tells the clip's own flag, not that of its parents: a child of a hidden page can still read
    // as visible. A clip that does not exist reads as hidden.
    bool Visible(const std::string& path)
    {
        fplayer::character* c = Clip(path);
        return c && c->m_visible;
    }
    // Hands the clip straight to the panel with a default cursor, so no hit test takes place. The
    // result tells whether the panel took the click.
    bool Click(const std::string& path) { return marry->onClicked(nullptr, Clip(path), 0, RoradeVO::Cursor()); }
    // A point on the stage that falls on the clip.
    static RoradeVO::Cursor PointOn(fplayer::character* clip)
    {
        RoradeVO::Cursor at;
        // Tries the 960 by 640 stage from the top left in steps of 4 and returns the first hit. A
        // clip smaller than 4 in either direction can slip through the grid.
        for (float y = 0; y < 640; y += 4)
            for (float x = 0; x < 960; x += 4) {
                at.x = x;
                at.y = y;
                if (DlgBase::IsCursorOnChr(clip, 0, at))
                    return at;
            }
        // The failure is recorded but does not stop the test, so the caller goes on with the last
        // point tried, at 956, 636.
        ADD_FAILURE() << "no point falls on the clip";
        return at;
    }
    // A click on a clip through the proposal list's touch area.
    bool TapInList(const std::string& path)
    {
        // The clicked clip is the list's scroll area, not the button: the panel has to find the
        // slot and its button from the cursor position alone.
        return marry->onClicked(nullptr, Clip("bgplayergroup.btnScroll"), 0, PointOn(Clip(path)));
    }
    bool TapFlirt(int slot)
    {
        // Slots are counted from 0 but their clips from 1, so slot 1 aims at bg02. No clip is
        // passed at all, which leaves the point as the only hint.
        return marry->onClicked(nullptr, nullptr, 0,
                                PointOn(Clip("bgmarrywindow04.group.bg0" + std::to_string(slot + 1) + ".btn01")));
    }
    // Puts the manager directly into a state, as if the server's data had arrived, and lets the
    // panel redraw. The state is replaced as a whole, so flags left from an earlier step, such as
    // a running divorce or flirt, are gone.
    void Sync(uint32_t state, std::vector<MarriageRequest> requests = {})
    {
        marriage->m_state = state;
        marriage->m_requests = std::move(requests);
        // Unmarried states get their request flags from the list just stored. For a married state
        // the caller's own flags stay as they were passed.
        if (!(state & CMarriageMgr::kMarried))
            marriage->UpdateRequestFlags();
        // The flag has to be set last, after the state is complete, because the Update below
        // refreshes the pages on seeing it.
        marriage->m_state |= CMarriageMgr::kDataChanged;
        friends->ShowUI(DlgFriendList::VIEW_MARRIAGE);
        marry->Update(16);
    }
    // Married to 20002 as the second spouse, with the player's own flirt record.
    void Marry(int level, int goodwill, unsigned ownFlirts = 0)
    {
        MarriageInfo info;
        info.id = 9;
        std::strcpy(info.name1, "20002");
        std::strcpy(info.name2, "10001");
        // The goodwill is the first entry of group A and the level the first of group D. The flirt
        // record at index 2 belongs to the second spouse, which is why the player is entered as
        // name2.
        info.groupA[0] = goodwill;
        info.groupD[0] = level;
        info.groupA[2] = int32_t(ownFlirts);
        // The marriage data goes in before Sync, so that the refresh in Sync already draws the new
        // level and names.
        marriage->SetMarriageInfo(info);
        Sync(CMarriageMgr::kMarried);
    }
    // Gives the packet codes in sending order. Tests compare the whole list, so an extra or
    // repeated packet fails as surely as a missing one.
    std::vector<uint16_t> Codes() const
    {
        std::vector<uint16_t> codes;
        for (const auto& p : sent)
            codes.push_back(p.code);
        return codes;
    }
    // Texts still waiting in the message box, oldest first. They pile up over several steps until
    // the box is cleared.
    std::vector<std::string> Notices() const
    {
        std::vector<std::string> texts;
        for (const auto& entry : box->GetQueue())
            texts.push_back(entry.text);
        return texts;
    }

    // Only the strings whose filled-in values matter get a readable format here. Others show as
    // "ui" and their number, which is how the tests recognise a message such as "ui1668".
    testkit::UiStrings strings{2000, {{1642, "left %s"}, {1662, "buy %s %s for %s"}, {1663, "give %s to %s"},
                                      {1665, "%s asks, give %s"}, {1664, "%s asks, buy %s %s"}, {1667, "from %s"}}};
    Game* game = nullptr;
    CGameSession* session = nullptr;
    GameRoomUser* self = nullptr;
    CMarriageMgr* marriage = nullptr;
    CGM* cgm = nullptr;
    // The friend list and the message box come from the menu, and the marriage panel from the
    // friend list, so the fixture deletes none of them.
    DlgFriendList* friends = nullptr;
    DlgMsgBox* box = nullptr;
    DlgMarry* marry = nullptr;
    std::vector<testkit::SentPacket> sent;
    std::vector<int> saved;
};

// Walks one panel through four states in a row, so each page must also disappear again when the
// next state arrives. The player's own proposal shows the waiting time and the cancel button and
// is not counted, while two received ones give the count "2".
TEST_F(DlgMarryTest, ThePagesFollowTheMarriageState)
{
    const struct {
        const char* what;
        uint32_t state;
        std::vector<MarriageRequest> requests;
        bool married, single, search, time, cancel;
        const char* count;
    } rows[] = {
        {"single", 0, {}, false, true, true, false, false, "0"},
        {"proposing", 0, {Request(1, "10001", "30003", 0)}, false, true, false, true, true, "0"},
        {"proposed to", 0, {Request(2, "30003", "10001", 0), Request(3, "40004", "10001", 0)}, false, true, true, false,
         false, "2"},
        {"married", CMarriageMgr::kMarried, {}, true, false, false, false, false, nullptr},
    };
    for (const auto& r : rows) {
        Sync(r.state, r.requests);
        EXPECT_EQ(r.married, Visible("bgmarry")) << r.what;
        EXPECT_EQ(r.single, Visible("bgmarry01")) << r.what;
        // The married row has no expected count, so the single page's fields are compared only
        // where that page shows.
        if (r.single) {
            EXPECT_EQ(r.search, Visible("bgmarry01.bgsearch")) << r.what;
            EXPECT_EQ(r.time, Visible("bgmarry01.bgtime")) << r.what;
            EXPECT_EQ(r.cancel, Visible("bgmarry01.btncancel")) << r.what;
            EXPECT_EQ(r.count, Text("bgmarry01.bgnumber.text")) << r.what;
        }
        // Update must clear the change flag once it has refreshed the pages, or it would rebuild
        // them each frame.
        EXPECT_FALSE(marriage->m_state & CMarriageMgr::kDataChanged) << r.what;
    }
}

// The proposal's time is the game's own format: its minute keeps two digits, and the Chinese
// interface puts the date before the time, the others after it.
TEST_F(DlgMarryTest, AProposalsTimeShowsItsMinuteInTwoDigits)
{
    std::tm nineOhFive{};
    nineOhFive.tm_year = 126;
    // Months count from 0 in this structure, so 5 is June, while the day of the month counts from
    // 1.
    nineOhFive.tm_mon = 5;
    nineOhFive.tm_mday = 1;
    nineOhFive.tm_hour = 9;
    nineOhFive.tm_min = 5;
    // With -1 mktime works out daylight saving itself, so the moment converts back to 9:05 local
    // time in any time zone.
    nineOhFive.tm_isdst = -1;
    MarriageRequest proposal = Request(1, "10001", "30003", 0);
    // The second 64-bit value of a request holds the moment of the proposal as seconds in time_t.
    proposal.values64[1] = int64_t(std::mktime(&nineOhFive));
    const struct {
        int language;
        bool dateFirst;
    } cases[] = {{8, true}, {1, false}};
    const int savedLanguage = CStringManager::m_nLanguage;
    for (const auto& c : cases) {
        CStringManager::m_nLanguage = c.language;
        Sync(0, {proposal});
        const std::string shown = Text("bgmarry01.bgtime.txttime");
        // Finding "9:05" proves the minute's leading zero, since a bare minute would read "9:5".
        const size_t time = shown.find("9:05");
        ASSERT_NE(std::string::npos, time) << shown;
        // The two checks fix both ends of the text: with the date first it must end in the time
        // and not begin with it, and with the time first it must begin with it and not end in it.
        EXPECT_EQ(c.dateFirst, time > 0 && shown.compare(0, 4, "9:05") != 0) << shown;
        EXPECT_EQ(c.dateFirst, shown.compare(shown.size() - 4, 4, "9:05") == 0) << shown;
    }
    CStringManager::m_nLanguage = savedLanguage;
}

// The level line is computed by a static function from the global threshold table alone, so this
// test needs no movie or menu.
TEST(DlgMarryLevel, TheLevelLineStaysInsideTheTable)
{
    // With thresholds 0, 100, 300 and level 1, goodwill 299 gives 299 - 100 = 199 of 300 - 100 =
    // 200, which is 99 percent. At the last level the previous step is kept and the progress
    // capped, so 500 gives 200 of 200.
    const struct {
        std::vector<int> thresholds;
        int level, goodwill;
        // The percent stops at 99 even when the step is full, as with 100 of 100. A table with one
        // level, a step of width 0 or a level outside the table gives 0 for all three numbers, so
        // nothing is divided by zero.
        int progress, span, percent;
        // Set for the top level and also for a level outside the table, -1 or 5 of 2, since
        // neither has a next threshold to show.
        bool last;
    } rows[] = {
        {{0, 100, 300}, 0, 50, 50, 100, 50, false},
        {{0, 100, 300}, 0, 100, 100, 100, 99, false},
        {{0, 100, 300}, 1, 299, 199, 200, 99, false},
        {{0, 100, 300}, 2, 500, 200, 200, 99, true},
        {{0}, 0, 50, 0, 0, 0, true},
        {{0, 0}, 0, 50, 0, 0, 0, false},
        {{0, 100}, 5, 50, 0, 0, 0, true},
        {{0, 100}, -1, 50, 0, 0, 0, true},
    };
    const int savedNum = _iMarriageLevelNum;
    for (const auto& r : rows) {
        _iMarriageLevelNum = int(r.thresholds.size());
        // Overwrites just the leading entries of the table. The count set above tells the function
        // how many of them are valid.
        std::copy(r.thresholds.begin(), r.thresholds.end(), _iMarriageLevel);
        const DlgMarry::LevelLine line = DlgMarry::ComputeLevelLine(r.level, r.goodwill);
        EXPECT_EQ(r.progress, line.progress) << r.level << "/" << r.goodwill;
        EXPECT_EQ(r.span, line.span) << r.level << "/" << r.goodwill;
        EXPECT_EQ(r.percent, line.percent) << r.level << "/" << r.goodwill;
        EXPECT_EQ(r.last, line.last) << r.level << "/" << r.goodwill;
    }
    _iMarriageLevelNum = savedNum;
}

TEST_F(DlgMarryTest, TheMarriedPageShowsLevelAndFlirtsLeft)
{
    _iMarriageLevelNum = 3;
    const int thresholds[] = {0, 100, 300};
    std::copy(std::begin(thresholds), std::end(thresholds), _iMarriageLevel);
    // The first marriage has used none of the three flirts. The second one's record sets bits 0,
    // 11 and 22, one in each group of ten bits, which makes three and leaves nothing.
    _iFlirtingTimesPerDay = 3;
    Marry(1, 150);
    EXPECT_EQ("1", Text("bgmarry.txtlv"));
    // Level 1 runs from 100 to 300, so a goodwill of 150 is 50 of 200, and the line stands at
    // frame 25.
    EXPECT_EQ("50/200", Text("bgmarry.bgline.text01"));
    EXPECT_EQ(25, Clip("bgmarry.bgline")->get_current_frame());
    EXPECT_NE("", Text("bgmarry.bgskillsgroup.txtnext"));
    EXPECT_NE(std::string::npos, Text("bgmarry.txttitle").find("#00FF00")) << Text("bgmarry.txttitle");
    // Three flirts made by the player: none left, in red.
    Marry(2, 900, 0x1u | (0x2u << 10) | (0x4u << 20));
    // Level 2 is the last one in the table: 900 is capped to the full step of 200, and the text
    // about the next level is empty.
    EXPECT_EQ("200/200", Text("bgmarry.bgline.text01"));
    EXPECT_EQ("", Text("bgmarry.bgskillsgroup.txtnext"));
    EXPECT_NE(std::string::npos, Text("bgmarry.txttitle").find("#FF0000")) << Text("bgmarry.txttitle");
}

// The same button on the married page opens a different form for each divorce state: an answer to
// the partner's request, a withdrawal of the player's own, or a new request.
TEST_F(DlgMarryTest, FormButtonsSendTheirPackets)
{
    const struct {
        const char* what;
        uint32_t state;
        std::vector<MarriageRequest> requests;
        const char* button;
        uint16_t code;
        // The id of the request being answered or withdrawn. A new divorce has no request yet, so
        // its 0 is not compared, and the packet names the partner instead.
        uint32_t firstWord;
    } rows[] = {
        {"partner's divorce accepted", CMarriageMgr::kMarried | CMarriageMgr::kDivorceAsked,
         {Request(5, "20002", "10001", 1)}, "bgmarrywindow03.bgmessage02.btn01", 210, 5},
        {"partner's divorce refused", CMarriageMgr::kMarried | CMarriageMgr::kDivorceAsked,
         {Request(6, "20002", "10001", 1)}, "bgmarrywindow03.bgmessage02.btn02", 210, 6},
        {"own divorce withdrawn", CMarriageMgr::kMarried | CMarriageMgr::kDivorcing, {Request(7, "10001", "20002", 1)},
         "bgmarrywindow03.bgmessage02.btn01", 215, 7},
        {"divorce asked for", CMarriageMgr::kMarried, {}, "bgmarrywindow03.bgmessage01.btn01", 208, 0},
    };
    for (const auto& r : rows) {
        sent.clear();
        // Marrying anew clears the divorce flags of the previous row. The row's own requests and
        // flags are then written directly, and the click on btn02 reads them when it opens the
        // form.
        Marry(0, 0);
        marriage->m_requests = r.requests;
        marriage->m_state = r.state;
        Click("bgmarry.btn02");
        EXPECT_TRUE(Visible("bgmarrywindow03")) << r.what;
        EXPECT_TRUE(Click(r.button)) << r.what;
        // The assert also guards the access to the first packet below.
        ASSERT_EQ(std::vector<uint16_t>{r.code}, Codes()) << r.what;
        if (r.code == 208)
            EXPECT_NE(std::string::npos, sent[0].body.find("20002")) << r.what << ": the partner is the target";
        else
            EXPECT_EQ(r.firstWord, U32At(sent[0].body, 0)) << r.what;
        EXPECT_FALSE(Visible("bgmarrywindow03")) << r.what;
    }
    // The divorce form's second button is disabled: the click is not taken.
    sent.clear();
    // A fresh marriage without a divorce brings back the request form that the last row used.
    Marry(0, 0);
    Click("bgmarry.btn02");
    EXPECT_FALSE(Click("bgmarrywindow03.bgmessage01.btn02"));
    EXPECT_TRUE(sent.empty());
}

TEST_F(DlgMarryTest, APageButtonSendsOrOpens)
{
    // The player's own proposal is withdrawn with code 215 and its request id, the same packet
    // that withdraws a divorce.
    Sync(0, {Request(4, "10001", "30003", 0)});
    EXPECT_TRUE(Click("bgmarry01.btncancel"));
    EXPECT_EQ(std::vector<uint16_t>{215}, Codes());
    EXPECT_EQ(4u, U32At(sent[0].body, 0));
    sent.clear();
    // With no request left, the button for received proposals shows a message and the list stays
    // closed.
    Sync(0);
    EXPECT_TRUE(Click("bgmarry01.btn02"));
    EXPECT_EQ(std::vector<std::string>{"ui1668"}, Notices()) << "no proposal to list";
    EXPECT_FALSE(Visible("bgplayergroup"));
}

TEST_F(DlgMarryTest, AProposalWithABoughtRingWaitsForThePurchase)
{
    // The target has not proposed to the player, so the form opened below is the one for a new
    // proposal and not for an acceptance.
    Sync(0);
    Store* ring = session->GetStoreInMap(kRingStore);
    const _UserId target("30003");
    // Owned: the proposal goes at once with the ring's type.
    marry->InitPopupMateManage(ring, false, &target, 0);
    EXPECT_TRUE(Visible("bgmarrywindow03.bgmessage01"));
    Click("bgmarrywindow03.bgmessage01.btn01");
    // An owned ring needs no purchase, so confirming the form sends 208 alone.
    ASSERT_EQ(std::vector<uint16_t>{208}, Codes());
    sent.clear();
    // To be bought: 88 first, nothing more until the answer; a second confirm buys nothing.
    marry->InitPopupMateManage(ring, true, &target, 0);
    // The word comes from string 1662, which is used when the ring still has to be bought.
    EXPECT_NE(std::string::npos, Text("bgmarrywindow03.bgmessage01.txtinfo").find("buy")) << "price text and ring";
    Click("bgmarrywindow03.bgmessage01.btn01");
    marry->InitPopupMateManage(ring, true, &target, 0);
    Click("bgmarrywindow03.bgmessage01.btn01");
    EXPECT_EQ(std::vector<uint16_t>{88}, Codes());
    // The store row's id is read 16 bytes before the end of the body.
    EXPECT_EQ(kRingStore, int(U32At(sent[0].body, sent[0].body.size() - 16)));
    // The code 0x6018 counts as a successful purchase: the proposal held back until now goes out
    // as 208.
    marry->FinishBuyRing(0x6018);
    EXPECT_EQ((std::vector<uint16_t>{88, 208}), Codes());
    // By now no purchase is pending, so even 0x6000, a code that completes a pending purchase,
    // sends nothing.
    marry->FinishBuyRing(0x6000);
    EXPECT_EQ((std::vector<uint16_t>{88, 208}), Codes()) << "a stray answer is ignored";
}

// The ring's answer finds the purchase also when the friend list was closed meanwhile, and a new
// login after a lost connection ends a purchase whose answer never came: else no ring could be
// bought again.
TEST_F(DlgMarryTest, APendingRingPurchaseEndsWithItsAnswerOrANewLogin)
{
    Sync(0);
    Store* ring = session->GetStoreInMap(kRingStore);
    const _UserId target("30003");
    marry->InitPopupMateManage(ring, true, &target, 0);
    Click("bgmarrywindow03.bgmessage01.btn01");
    ASSERT_TRUE(marry->IsBuyingRing());
    // The friend list is closed before the answer arrives, so the answer must reach the panel
    // through the session and not through a visible dialog.
    friends->Show(false);
    sent.clear();
    const int32_t ok = 0x6000;
    // Packet 89 answers the purchase 88, and its body here is only the four-byte result code.
    testkit::ReceivePacket(*session, 89, std::string(reinterpret_cast<const char*>(&ok), 4));
    EXPECT_FALSE(marry->IsBuyingRing());
    EXPECT_EQ(std::vector<uint16_t>{208}, Codes()) << "the bought ring's proposal goes";

    Sync(0);
    marry->InitPopupMateManage(ring, true, &target, 0);
    Click("bgmarrywindow03.bgmessage01.btn01");
    ASSERT_TRUE(marry->IsBuyingRing());
    // The lost connection comes first, as in play, and then the reset of the account's data. No
    // answer arrives in between, so one of these two steps has to end the purchase.
    session->OnConnectionLost(0);
    game->ResetDependAccountData();
    EXPECT_FALSE(marry->IsBuyingRing());
}

// The message editor goes with its form: a marriage change or a closed panel that hides the form
// leaves no native field open over the screen, and what was typed stays the message.
TEST_F(DlgMarryTest, TheMessageEditorClosesWithItsForm)
{
    Store* ring = session->GetStoreInMap(kRingStore);
    const _UserId target("30003");
    // Runs the two ways a form can vanish: the marriage data changes under it, or the whole friend
    // list is closed.
    for (const bool closePanel : {false, true}) {
        Sync(0);
        marry->InitPopupMateManage(ring, false, &target, 0);
        Click("bgmarrywindow03.bgmessage01.btnchatIcon");
        ASSERT_TRUE(marry->GetEditBox()->IsActive()) << closePanel;
        // The text stands for what the player typed and did not confirm. It must have reached the
        // form's text clip by the time the editor is closed.
        marry->GetEditBox()->SetValue("be mine");
        if (closePanel) {
            friends->Show(false);
        } else {
            // Setting the flag by hand makes Update rebuild the pages, which hides the open form.
            marriage->m_state |= CMarriageMgr::kDataChanged;
            marry->Update(16);
        }
        // Closing the panel hides the form through its parent, so the form's own flag is checked
        // only in the other case.
        if (!closePanel)
            EXPECT_FALSE(Visible("bgmarrywindow03"));
        EXPECT_FALSE(marry->GetEditBox()->IsActive()) << closePanel;
        EXPECT_EQ(Text("bgmarrywindow03.bgmessage01.text02"), "be mine") << closePanel;
    }
}

TEST_F(DlgMarryTest, AFailedPurchaseNamesItsCause)
{
    const struct {
        int code;
        const char* text;
    } rows[] = {{0x5006, "ui1013"}, {0x6001, "ui242"}, {0x6016, "ui1015"}, {0x601C, "ui1012"}, {0x9001, "ui1014"}, {0x7777, "ui881"}};
    Sync(0);
    Store* ring = session->GetStoreInMap(kRingStore);
    const _UserId target("30003");
    for (const auto& r : rows) {
        sent.clear();
        // The message queue is emptied for each row, because the messages of earlier rows would
        // otherwise still be in it.
        box->Clear();
        marry->InitPopupMateManage(ring, true, &target, 0);
        Click("bgmarrywindow03.bgmessage01.btn01");
        marry->FinishBuyRing(r.code);
        EXPECT_EQ(std::vector<std::string>{r.text}, Notices()) << std::hex << r.code;
        // This shows two things: a failed purchase sends no proposal, and the failure before it
        // ended the pending state, since otherwise this row's 88 would have been held back.
        EXPECT_EQ(std::vector<uint16_t>{88}, Codes()) << std::hex << r.code;
    }
}

TEST_F(DlgMarryTest, TheProposalListRefusesAndAccepts)
{
    // The characters 0x12 and 0x13 frame an image tag in the game's texts, as the ring shop's
    // goodwill line shows. A player's message must not carry them to the screen, so the list shows
    // it without them.
    Sync(0, {Request(11, "30003", "10001", 0, "be \x12mine\x13")});
    Click("bgmarry01.btn02");
    ASSERT_TRUE(Visible("bgplayergroup"));
    EXPECT_FALSE(Visible("bgmarry01"));
    EXPECT_FALSE(Visible("bgplayergroup.bgScrollbargroup")) << "one proposal needs no scroll bar";
    EXPECT_EQ("be mine", Text("bgplayergroup.group.bg01.txtinfo"));
    EXPECT_TRUE(TapInList("bgplayergroup.group.bg01.btnNo"));
    ASSERT_EQ(std::vector<uint16_t>{210}, Codes());
    // The answer packet starts with the request id in four bytes, followed by one byte for yes or
    // no and the ring's word at offset 5. A refusal leaves the last two at 0.
    EXPECT_EQ(11u, U32At(sent[0].body, 0));
    EXPECT_EQ(0, sent[0].body[4]) << "refused";
    EXPECT_EQ(0u, U32At(sent[0].body, 5)) << "no ring";

    sent.clear();
    // The refusal did not take the request out of the local list, so the same slot can still be
    // tapped.
    EXPECT_TRUE(TapInList("bgplayergroup.group.bg01.btnYes"));
    // Accepting needs a ring first: nothing is sent yet, and the ring shop opens with the proposer
    // as its target.
    EXPECT_TRUE(sent.empty());
    ASSERT_TRUE(marry->GetSelRing()->IsShow());
    EXPECT_STREQ("30003", marry->GetSelRing()->m_target.c_str());
    // The ring shop hands its ring back: the accept form, then 210 with the ring's type.
    marry->InitPopupMateManage(session->GetStoreInMap(kRingStore), false, &marry->GetSelRing()->m_target, 0);
    // The target has a proposal open to the player, so the same call that opens a proposal form
    // elsewhere opens the accept form here.
    EXPECT_TRUE(Visible("bgmarrywindow03.bgmessage02"));
    Click("bgmarrywindow03.bgmessage02.btn01");
    ASSERT_EQ(std::vector<uint16_t>{210}, Codes());
    EXPECT_EQ(11u, U32At(sent[0].body, 0));
    EXPECT_EQ(1, sent[0].body[4]) << "accepted";

    // Passing false adds to the stored list: request 11 is still there, so this makes two.
    marriage->SetMarriageRequest(false, {Request(12, "40004", "10001", 0)});
    marry->Update(16);
    EXPECT_TRUE(Visible("bgplayergroup.bgScrollbargroup")) << "two proposals scroll";
    sent.clear();
    EXPECT_TRUE(marry->onClicked(nullptr, Clip("bgplayergroup.bgScrollbargroup.btnBar"), 0, RoradeVO::Cursor()));
    EXPECT_TRUE(sent.empty()) << "a knob click reaches no slot";
    // Going back closes the list and brings the single page back, and true tells the caller that
    // there was something to close.
    EXPECT_TRUE(marry->BackToLastDlg());
    EXPECT_FALSE(Visible("bgplayergroup"));
    EXPECT_TRUE(Visible("bgmarry01"));
}

TEST_F(DlgMarryTest, AFlirtIsRefusedWhenAllAreMade)
{
    // Two free flirt types and a limit of one a day, so a single flirt already uses up the day.
    _iFlirtingTypeNum = 2;
    _iFlirtingCost[0] = 0;
    _iFlirtingCost[1] = 0;
    _iFlirtingTimesPerDay = 1;
    Marry(0, 0);
    Click("bgmarry.btn01");
    ASSERT_TRUE(Visible("bgmarrywindow04"));
    EXPECT_EQ("ui923", Text("bgmarrywindow04.group.bg01.txtmoney")) << "free";
    EXPECT_FALSE(Visible("bgmarrywindow04.group.bg03")) << "only two types";
    EXPECT_TRUE(TapFlirt(1));
    ASSERT_EQ(std::vector<uint16_t>{213}, Codes());
    // The packet carries the slot counted from 0, so bg02 sends 1.
    EXPECT_EQ(1u, U32At(sent[0].body, 0));
    EXPECT_TRUE(marriage->m_state & CMarriageMgr::kFlirting);
    EXPECT_FALSE(TapFlirt(0)) << "slots wait for the answer";
    // Clearing the flag by hand plays the part of the server's answer and releases the slots.
    marriage->m_state &= ~CMarriageMgr::kFlirting;
    sent.clear();
    // Index 1 is the second spouse, which is the player here. One set bit equals the daily limit
    // of one.
    marriage->m_flirtingBits[1] = 1;
    // The tap is still taken, but it ends in a message instead of a packet.
    EXPECT_TRUE(TapFlirt(0));
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(std::vector<std::string>{"ui1672"}, Notices());
}

TEST_F(DlgMarryTest, TheRingShopCompletesRowsAsTheyArrive)
{
    // A second ring type is configured without its store row in the session, so the shop opens
    // with one complete slot and one that has to wait.
    _iProposalTypeNum = 2;
    _iProposalCostItem[1] = kRingItem + 1;
    _iProposalCostItemStoreId[1] = kRingStore + 1;
    Sync(0);
    const _UserId target("30003");
    marry->ShowMarriageRingShop(true, &target);
    DlgMarrySelRing* shop = marry->GetSelRing();
    EXPECT_TRUE(shop->IsShow());
    EXPECT_EQ(std::vector<uint16_t>{127}, Codes()) << "only the missing row is asked for";
    EXPECT_EQ(uint32_t(kRingStore + 1), U32At(sent[0].body, 0));
    EXPECT_TRUE(Visible("bgringshop.bgring01"));
    EXPECT_FALSE(Visible("bgringshop.bgring02"));
    EXPECT_TRUE(shop->IsRowPending());
    Store second;
    second.id = kRingStore + 1;
    second.price1 = 40;
    second.pricePercent = 100;
    // Puts the row straight into the session's map, as its arrival would. The shop notices it in
    // its next Update and then shows the slot.
    session->AddNewStoreInMap(kRingStore + 1, second);
    shop->Update(16);
    EXPECT_TRUE(Visible("bgringshop.bgring02"));
    EXPECT_FALSE(shop->IsRowPending());
    EXPECT_EQ("0", Text("bgringshop.bgring01.bgnumber.text"));
    // The line begins with the 20 goodwill that SetUp configured for this ring, followed by the
    // heart image between the two framing characters.
    EXPECT_EQ("20\x12img src='texture/2d/symbol/heart01.png' width='150'/\x13", Text("bgringshop.bgring01.txtmoney"));
    // A free row still costs 1: the money check runs, and without money nothing is handed over.
    sent.clear();
    shop->onClicked(nullptr, Clip("bgringshop.bgring01.btnbuy"), 0, RoradeVO::Cursor());
    EXPECT_FALSE(Visible("bgmarrywindow03"));
    EXPECT_TRUE(shop->IsShow());
    // A ring with a display row is drawn at three times its item size; one without draws nothing.
    ItemDisplayInfo display;
    display.id = kRingItem;
    DatabaseMgr::GetTable<ItemDisplayInfo>(false)->AddEntry(&display);
    shop->displayCallback(0, 0, 64, 64, 0, nullptr);
    EXPECT_FLOAT_EQ(3.0f, shop->Slot(0).model.m_render.m_scale);
    // The second ring has no display row, so drawing its slot must leave the scale as it was,
    // whatever value that is.
    const float before = shop->Slot(1).model.m_render.m_scale;
    shop->displayCallback(0, 0, 64, 64, 1, nullptr);
    EXPECT_FLOAT_EQ(before, shop->Slot(1).model.m_render.m_scale);
    DatabaseMgr::GetTable<ItemDisplayInfo>(false, true);
    marry->ShowMarriageRingShop(false, nullptr);
    EXPECT_FALSE(shop->IsShow());
    EXPECT_FALSE(shop->HoldsBackground());
}

// A ring the player owns is offered with its use text and handed over without a money check; going
// back from the shop leaves the friend list only when the proposal list did not open the shop.
TEST_F(DlgMarryTest, AnOwnedRingNeedsNoMoneyAndBackFollowsTheProposalList)
{
    ItemPrototype ringRow;
    ringRow.id = kRingItem;
    DatabaseMgr::GetTable<ItemPrototype>(false)->AddEntry(&ringRow);
    auto* owned = new GameRoomUserItem();
    owned->m_item = new Item();
    owned->m_item->m_protoId = kRingItem;
    // Value 3 of the item is the stack count: the 2 set here is what the slot shows as the number
    // owned.
    owned->m_item->SetU32Value(3, 2);
    self->m_items.push_back(owned);
    Store* row = session->GetStoreInMap(kRingStore);
    // The ring gets a real price so that a money check would have something to object to. The
    // empty message list below then shows that the check was skipped.
    row->price1 = 500;
    row->pricePercent = 100;
    Sync(0);
    const _UserId target("30003");
    marry->ShowMarriageRingShop(true, &target);
    DlgMarrySelRing* shop = marry->GetSelRing();
    EXPECT_EQ("2", Text("bgringshop.bgring01.bgnumber.text"));
    EXPECT_EQ("ui252", Text("bgringshop.bgring01.btnbuy.text"));
    shop->onClicked(nullptr, Clip("bgringshop.bgring01.btnbuy"), 0, RoradeVO::Cursor());
    EXPECT_TRUE(Notices().empty()) << "no money check for an owned ring";
    EXPECT_FALSE(shop->IsShow());
    ASSERT_TRUE(Visible("bgmarrywindow03.bgmessage01"));
    Click("bgmarrywindow03.bgmessage01.btn01");
    // No 88 comes before it, because the shop hands the ring over as owned.
    EXPECT_EQ(std::vector<uint16_t>{208}, Codes()) << "an owned ring is not bought";

    // From the proposal list, back returns to it; from a player card, back leaves the friend list.
    friends->Show(true);
    // A received proposal gives the list an entry, and accepting it opens the shop from the list.
    Sync(0, {Request(11, "30003", "10001", 0)});
    ASSERT_TRUE(friends->IsShow());
    Click("bgmarry01.btn02");
    ASSERT_TRUE(TapInList("bgplayergroup.group.bg01.btnYes"));
    ASSERT_TRUE(shop->IsShow());
    shop->OnClickCommonBack();
    EXPECT_FALSE(shop->IsShow());
    EXPECT_TRUE(Visible("bgplayergroup"));
    EXPECT_TRUE(friends->IsShow());
    // Closes the proposal list, so the next opening of the shop has no list to go back to.
    marry->BackToLastDlg();
    ASSERT_FALSE(Visible("bgplayergroup"));
    marry->ShowMarriageRingShop(true, &target);
    shop->OnClickCommonBack();
    EXPECT_FALSE(shop->IsShow());
    EXPECT_FALSE(friends->IsShow());
    DatabaseMgr::GetTable<ItemPrototype>(false, true);
}

// The married page draws the marriage skill's icon, and nothing for a skill without one.
TEST_F(DlgMarryTest, TheMarriedPageDrawsTheSkillsIcon)
{
    // The icon's path is built from a fixed folder and the file name in the skill's row, which is
    // why the row below holds only "skill_love.png".
    const std::string icon = "ui/icons/item/skill_love.png";
    testkit::TempDir iconDir;
    ASSERT_TRUE(testkit::ServeIcons(*device, iconDir, {icon}));
    SpellPrototype withIcon;
    withIcon.id = 9101;
    withIcon.c3 = "skill_love.png";
    SpellPrototype without;
    without.id = 9102;
    DatabaseMgr::GetTable<SpellPrototype>(false)->AddEntry(&withIcon);
    DatabaseMgr::GetTable<SpellPrototype>(false)->AddEntry(&without);
    // Three skills: one whose row names an icon, one whose row names none, and 0, for which no row
    // was added.
    const struct {
        int skill;
        std::vector<std::string> drawn;
    } cases[] = {{9101, {icon}}, {9102, {}}, {0, {}}};
    for (const auto& c : cases) {
        MarriageInfo info;
        info.id = 9;
        std::strcpy(info.name1, "20002");
        std::strcpy(info.name2, "10001");
        info.groupD[0] = 1;
        info.groupD[1] = c.skill;
        marriage->SetMarriageInfo(info);
        Sync(CMarriageMgr::kMarried);
        // Syncing may already have drawn something, so the record is emptied right before the
        // callback under test.
        driver->Rects2D.clear();
        marry->displayCallback(60, 330, 40, 40, 203, nullptr);
        EXPECT_EQ(c.drawn, testkit::DrawnIcons(*driver, {icon})) << "skill " << c.skill;
    }
    // Not married: nothing, whatever the skill.
    Sync(0);
    // After the change to the single state the record is emptied again, and this time no rectangle
    // at all may be drawn.
    driver->Rects2D.clear();
    marry->displayCallback(60, 330, 40, 40, 203, nullptr);
    EXPECT_TRUE(driver->Rects2D.empty());
    DatabaseMgr::GetTable<SpellPrototype>(false, true);
    // Drawing brought the icon manager into use, and the fixture's TearDown does not drop it. It
    // goes here, while the temporary icon folder still exists.
    testkit::DropSingleton<IconMgr>();
}

} // namespace dlgmarry
