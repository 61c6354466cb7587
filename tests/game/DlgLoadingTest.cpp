// The loading screen on a writer-made loading movie: the sides and their layout, the mode and
// story titles, the loading text and the mode icon.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/data/StringRows.h"
#include "Game/data/WorldRows.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/GameStates/GS_GamePlay.h"
#include "Game/menu/DlgLoading.h"
#include "Game/menu/MenuStore.h"
#include "authoring/TableWriter.h"
#include "base/data/ftable/CZipFTable.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/proto/UserRecords.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/FileContent.h"
#include "support/MenuPackFixture.h"
#include "support/TempDir.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace loadingtest {

const std::string kDlg = "DlgLoading";

// Gives the full path of a user's line, counted from 1: Line("bg2v2", "bgredline", 2) is
// "DlgLoading.bg2v2.bgredline02".
std::string Line(const std::string& layout, const char* side, int i)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s.%s.%s%02d", kDlg.c_str(), layout.c_str(), side, i);
    return name;
}

std::string LoadingMovie()
{
    testkit::ClipTreeMovie m("loading");
    m.Box(kDlg, 0, 0, 960, 640);
    m.Box("moudlelocalaquarium", 0, 0, 10, 10);
    m.Text(kDlg + ".txtmodeintroduction01", 20, 500);
    m.Text(kDlg + ".bgduqu.txtLoading", 700, 600);
    m.Text(kDlg + ".bgduqu.txttip", 20, 600);
    m.Box(kDlg + ".bgloading01", 0, 0, 960, 100);
    m.Text(kDlg + ".bgloading01.txtmodename", 20, 20);
    for (int n = 1; n <= DlgLoading::kInfoSlots; ++n) {
        char slot[32];
        std::snprintf(slot, sizeof slot, "%s.modeinfo%02d", kDlg.c_str(), n);
        m.Box(std::string(slot) + ".displaycallback", 100 * n, 400, 100 * n + 40, 440);
        m.Text(std::string(slot) + ".txtinfo", 100 * n, 450);
    }
    // The number of lines a side decides which layout fits: 1, 2 or up to 4 users on the larger
    // side. A fifth user has no line anywhere.
    const struct {
        const char* layout;
        int perSide;
    } layouts[] = {{"bg1v1", 1}, {"bg2v2", 2}, {"bgteam", 4}};
    for (const auto& l : layouts) {
        const std::string layout = kDlg + "." + l.layout;
        m.Box(layout, 0, 100, 960, 400);
        m.Text(layout + ".txtmodename", 20, 110);
        m.Text(layout + ".txttip", 20, 130);
        m.Text(layout + ".txtLoading", 20, 150);
        for (const char* side : {"bgblueline", "bgredline"})
            for (int i = 1; i <= l.perSide; ++i) {
                const std::string line = Line(l.layout, side, i);
                m.Box(line, 0, 200, 400, 240);
                m.Box(line + ".leader", 0, 200, 10, 210);
                m.Box(line + ".displaycallback", 10, 200, 40, 230);
                m.Box(line + ".bgheadframe", 10, 200, 40, 230, 3);
                m.Text(line + ".txtlv", 50, 200);
                m.Text(line + ".txtname", 80, 200);
            }
    }
    return m.Bytes();
}

class DlgLoadingTest : public testkit::MenuPackFixture {
protected:
    // The level table is process-wide. The call with true drops what an earlier test left in it,
    // and the next call gets it afresh.
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        Mount({{"ui/loading.swf", LoadingMovie()}});
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        savedWait = g_bWaitOtherPlayerLoading;
        DatabaseMgr::GetTable<GameLevel>(false, true);
        DatabaseMgr::GetTable<GameLevel>(false);
    }
    // The menu goes first, while the game and session that its dialog reads still exist. The
    // session goes after its users, and the game after it has let go of the level manager.
    void TearDown() override
    {
        g_bWaitOtherPlayerLoading = savedWait;
        testkit::DropSingleton<STOREM>();
        // The game only borrows the manager, which levels owns, so its pointer is cleared before
        // the manager is destroyed.
        game->m_pGameLevelMgr = nullptr;
        levels.reset();
        // The room's list holds plain pointers made by Room, so each user is deleted here and the
        // list emptied before the session is dropped.
        for (GameRoomUser* user : session->m_gameRoom.m_users)
            delete user;
        session->m_gameRoom.m_users.clear();
        testkit::DropSingleton<CGameSession>();
        delete game;
        DatabaseMgr::GetTable<GameLevel>(false, true);
        DatabaseMgr::GetTable<GameLevel_Type>(false, true);
        DatabaseMgr::GetTable<String_GameLevel>(false, true);
        // Only ModeRecord sets this. In other tests it may be null, which delete accepts.
        delete CStringManager::m_stringId;
        CStringManager::m_stringId = nullptr;
        MenuPackFixture::TearDown();
    }
    // The room's users by team, in the session's order.
    void Room(const std::vector<int>& teams)
    {
        // The serial gives both id and level: the second user of a room is "10002" with level 2.
        // The team is kept in m_accountValue4.
        int serial = 1;
        for (int team : teams) {
            auto* user = new GameRoomUser();
            user->m_userId = std::to_string(10000 + serial).c_str();
            user->m_level = serial++;
            user->m_accountValue4 = team;
            session->m_gameRoom.m_users.push_back(user);
        }
    }
    DlgLoading* Open()
    {
        // Builds a new menu each time, so whatever the dialog reads at its start (room, levels,
        // language) must be set before the call. Dialog and clip pointers from an earlier Open are
        // dead afterwards.
        testkit::DropSingleton<STOREM>();
        STOREM* menu = STOREM::newInstance();
        menu->Init(0);
        return menu->GetLoadingDlg();
    }
    fplayer::character* Clip(const std::string& path)
    {
        STOREM* menu = STOREM::s_instance.get();
        return menu && menu->GetMovie() ? menu->GetMovie()->Find(("loading." + path).c_str()) : nullptr;
    }
    bool Visible(const std::string& path)
    {
        // A clip that is not found counts as hidden, so a false result does not tell a hidden clip
        // from a wrong path.
        fplayer::character* clip = Clip(path);
        return clip && clip->m_visible;
    }
    std::string Text(const std::string& path)
    {
        // Null becomes an empty string, so a line that was never filled compares equal to "".
        const char* text = RoradeVO::GetText(Clip(path));
        return text ? text : "";
    }
    void ModeRecord(int mode, int maxUsers, const char* icon)
    {
        CStringManager::m_stringId = new CStringID();
        // The record names its texts by key, and this list turns the keys into ids. With the
        // strings of this fixture, MODE_NAME then reads "ui5" and MODE_INTRO "ui6".
        CStringManager::m_stringId->m_pairs = {{5, "MODE_NAME"}, {6, "MODE_INTRO"}};
        _st_game_mode_data record;
        record.modeId = uint32_t(mode);
        record.maxUsers = maxUsers;
        record.nameKey = "MODE_NAME";
        record.shortNameKey = "MODE_INTRO";
        record.text3 = icon;
        // The game's mode and size are set to match the record, so it is found at first. A test
        // changes one of them afterwards to miss it.
        game->SetGameModeList({record});
        game->SetGameModeID(mode);
        game->SetGameModeUserNumMax(maxUsers);
    }
    // Levels of one story type (ids story x 1000 + seq), with the parent of each and whether it
    // is done; the level texts are "level <id>".
    void Levels(int story, const std::vector<std::pair<int, bool>>& parentAndDone, int mode = 0)
    {
        auto* texts = DatabaseMgr::GetTable<String_GameLevel>(false);
        for (size_t i = 0; i < parentAndDone.size(); ++i) {
            GameLevelRecord row;
            // Ids follow the sequence, which counts from 1: the second level of story 3 is 3002.
            row.id = uint32_t(story * 1000 + int(i) + 1);
            row.Col(GameLevelRecord::COL_STORY_TYPE) = story;
            row.Col(GameLevelRecord::COL_SEQUENCE) = int(i) + 1;
            // A parent of -1 puts the level on the main line. Another value makes it a branch of
            // the level with that sequence number.
            row.Col(GameLevelRecord::COL_PARENT) = parentAndDone[i].first;
            row.Col(GameLevelRecord::COL_GAME_MODE) = mode;
            // Column 16 holds the id of the level's text, here the same number as the level's own
            // id.
            row.Col(16) = int(row.id);
            DatabaseMgr::GetTable<GameLevel>(false)->AddEntry(&row);
            String_GameLevel text;
            text.id = row.id;
            text.text = "level " + std::to_string(row.id);
            texts->AddEntry(&text);
        }
        // The manager is made only after all rows are in the table, as the loop below looks up
        // every level through it and uses the result unchecked.
        levels = std::make_unique<GameLevelMgr>();
        for (size_t i = 0; i < parentAndDone.size(); ++i)
            levels->GetGameLevel(story, int(i) + 1)->completed = parentAndDone[i].second;
        game->m_pGameLevelMgr = levels.get();
    }
    void Chapter(int story, const char* name)
    {
        GameLevel_Type type;
        type.id = uint32_t(story);
        // The chapter does not hold its name but the id of a text. The fixed 900 means one chapter
        // a test, and it stays clear of the level texts, which begin at 1001 for story 1.
        type.c4 = 900;
        DatabaseMgr::GetTable<GameLevel_Type>(false)->AddEntry(&type);
        String_GameLevel text;
        text.id = 900;
        text.text = name;
        DatabaseMgr::GetTable<String_GameLevel>(false)->AddEntry(&text);
    }

    // Ids not listed here read "ui" and the number, as in "ui212". The listed ones are needed with
    // a format or a fixed wording. The size of 2200 covers the highest id tested, 2071.
    testkit::UiStrings strings{2200, {{1217, "level %d"}, {760, "win %s"}, {1218, "all done"}}};
    Game* game = nullptr;
    CGameSession* session = nullptr;
    std::unique_ptr<GameLevelMgr> levels;
    bool savedWait = false;
};

// Blue is team 0, red team 1; the larger side picks the layout, and each side fills its lines
// from the first (a line without a user keeps its empty texts). Anyone of another team, an empty
// side or a leaving match gives the plain background with its tip.
TEST_F(DlgLoadingTest, TheSidesPickTheLayoutAndFillTheirLines)
{
    const struct {
        std::vector<int> teams;
        bool leaving;
        DlgLoading::Layout layout;
        // The first two lists name clips directly under the dialog. The other two hold full paths
        // from Line and are judged by their level text.
        std::vector<std::string> shown, hidden, filled, empty;
    } rows[] = {
        {{0, 1}, false, DlgLoading::LAYOUT_1V1, {"bg1v1"}, {"bgloading01", "bg2v2"},
         {Line("bg1v1", "bgblueline", 1), Line("bg1v1", "bgredline", 1)}, {}},
        {{0, 1, 0}, false, DlgLoading::LAYOUT_2V2, {"bg2v2"}, {"bg1v1", "bgteam"},
         {Line("bg2v2", "bgblueline", 2), Line("bg2v2", "bgredline", 1)}, {Line("bg2v2", "bgredline", 2)}},
        {{1, 0, 0, 0, 1}, false, DlgLoading::LAYOUT_TEAM, {"bgteam"}, {"bg2v2"},
         {Line("bgteam", "bgblueline", 3), Line("bgteam", "bgredline", 2)},
         {Line("bgteam", "bgblueline", 4), Line("bgteam", "bgredline", 3)}},
        {{0, 0, 0, 0, 0, 1}, false, DlgLoading::LAYOUT_NONE, {}, {"bgloading01", "bg1v1", "bg2v2", "bgteam"}, {}, {}},
        {{0, 2, 1}, false, DlgLoading::LAYOUT_PLAIN, {"bgloading01"}, {"bg1v1", "bg2v2"}, {},
         {Line("bg1v1", "bgblueline", 1)}},
        {{0, 0}, false, DlgLoading::LAYOUT_PLAIN, {"bgloading01"}, {"bg2v2"}, {}, {}},
        {{0, 1}, true, DlgLoading::LAYOUT_PLAIN, {"bgloading01"}, {"bg1v1"}, {}, {Line("bg1v1", "bgredline", 1)}},
    };
    // Every row starts from an emptied room and a new menu. For teams {0, 1, 0} blue has two users
    // and red one, so the two-a-side layout is taken and red's second line stays empty. With five
    // blue users no layout is large enough, and none is shown.
    for (const auto& r : rows) {
        for (GameRoomUser* user : session->m_gameRoom.m_users)
            delete user;
        session->m_gameRoom.m_users.clear();
        Room(r.teams);
        game->m_bLoadingForLeave = r.leaving;
        DlgLoading* dlg = Open();
        ASSERT_NE(nullptr, dlg);
        const size_t n = r.teams.size();
        EXPECT_EQ(r.layout, dlg->GetLayout()) << n;
        for (const std::string& layout : r.shown)
            EXPECT_TRUE(Visible(kDlg + "." + layout)) << layout << " of " << n;
        for (const std::string& layout : r.hidden)
            EXPECT_FALSE(Visible(kDlg + "." + layout)) << layout << " of " << n;
        for (const std::string& line : r.filled) {
            EXPECT_TRUE(Visible(line)) << line << " of " << n;
            EXPECT_NE("", Text(line + ".txtlv")) << line << " of " << n;
        }
        for (const std::string& line : r.empty)
            EXPECT_EQ("", Text(line + ".txtlv")) << line << " of " << n;
        const bool plain = r.layout == DlgLoading::LAYOUT_PLAIN;
        EXPECT_EQ(plain ? "ui212" : "", Text(kDlg + ".bgduqu.txttip")) << n;
        EXPECT_FALSE(game->m_bLoadingForLeave); // used up
    }
}

// A line shows the user's level and name; markup bytes in the name are dropped.
TEST_F(DlgLoadingTest, ALineShowsTheLevelAndTheNameWithoutMarkup)
{
    Room({0, 1});
    UserInfoBasic named;
    // The literal is split before the last f, which would otherwise be read as part of the hex
    // escape \x13. Only the two control bytes go; the characters between them stay in the name.
    named.m_name = "Ree\x12img src='x'/\x13" "f";
    // The name comes from the user cache, found by the room user's id, while the level comes from
    // the room user. The cache is filled before Open so that the line finds the name.
    session->m_client.GetUserCache().UpdateUser(_UserId("10002"), named);
    Open();
    EXPECT_EQ("2", Text(Line("bg1v1", "bgredline", 1) + ".txtlv"));
    EXPECT_EQ("Reeimg src='x'/f", Text(Line("bg1v1", "bgredline", 1) + ".txtname"));
    EXPECT_FALSE(Visible(Line("bg1v1", "bgredline", 1) + ".leader"));
}

// The mode record of the room's mode and size gives the name, introduction and icon; without
// one the title stays empty and the icon is the default.
TEST_F(DlgLoadingTest, TheModeRecordGivesTheTitleIntroductionAndIcon)
{
    ModeRecord(7, 4, "texture/2d/gamemode/eggs.tga");
    DlgLoading* dlg = Open();
    dlg->Show(true);
    EXPECT_EQ("ui5", Text(kDlg + ".bgloading01.txtmodename"));
    EXPECT_EQ("ui6", Text(kDlg + ".txtmodeintroduction01"));
    // The title is written to the layouts' clips as well, even though with no users in the room
    // the plain background is the one in use.
    EXPECT_EQ("ui5", Text(kDlg + ".bgteam.txtmodename"));
    EXPECT_STREQ("texture/2d/gamemode/eggs.tga", dlg->GetModeIcon());
    EXPECT_EQ("ui486", Text(kDlg + ".modeinfo01.txtinfo"));

    // The title needs mode and size to match, while the icon is looked up by mode alone. Showing
    // the dialog again is enough to read both anew.
    game->SetGameModeUserNumMax(2); // no record of that size: no title, but the mode's icon
    dlg->Show(true);
    EXPECT_EQ("", Text(kDlg + ".bgloading01.txtmodename"));
    EXPECT_STREQ("texture/2d/gamemode/eggs.tga", dlg->GetModeIcon());
    game->SetGameModeID(9);
    dlg->Show(true);
    EXPECT_STREQ(DlgLoading::kDefaultModeIcon, dlg->GetModeIcon());
}

// In the chapter mode with levels the title adds the next level (or that all are done), with a
// space between the parts in the first language only.
TEST_F(DlgLoadingTest, AChapterModeTitleJoinsTheLevelWithASpaceInTheFirstLanguageOnly)
{
    ModeRecord(32, 1, "");
    // The first level is always done, so the next one is level 2 unless that is done too. Text
    // 1217 then gives "level 2", and text 1218 gives "all done".
    const struct {
        bool allDone;
        int language;
        const char* title;
    } rows[] = {{false, 0, "ui5 level 2"}, {false, 1, "ui5level 2"}, {true, 0, "ui5 all done"}, {true, 2, "ui5all done"}};
    for (const auto& r : rows) {
        // Each pass adds levels 1 and 2 again, so the table is emptied first.
        DatabaseMgr::GetTable<GameLevel>(false, true);
        DatabaseMgr::GetTable<GameLevel>(false);
        Levels(0, {{-1, true}, {-1, r.allDone}}, 32);
        CStringManager::m_nLanguage = r.language;
        DlgLoading* dlg = Open();
        dlg->Show(true);
        EXPECT_EQ(r.title, Text(kDlg + ".bgloading01.txtmodename")) << r.language;
        EXPECT_EQ("ui6", Text(kDlg + ".txtmodeintroduction01"));
    }
    // TearDown does not put the language back, so it is done here.
    CStringManager::m_nLanguage = 0;
}

// A story level's title is its chapter's name and its number on the main line, or the branch
// text for a branch level; its description is the introduction.
TEST_F(DlgLoadingTest, AStoryLevelTitleNamesTheChapterAndTheLevel)
{
    Chapter(3, "Reef");
    // Levels 1 to 3 are the main line; the fourth branches off level 2 and so gets text 2071 in
    // place of a number. The main line's numbers are padded to two digits.
    Levels(3, {{-1, true}, {-1, true}, {-1, false}, {2, false}});
    const struct {
        int seq;
        const char* title;
        const char* text;
    } rows[] = {{3, "Reef - 03", "level 3003"}, {4, "Reef - ui2071", "level 3004"}, {1, "Reef - 01", "level 3001"}};
    for (const auto& r : rows) {
        // The level is chosen before Open. It need not be the next one to play: level 1 is done
        // already and still gives its title.
        levels->SetGameLevelStoryTypeAndIdx(3, r.seq);
        DlgLoading* dlg = Open();
        dlg->Show(true);
        EXPECT_EQ(r.title, Text(kDlg + ".bgloading01.txtmodename"));
        EXPECT_EQ(r.text, Text(kDlg + ".txtmodeintroduction01"));
    }
}

// A level-type table whose columns are not the expected ones is not read: the chapter name is
// empty.
TEST_F(DlgLoadingTest, ALevelTypeTableOfOtherColumnsLeavesTheChapterNameEmpty)
{
    testkit::TempDir dir;
    authoring::TableWriter w("ussiuu");
    // The file does hold a record for chapter 3, so the empty name comes from the columns being
    // refused and not from a missing record.
    w.AddRecord(3, std::string(24, '\0'));
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("tables/gamelevel_type.tbl"), w.Build()));
    // The path is put in front of "tables/", so it needs its closing slash. The table is then
    // dropped, so that the next use has to read the file.
    CZipFTable::s_table_path = dir.path() + "/";
    DatabaseMgr::GetTable<GameLevel_Type>(false, true);
    Levels(3, {{-1, false}});
    levels->SetGameLevelStoryTypeAndIdx(3, 1);
    // Keeps anything printed while the table is refused out of the test's output; the text itself
    // is not checked.
    testing::internal::CaptureStdout();
    DlgLoading* dlg = Open();
    dlg->Show(true);
    testing::internal::GetCapturedStdout();
    // The path is static, so it is cleared before the temporary folder goes away and later tests
    // look there.
    CZipFTable::s_table_path.clear();
    // Only the name is missing; the separator and the level's number are still written.
    EXPECT_EQ(" - 01", Text(kDlg + ".bgloading01.txtmodename"));
}

TEST_F(DlgLoadingTest, TheLoadingTextTellsWhetherTheOthersAreStillLoading)
{
    DlgLoading* dlg = Open();
    // One dialog serves both passes, so the text has to follow the flag on each Update and not
    // only when the screen opens. TearDown restores the flag.
    for (bool waiting : {true, false}) {
        g_bWaitOtherPlayerLoading = waiting;
        dlg->Update(16);
        EXPECT_EQ(waiting ? "ui19" : "ui18", Text(kDlg + ".bgduqu.txtLoading"));
    }
}

} // namespace loadingtest
