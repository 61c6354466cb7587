// Single-player levels (the next level, starting one, level, PvE and mode achievements) and the
// special item taken into a match.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/data/AchievementRecord.h"
#include "Game/data/CreatureRows.h"
#include "Game/data/ItemRows.h"
#include "Game/data/StringRows.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/LevelGoal.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/StringManager.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "support/ActorPackets.h"
#include "support/BagItems.h"
#include "support/SessionPackets.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>

namespace {

// One level in short form. A parent of -1 means the main line. The done flag is no table column;
// Levels applies it to the manager's copy afterwards.
struct LevelSpec {
    int story, seq, parent, mode;
    uint32_t players;
    bool done;
};

class GameLevelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        InterruptMgr::newInstance();
        UIWaitMgr::newInstance();
        // From here on outgoing packets land in sent, where tests read their code and body.
        testkit::KeepSentPackets(*session, sent);
        user = new GameRoomUser();
        user->m_level = 20;
        user->m_userId = "10001";
        game->SetCurUser(user);
        DatabaseMgr::GetTable<GameLevel>(false, true);
        DatabaseMgr::GetTable<GameLevel>(false);
    }
    void TearDown() override
    {
        // The fixture owns the level manager, so the game's pointer is cleared before the manager
        // is freed; otherwise the game would hold a dangling pointer until it is deleted below.
        game->m_pGameLevelMgr = nullptr;
        levels.reset();
        DatabaseMgr::GetTable<GameLevel>(false, true);
        testkit::DropSingleton<CGameSession>();
        testkit::DropSingleton<InterruptMgr>();
        testkit::DropSingleton<UIWaitMgr>();
        delete game;
        // The parser is a singleton whose list of finished tutorials is filled by the survival
        // test; dropping it keeps that list from reaching the next test.
        testkit::DropSingleton<TuitionParser>();
    }
    // Loads the levels into a fresh level manager; ids are story x 1000 + seq.
    void Levels(std::initializer_list<LevelSpec> specs)
    {
        // Rows must be in the table before the manager is built from it. Story 3, sequence 1 gets
        // id 3001, the key used later for its stars.
        for (const LevelSpec& s : specs) {
            GameLevelRecord row;
            row.id = uint32_t(s.story * 1000 + s.seq);
            row.Col(GameLevelRecord::COL_STORY_TYPE) = s.story;
            row.Col(GameLevelRecord::COL_SEQUENCE) = s.seq;
            row.Col(GameLevelRecord::COL_PARENT) = s.parent;
            row.Col(GameLevelRecord::COL_GAME_MODE) = s.mode;
            row.c58 = s.players;
            DatabaseMgr::GetTable<GameLevel>(false)->AddEntry(&row);
        }
        // Completion lives in the manager's copies and not in the table rows, so it can be set
        // only once the manager exists.
        levels = std::make_unique<GameLevelMgr>();
        for (const LevelSpec& s : specs)
            levels->GetGameLevel(s.story, s.seq)->completed = s.done;
        game->m_pGameLevelMgr = levels.get();
    }
    // Gives the sequence number of the level to play next, or -1 when none is offered. The filter
    // is a game mode, with -1 for all modes.
    int NextSeq(int chapter, int filter)
    {
        GameLevelRecord* l = game->GetUnlockGameLevel(chapter, filter);
        return l ? l->SequenceIdx() : -1;
    }

    // One captured packet: its code and the raw bytes of its body.
    struct Sent {
        uint16_t code;
        std::string body;
    };
    Game* game = nullptr;
    CGameSession* session = nullptr;
    GameRoomUser* user = nullptr;
    std::unique_ptr<GameLevelMgr> levels;
    std::vector<Sent> sent;
};

TEST_F(GameLevelsTest, TheNextStoryLevelIsTheFirstOpenOneOnTheMainLine)
{
    // Level 2 is open too, but it branches off level 1, so the main line goes on to level 3.
    Levels({{3, 1, -1, 5, 1, true}, {3, 2, 1, 5, 1, false}, {3, 3, -1, 5, 1, false}});
    EXPECT_EQ(3, NextSeq(3, -1));
    EXPECT_EQ(-1, NextSeq(3, 6));
    EXPECT_FALSE(game->IsFinishAllGameLevel(3, -1));
    // Locking the chapter withdraws the level that was offered a moment ago.
    levels->GetChapterLimits()[3].lock = 1;
    EXPECT_EQ(-1, NextSeq(3, -1));
    EXPECT_FALSE(game->IsFinishAllGameLevel(3, -1)); // a locked chapter is not finished
}

TEST_F(GameLevelsTest, TheNextModeLevelFollowsTheLastCompletedOne)
{
    // Three levels of mode 12 and one of mode 13 share story type 0, so the mode filter has to
    // separate them.
    Levels({{0, 1, -1, 12, 1, true}, {0, 2, -1, 12, 1, false}, {0, 3, -1, 12, 1, false}, {0, 4, -1, 13, 1, true}});
    EXPECT_EQ(2, NextSeq(0, 12));
    EXPECT_EQ(3, game->GetGameLevelTotalNum(0, 12, false));
    EXPECT_TRUE(game->HasGameLevel(0, 13));
    EXPECT_FALSE(game->HasGameLevel(0, 14));
    // Level 2 is still open, but the search goes on from the last completed level, which is now 3.
    // Nothing follows it in mode 12, so the mode counts as finished.
    levels->GetGameLevel(0, 3)->completed = 1;
    EXPECT_EQ(-1, NextSeq(0, 12));
    EXPECT_TRUE(game->IsFinishAllGameLevel(0, 12));
    EXPECT_EQ(-1, NextSeq(0, -1)); // the last level of all is done
}

// A chapter level's goal: the current level's achievement while one is played (none when it has
// none), else the one of the next level to open in the chosen chapter; the HUD names it.
TEST_F(GameLevelsTest, AChapterLevelsGoalIsTheCurrentLevelsAchievementElseTheNextOnes)
{
    // Level 1 is done and level 2 is the next to open. Level 3 gets no achievement, which makes it
    // the case of a current level without a goal.
    Levels({{0, 1, -1, 32, 1, true}, {0, 2, -1, 32, 1, false}, {0, 3, -1, 32, 1, false}});
    levels->GetGameLevel(0, 1)->Col(GameLevelRecord::COL_ACHIEVEMENT) = 501;
    levels->GetGameLevel(0, 2)->Col(GameLevelRecord::COL_ACHIEVEMENT) = 502;
    for (const uint32_t id : {501u, 502u}) {
        auto* ach = new AchievementRecord();
        ach->id = id;
        game->PushBackGameLevel(ach);
    }
    // The manager looks achievements up in the game's own list, so it has to be given that list
    // before a goal is asked for.
    levels->SetAchievementList(&game->m_vecGameLevelAch);
    game->m_selectedChapter = 0;
    // With nothing selected, the goal comes from level 2, which is 502. With level 1 selected it
    // is 501, although that level is done. With level 3 selected there is no goal, and no fallback
    // to 502.
    const struct {
        int current;
        int achievement;
    } rows[] = {{-1, 502}, {1, 501}, {3, 0}};
    for (const auto& r : rows) {
        // Clearing the selection takes -1 as the story type too, since 0 is a real one here.
        levels->SetGameLevelStoryTypeAndIdx(r.current == -1 ? -1 : 0, r.current);
        const AchievementRecord* goal = ChapterLevelAchievement(*game, 32);
        EXPECT_EQ(r.achievement, goal ? int(goal->id) : 0) << r.current;
    }
    levels->SetGameLevelStoryTypeAndIdx(-1, -1);
    String_Achievement name;
    // The text row is tied to the achievement by sharing its id, 502.
    name.id = 502;
    name.text = "Open the second level";
    DatabaseMgr::GetTable<String_Achievement>(false)->AddEntry(&name);
    EXPECT_EQ("Open the second level", DlgHUD::GoalText(32));
    // Without a level manager the HUD falls back to string 1222. The lookup may give null, which
    // the comparison treats as empty text.
    game->m_pGameLevelMgr = nullptr;
    const char* none = CStringManager::GetString(1222);
    EXPECT_EQ(std::string(none ? none : ""), DlgHUD::GoalText(32)) << "no level to name";
    // The common teardown does not drop this table, so the test does it here.
    DatabaseMgr::GetTable<String_Achievement>(false, true);
}

// The game's level progress becomes the levels' stars and completion through the level update;
// an entry that cannot be a level's progress is left out, and a refill forgets the stars of a
// level it no longer holds.
TEST_F(GameLevelsTest, TheLevelProgressLightsTheLevelsStars)
{
    Levels({{3, 1, -1, 5, 1, false}, {3, 2, 1, 5, 1, false}, {3, 3, -1, 5, 1, false}});
    // Ids and stars are signed here but unsigned in the manager's map. The negative id and the
    // negative star count are both dropped, which leaves 3001 and 3002.
    game->m_mapLevelState = {{3001, 3}, {3002, 1}, {-3003, 2}, {3003, -1}};
    game->UpdateGameLevelState();
    EXPECT_EQ(3u, levels->GetGameLevel(3, 1)->starsObtained);
    EXPECT_TRUE(levels->GetGameLevel(3, 1)->IsCompleted());
    EXPECT_EQ(1u, levels->GetGameLevel(3, 2)->starsObtained);
    EXPECT_FALSE(levels->GetGameLevel(3, 3)->IsCompleted());
    EXPECT_EQ((std::map<uint32_t, uint32_t>{{3001, 3}, {3002, 1}}), levels->GetLevelStars());
    // The refill replaces the map instead of adding to it: 3001 and 3002 are gone and only 3003
    // remains.
    game->m_mapLevelState = {{3003, 2}};
    game->UpdateGameLevelState();
    EXPECT_EQ((std::map<uint32_t, uint32_t>{{3003, 2}}), levels->GetLevelStars());
    EXPECT_EQ(2u, levels->GetGameLevel(3, 3)->starsObtained);
    EXPECT_TRUE(levels->GetGameLevel(3, 3)->IsCompleted());
}

TEST_F(GameLevelsTest, SurvivalLevelsAreOfferedToBeginnersOrAfterTheirTutorial)
{
    Levels({{0, 1, -1, 16, 1, false}});
    // User level 10 still counts as a beginner and needs no tutorial. From 11 on, tutorial 30 must
    // be among the finished ones, either under its own number or as script 3.
    const struct {
        int userLevel;
        int loaded; // tutorial loaded, 0 for none
        bool offered;
    } rows[] = {{10, 0, true}, {11, 0, false}, {11, 30, true}, {11, 3, true}}; // script 3 is tutorial 30
    for (const auto& r : rows) {
        user->m_level = r.userLevel;
        // The list belongs to a singleton and would otherwise carry one row's tutorial into the
        // next.
        TuitionParser::instance()->m_doneTuitions.clear();
        if (r.loaded)
            TuitionParser::instance()->m_doneTuitions.push_back(r.loaded);
        EXPECT_EQ(r.offered ? 1 : -1, NextSeq(0, 16)) << r.userLevel << " " << r.loaded;
    }
}

TEST_F(GameLevelsTest, AMultiPlayerLevelOpensTheWaitingRoomAndASoloOneSearches)
{
    // Only the player count, 4 against 1, decides between waiting room and direct search; the
    // modes differ so that the switch of mode can be seen.
    Levels({{2, 1, -1, 20, 4, false}, {2, 2, -1, 16, 1, false}});
    LGM* lgm = LGM::newInstance();
    auto* waiting = new DlgWaiting(lgm, "waiting");
    // The waiting room is looked up in dialog slot 29, so it has to be registered there before the
    // level starts.
    lgm->SetDlg(29, waiting);
    // Set by hand so that the check below shows that starting a level clears it.
    levels->m_bLastLevelWon = true;
    game->StartGameLevel(levels->GetGameLevel(2, 1));
    EXPECT_EQ(1, waiting->m_state);
    // This byte takes the level's player count: 4 here and 1 for the solo level.
    EXPECT_EQ(4, game->m_gameInfo.m_byte2);
    EXPECT_EQ(4, game->m_gameInfo.m_kind);
    EXPECT_EQ(20, game->GetGameModeID());
    EXPECT_TRUE(game->IsForMatching());
    EXPECT_FALSE(levels->m_bLastLevelWon);

    // Put back to 0, so that a 0 after the solo start proves the room was not opened again.
    waiting->m_state = 0;
    levels->GetGameLevel(2, 2)->Col(GameLevelRecord::COL_TUITION) = 9;
    // The tutorial manager must exist before the level starts, because starting the level is what
    // sets its current tutorial to 9.
    TuitionMgr* tuition = TuitionMgr::newInstance();
    game->StartGameLevel(levels->GetGameLevel(2, 2));
    EXPECT_EQ(0, waiting->m_state);
    EXPECT_EQ(16, game->GetGameModeID());
    EXPECT_EQ(1, game->m_gameInfo.m_byte2);
    EXPECT_FALSE(game->IsForMatching());
    EXPECT_TRUE(game->m_bTutorialLevel);
    EXPECT_EQ(9, tuition->GetCurTuitionType()) << "the level's tutorial starts";
    // Each singleton pointer is cleared before its object is deleted, so nothing can reach the
    // dying object through it and later tests do not find a stale one.
    TuitionMgr::s_instance = nullptr;
    delete tuition;
    LGM::s_instance = nullptr;
    delete lgm;
}

TEST_F(GameLevelsTest, LevelAndPveAchievements)
{
    // The levels lie in chapters 1 and 4, which gives the two requests expected below.
    Levels({{1, 1, -1, 5, 1, false}, {4, 1, -1, 5, 1, false}});
    auto* ach = new AchievementRecord();
    ach->id = 70;
    game->PushBackGameLevel(ach);
    game->SetGameModeID(42);
    game->CheckGameLevelAchievementComplete(70);
    EXPECT_FALSE(ach->Completed()); // mode 42 keeps its level achievements
    game->SetGameModeID(5);
    game->CheckGameLevelAchievementComplete(70);
    EXPECT_TRUE(ach->Completed());
    // The list is emptied here, so the local pointer ach must not be used after this call.
    game->GetGameLevelAch(); // dropped and asked for again, one request per chapter
    EXPECT_TRUE(game->m_vecGameLevelAch.empty());
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(191, sent[0].code);
    // The chapter number travels as four bytes, lowest first. The explicit length of 4 is needed
    // because the text would otherwise end at the first zero byte.
    EXPECT_EQ(std::string("\x01\x00\x00\x00", 4), sent[0].body);
    EXPECT_EQ(std::string("\x04\x00\x00\x00", 4), sent[1].body);

    // Mode 32 has its targets in slot 12; a mode without targets gives -1.
    EXPECT_EQ(12, game->GetStPveAchieveIdx(32));
    EXPECT_EQ(-1, game->GetStPveAchieveIdx(1));
    AchievementRecord target;
    target.id = 8;
    // Two targets in a row: completing 8 raises the done flag and moves the current target on to
    // 9.
    game->m_pveTargets[12].achievements = {target, target};
    game->m_pveTargets[12].achievements[1].id = 9;
    game->SetGameModeID(32);
    game->CheckPveTargetAchievementComplete(8);
    EXPECT_TRUE(game->m_bPveTargetDone);
    ASSERT_NE(nullptr, game->GetCurUnlockPveTargetAchievement(32));
    EXPECT_EQ(9u, game->GetCurUnlockPveTargetAchievement(32)->id);
    EXPECT_EQ(nullptr, game->GetCurUnlockPveTargetAchievement(1));
    // The record is stored under key 3 but found by its achievement id, 90.
    game->m_mapModeAchievement[3].id = 90;
    game->CheckModeAchieveCompleted(90);
    EXPECT_TRUE(game->m_mapModeAchievement[3].Completed());
}

// ---- special items ----

class SpecialItemTest : public GameLevelsTest {
protected:
    void SetUp() override
    {
        // The base comes first because it creates the game and the user that the lines below
        // configure.
        GameLevelsTest::SetUp();
        DatabaseMgr::GetTable<ItemPrototype>(false, true);
        for (uint32_t id : {316u, 319u, 320u, 462u, 500u}) {
            ItemPrototype proto;
            proto.id = id;
            proto.subKind = 0;
            // Kind 9 marks a special item. Item 500 goes into the bag as well, to show that other
            // kinds are not counted.
            proto.kind = id == 500 ? 3 : 9; // 500 is not a special item
            // Effect kinds: 462 restores energy, 319 is one of the kinds a game-item aura blocks,
            // 320 frees a fish whose eyes an item holds.
            proto.c4_13[5] = id == 462 ? 11 : id == 319 ? 42 : id == 320 ? 57 : 0;
            DatabaseMgr::GetTable<ItemPrototype>(false)->AddEntry(&proto);
        }
        // Settings held in memory are released before the directory changes, so that values from
        // elsewhere do not mix with those in the temporary one.
        LGM::ReleaseLocalConfig();
        Game::SetDocumentDirectory(dir.path());
        game->SetGameModeID(7);
        game->m_mapSpecialItemEnabled[7] = true;
        // Mode 7 allows three items, and their order matters: 316 has index 0, 462 index 1 and 319
        // index 2.
        _special_item_list[7][0] = 316;
        _special_item_list[7][1] = 462;
        _special_item_list[7][2] = 319;
        g_lastSpecialItemProtoId = -1;
    }
    void TearDown() override
    {
        // The bag belongs to the game, which the base teardown deletes, so it has to be emptied
        // first. The item lists and the last item id are globals and are put back by hand.
        testkit::EmptyBag(*game);
        std::fill(std::begin(_special_item_list[7]), std::end(_special_item_list[7]), 0);
        DatabaseMgr::GetTable<ItemPrototype>(false, true);
        LGM::ReleaseLocalConfig();
        Game::SetDocumentDirectory("");
        g_lastSpecialItemProtoId = -1;
        GameLevelsTest::TearDown();
    }
    void Bag(std::initializer_list<std::pair<uint32_t, int>> items) { testkit::FillBag(*game, items); }
    std::string Remembered()
    {
        char value[16] = {};
        return LGM::GetLocalConfig("10001auto_equip_special_item", value) ? value : "<none>";
    }
    testkit::TempDir dir;
};

TEST_F(SpecialItemTest, SettingZeroCountsTheItemsAndEquipsNone)
{
    Bag({{316, 2}, {462, 1}, {500, 4}});
    // A stored 0 means that the player wants no item, so nothing is equipped although two allowed
    // items are in the bag.
    LGM::SetLocalConfig("10001auto_equip_special_item", "0");
    game->AutoEquipSpecialItem();
    EXPECT_EQ(0, user->m_selectedSpecialItem);
    // The special items are counted even when none is equipped, and those not held appear with 0.
    // Item 500 is missing although four are held.
    const std::map<int, int> saved = {{0, 0}, {316, 2}, {319, 0}, {462, 1}, {463, 0}};
    EXPECT_EQ(saved, g_mapSpecialItemProtoId);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(143, sent.back().code);
}

TEST_F(SpecialItemTest, TheRememberedItemWinsOverTheFirstAllowedOne)
{
    // 316 comes first both in the bag and in the mode's list, so 462 can win only through the
    // setting.
    Bag({{316, 2}, {462, 1}});
    LGM::SetLocalConfig("10001auto_equip_special_item", "462");
    game->AutoEquipSpecialItem();
    EXPECT_EQ(462, user->m_selectedSpecialItem);
    EXPECT_EQ(1, user->m_selectedSpecialItemCount);
    EXPECT_EQ(-1, g_lastSpecialItemProtoId);
    // The index is the position in the mode's list, where 462 comes second.
    EXPECT_EQ(1, game->GetCurSpecialItemListIdx());
}

TEST_F(SpecialItemTest, AGoneRememberedItemIsReplacedInTheSetting)
{
    // The remembered 462 is not in the bag. 319 comes first there, although the mode lists 316
    // before it, so the result shows that bag order decides.
    Bag({{319, 3}, {316, 2}});
    LGM::SetLocalConfig("10001auto_equip_special_item", "462");
    game->AutoEquipSpecialItem();
    EXPECT_EQ(319, user->m_selectedSpecialItem); // the first allowed in bag order
    EXPECT_EQ("319", Remembered());
    // An item the mode does not allow is dropped, and 0 remembered when nothing is left.
    game->m_mapSpecialItemEnabled[7] = false;
    g_lastSpecialItemProtoId = 462;
    game->AutoEquipSpecialItem();
    EXPECT_EQ(0, user->m_selectedSpecialItem);
    EXPECT_EQ("0", Remembered());
    // With nothing equipped the index is 0 as well, so it does not show by itself that the first
    // item of the list is chosen.
    EXPECT_EQ(0, game->GetCurSpecialItemListIdx());
}

// The equipped item's use is judged on the hero: its exact energy against the energy maximum of
// its level, and the game-item auras it carries.
TEST_F(SpecialItemTest, TheHeroDecidesWhetherTheEquippedItemCanBeUsed)
{
    // The energy maximum is a global table indexed by hero level, so the old value for level 2 is
    // kept and restored at the end.
    const int savedMax = _fishEnergyMax[2];
    _fishEnergyMax[2] = 100;
    EXPECT_FALSE(game->IsCanUseSpecialItem()) << "no hero";
    ObjectServer::instance()->ClearAllObjects(); // an arena without game-item records
    Hero* hero = testkit::PlaceTestHero({0, 0, 0});
    hero->m_level = 2;
    user->m_selectedSpecialItem = 462;
    // Energy must lie strictly below the maximum: 100 of 100 refuses the item and 99.5 allows it,
    // so the value must not be rounded before it is compared.
    hero->m_energyF = 100;
    EXPECT_FALSE(game->IsCanUseSpecialItem()) << "energy at the level's maximum";
    hero->m_energyF = 99.5f;
    EXPECT_TRUE(game->IsCanUseSpecialItem());
    user->m_selectedSpecialItem = 319;
    EXPECT_TRUE(game->IsCanUseSpecialItem());
    // Aura 17 is one of those that block item 319, which was usable just before.
    hero->m_auraFlags.set(17);
    EXPECT_FALSE(game->IsCanUseSpecialItem()) << "a game-item aura blocks it";
    user->m_selectedSpecialItem = 320;
    EXPECT_FALSE(game->IsCanUseSpecialItem()) << "nothing holds the hero's eyes";
    // This flag is what item 320 needs: it is refused while the flag is off and allowed once it is
    // on.
    hero->m_expressionLocked = true;
    EXPECT_TRUE(game->IsCanUseSpecialItem());

    // The arena's record of the energy kind forbids it over a held item of the same kind.
    NPCPrototype energyRecord;
    energyRecord.flags = 0x4000;
    PlayGround* ground = MatchPlayGround();
    ASSERT_NE(nullptr, ground);
    // Twelve entries make 11 the last valid index. The held items 12 and 94 therefore lie outside
    // the list and must block nothing, just like the empty slot -1.
    ground->m_itemList.assign(12, nullptr);
    ground->m_itemList[11] = &energyRecord;
    user->m_selectedSpecialItem = 462;
    const struct {
        int heldItem;
        bool usable;
    } held[] = {{-1, true}, {11, false}, {12, true}, {94, true}};
    // The hero's energy is still 99.5 of 100, so only the held item decides the outcome.
    for (const auto& h : held) {
        hero->m_items[0] = h.heldItem;
        EXPECT_EQ(h.usable, game->IsCanUseSpecialItem()) << h.heldItem;
    }
    energyRecord.flags = 0x40;
    hero->m_items[0] = 11;
    EXPECT_TRUE(game->IsCanUseSpecialItem()) << "the bit lies in the second byte of the flags";
    // The list points to a record on this function's stack, so it is emptied before that record
    // goes out of scope.
    ground->m_itemList.clear();
    _fishEnergyMax[2] = savedMax;
    testkit::DropActorRegistries();
}

TEST_F(SpecialItemTest, ListsExistOnlyForModesUpTo41)
{
    game->SetGameModeID(42);
    // Enabling mode 42 has no effect because it has no item list; the check must refuse it before
    // indexing one.
    game->m_mapSpecialItemEnabled[42] = true;
    EXPECT_FALSE(game->IsSpecialItemEnable(316));
    EXPECT_EQ(0, game->GetCurSpecialItemListIdx());
    game->SetGameModeID(7);
    EXPECT_TRUE(game->IsSpecialItemEnable(462));
    // Unused list slots hold 0, so the id 0 must be refused rather than matched against them.
    EXPECT_FALSE(game->IsSpecialItemEnable(0));
}

TEST(SpecialItemUseTest, UsabilityByEffectKind)
{
    // Two opposite heroes: full has all its energy, health 50 of 80 and no auras, while low has
    // 99.5 energy, full health, aura 17 and the aura flag. Kind 11 needs missing energy, aura 17
    // blocks kind 60, and kind 57 needs the flag.
    SpecialItemUseState full;
    full.energy = full.maxEnergy = 100;
    full.health = 50;
    full.maxHealth = 80;
    SpecialItemUseState low = full;
    low.energy = 99.5f;
    low.gameItemAuras = {17};
    low.health = 80;
    low.auraFlag = true;
    const struct {
        int kind;
        const SpecialItemUseState& hero;
        bool usable;
    } rows[] = {{11, full, false}, {11, low, true},  {42, full, true}, {60, low, false}, {56, full, true},
                {56, low, false},  {57, full, false}, {57, low, true}, {3, full, true}};
    for (const auto& r : rows)
        EXPECT_EQ(r.usable, IsSpecialItemUsable(r.kind, r.hero)) << r.kind;
    // Starts from low, for which kind 11 is usable, so a refusal can come only from the arena.
    // Holding item 11 triggers it and holding 94 does not.
    SpecialItemUseState arena = low;
    arena.arenaBlocksSameKind = true;
    arena.firstItemSlot = 11;
    EXPECT_FALSE(IsSpecialItemUsable(11, arena));
    arena.firstItemSlot = 94; // beyond the item kinds
    EXPECT_TRUE(IsSpecialItemUsable(11, arena));
}

} // namespace
