// The account's mode synchronisation as the game server sends it: what reaches the game's mode
// lists, power, per-mode tables and the story-level records, and what a cut or lying packet leaves.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/data/AchievementRecord.h"
#include "Game/menu/CRankMgr.h"
#include "Game/menu/MenuScreens.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/SocialValues.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/MapReplace.h"
#include "Game/game/MoneyChecks.h"
#include "Game/ui/Screens.h"
#include "authoring/ModeSyncWriter.h"
#include "base/network/NetPacket.h"
#include "eng/os/Timer.h"
#include "support/SentPackets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Writes whole synchronisation packets with the authoring writer, feeds them to the session as
// opcode 137 and checks the state they leave. That state is spread over the game, the level
// manager, the rank manager and several globals, so the fixture wires these together first and
// takes them apart afterwards. Most tests begin from FullSync, then send a shortened, cut or
// falsified packet over it to see which earlier values survive. The record builder here derives
// the name key and value8 from the mode number, so a record can be recognised at its destination:
// mode 12 gives mode_12 and 120.
authoring::ModeSyncRecord SyncRecord(int32_t mode, int32_t category, uint8_t list0, uint8_t list1)
{
    authoring::ModeSyncRecord r;
    r.modeId = mode;
    r.category = category;
    r.shownInList0 = list0;
    r.shownInList1 = list1;
    r.nameKey = "mode_" + std::to_string(mode);
    r.maxUsers = 4;
    r.value8 = mode * 10;
    return r;
}

class ModeSyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = std::make_unique<Game>(nullptr, nullptr);
        levels = std::make_unique<GameLevelMgr>();
        // The game gets a plain pointer; the fixture's unique_ptr remains the owner.
        game->m_pGameLevelMgr = levels.get();
        session = CGameSession::newInstance();
        session->m_sendTap = [this](const INetPacket& p) {
            sent.push_back({p.GetOpcode(), std::string((const char*)p.Data(), p.Size())});
        };
        ranks = CRankMgr::newInstance();
        // The rank manager is the menu layer's: the session reaches it through the screens' side.
        ui::RegisterScreens({.progress = MenuProgressScreens()});
    }
    void TearDown() override
    {
        ui::ResetScreens();
        // Members are destroyed in reverse order, so the level manager goes before the game.
        // Without this line the game would hold a dangling pointer while it is being destroyed.
        game->m_pGameLevelMgr = nullptr;
        CGameSession::s_instance = nullptr;
        delete session;
        CRankMgr::s_instance = nullptr;
        delete ranks;
        // The store id and the replacement map are globals that outlive the fixture, and the
        // synchronisations here change both. They are put back so that one test's values do not
        // reach the next.
        g_power_store_id = 1073;
        _mapReplace.clear();
    }
    void Receive(const std::vector<uint8_t>& body)
    {
        CNetPacket<256> p(137);
        p.Append(body.data(), body.size());
        session->HandlePacket(&p);
    }
    static std::vector<uint32_t> Modes(const std::vector<_st_game_mode_data>& list)
    {
        std::vector<uint32_t> ids;
        for (const _st_game_mode_data& r : list)
            ids.push_back(r.modeId);
        return ids;
    }
    static std::vector<uint32_t> Positions(const std::vector<_st_game_mode_data>& list)
    {
        // On the two page lists modeKind holds the record's zero-based place within its category,
        // which is what the tests read here.
        std::vector<uint32_t> kinds;
        for (const _st_game_mode_data& r : list)
            kinds.push_back(r.modeKind);
        return kinds;
    }
    // Modes 2 to 4: mode 3 costs 5 power and needs a passport, mode 4 allows two special items.
    static authoring::ModeSync FullSync()
    {
        authoring::ModeSync s;
        s.maxPower = 60;
        s.curPower = 12;
        s.refilling = 1;
        s.refillSeconds = 90;
        s.powerStoreId = 2001;
        // The entries stand for modes 2, 3 and 4 in order, so index 1 is mode 3 and index 2 is
        // mode 4.
        s.modes.resize(3);
        s.modes[1].costsPower = 1;
        s.modes[1].powerCost = 5;
        s.modes[1].needsPassport = 1;
        s.modes[1].passportPrice = 300;
        s.modes[2].specialItemsEnabled = 1;
        s.modes[2].specialItems = {316, 462};
        // Places count from 1 and zeros are skipped, so this should arrive as skill 7 at place 2
        // and skill 9 at place 4.
        s.skills = {0, 7, 0, 9};
        // The strings are read in pairs of key and replacement; the third one is a key without a
        // partner.
        s.replacements = {"reef", "reef_night", "cave"};
        // The arguments are mode, category and a flag for each of the two pages. Mode 9 is missing
        // from the first page and mode 12 from the second, so the page lists must differ from each
        // other and from the full list.
        s.records = {SyncRecord(3, 0, 1, 1), SyncRecord(9, 1, 0, 1), SyncRecord(12, 1, 1, 0),
                     SyncRecord(16, 5, 1, 1), SyncRecord(20, 1, 1, 1)};
        s.gateModes = {16, 20};
        // Sent with the higher points first, so that the ascending order checked later has to come
        // from the reader.
        s.honourLevels = {{7, 300}, {5, 100}};
        // Chapter 3 with one level entry, level 4, whose cost is 6. The cost is later found under
        // 3004, which is 3 * 1000 + 4.
        s.levelLimits = {{3, 1, 2, 1, 0, {{4, {1, 6}}}}};
        s.rankIds = {11, 12};
        s.rankValue = 2;
        s.medals = {101, 102, 103, 104, 105, 106};
        return s;
    }

    std::unique_ptr<Game> game;
    std::unique_ptr<GameLevelMgr> levels;
    CGameSession* session = nullptr;
    CRankMgr* ranks = nullptr;
    std::vector<testkit::SentPacket> sent;
};

TEST_F(ModeSyncTest, AFullSynchronisationFillsTheModesAndTheirTables)
{
    Receive(authoring::WriteModeSync(FullSync()));
    const _st_user_power& power = game->m_userPower;
    EXPECT_EQ(60u, power.maxPower);
    EXPECT_EQ(12u, power.curPower);
    EXPECT_EQ(1, power.countdownActive);
    // The packet carries 90 seconds and the game keeps milliseconds.
    EXPECT_EQ(90000, power.remainTime);
    EXPECT_EQ(1, power.costsPower);
    EXPECT_EQ(1, power.checkEnabled);
    EXPECT_EQ(2001, g_power_store_id);
    // Each of the three modes gets a cost entry, although just mode 3 has its cost switched on.
    ASSERT_EQ(3u, power.modeCosts.size());
    EXPECT_EQ(5, power.modeCosts.at(3).cost);
    EXPECT_EQ(300, game->m_mapPassport.at(3).price);
    EXPECT_TRUE(game->m_mapSpecialItemEnabled.at(4));
    EXPECT_EQ(316, _special_item_list[4][0]);
    EXPECT_EQ(462, _special_item_list[4][1]);

    // Skills keep their 1-based place; zero values are left out.
    ASSERT_EQ(2u, game->m_vecSkills.size());
    EXPECT_EQ(2, game->m_vecSkills[0].position);
    EXPECT_EQ(9, game->m_vecSkills[1].value);
    // They are the guild's skills: the unlocking guild level and the spell, for the skills tab.
    ASSERT_EQ(2u, game->m_guildSkills.size());
    // The unlocking guild level is the skill's 1-based place in the packet, not a value sent on
    // its own.
    EXPECT_EQ(2, game->m_guildSkills[0].unlockLevel);
    EXPECT_EQ(7, game->m_guildSkills[0].spellId);
    EXPECT_EQ(4, game->m_guildSkills[1].unlockLevel);
    EXPECT_EQ(9, game->m_guildSkills[1].spellId);
    EXPECT_EQ(std::string("reef_night"), _mapReplace[kqv::string_t<32>("reef")].c_str());
    EXPECT_EQ(std::string(""), _mapReplace[kqv::string_t<32>("cave")].c_str()) << "an odd count leaves the last key empty";

    // The full list keeps every record; each page keeps its own, numbered per category (5 counts as 3).
    EXPECT_EQ((std::vector<uint32_t>{3, 9, 12, 16, 20}), Modes(game->m_vecGameModes));
    EXPECT_EQ((std::vector<uint32_t>{3, 12, 16, 20}), Modes(game->m_mapGameModes[0]));
    // Modes 3, 12 and 16 are each the first of categories 0, 1 and 3, so they get 0. Mode 20 is
    // the second of category 1 after mode 12, so it gets 1.
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 1}), Positions(game->m_mapGameModes[0]));
    EXPECT_EQ((std::vector<uint32_t>{3, 9, 16, 20}), Modes(game->m_mapGameModes[1]));
    // Here mode 9 is the first of category 1, and mode 20 again follows as the second.
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 1}), Positions(game->m_mapGameModes[1]));
    // Index 1 of the first page is mode 12, whose value8 was written as 12 * 10 and arrives in
    // value60.
    EXPECT_EQ(120, game->m_mapGameModes[0][1].value60);
    EXPECT_EQ("mode_9", game->m_vecGameModes[1].nameKey);
    EXPECT_EQ((std::vector<int>{16, 20}), game->m_vecGateModes);

    ASSERT_EQ(2u, game->m_honour.levels.size());
    EXPECT_EQ(5, game->m_honour.levels[0].first) << "levels ascend by points";
    EXPECT_EQ(1, levels->GetChapterLimits().at(3).value0);
    EXPECT_EQ(6, levels->GetLevelPowerCosts().at(3004).cost);
    EXPECT_EQ((std::vector<uint32_t>{11, 12}), ranks->m_weekTrophyIds);
    EXPECT_TRUE(ranks->m_bShowWeekTrophy);
    // The medals are stored in another order than sent: the fifth, 105, lands at index 0 and the
    // first, 101, at index 4.
    EXPECT_EQ(105, g_medal_items_id[0]);
    EXPECT_EQ(101, g_medal_items_id[4]);
}

// The free-gift list is the friends' intimacy thresholds the player card counts hearts by: kept
// ascending whatever order they came in, and emptied by a synchronisation without them.
TEST_F(ModeSyncTest, TheIntimacyThresholdsComeAscendingForThePlayerCard)
{
    authoring::ModeSync sync = FullSync();
    sync.freeGifts = {300, 100, 200};
    Receive(authoring::WriteModeSync(sync));
    // The game's own list keeps the order of the packet; the sorting is done for the global copy.
    EXPECT_EQ((std::vector<uint32_t>{300, 100, 200}), game->m_vecFreeGift);
    EXPECT_EQ((std::vector<uint32_t>{100, 200, 300}), g_friendIntimacyThresholds);
    // The second packet is again a full one, so the missing gifts count as an empty list and not
    // as "unchanged".
    sync.freeGifts.clear();
    Receive(authoring::WriteModeSync(sync));
    EXPECT_TRUE(g_friendIntimacyThresholds.empty());
}

TEST_F(ModeSyncTest, AShortSynchronisationChangesOnlyPowerAndStoreUsage)
{
    // Fills the tables first, so that the checks below can tell "kept" from "never filled".
    Receive(authoring::WriteModeSync(FullSync()));
    authoring::ModeSync header;
    // With full off the packet ends after its header, so the mode tables have nothing to be
    // replaced from.
    header.full = false;
    header.curPower = 30;
    header.powerStoreId = 2002;
    Receive(authoring::WriteModeSync(header));
    EXPECT_EQ(30u, game->m_userPower.curPower);
    EXPECT_EQ(2002, g_power_store_id);
    EXPECT_EQ(5u, game->m_vecGameModes.size());
    EXPECT_EQ(3u, game->m_userPower.modeCosts.size());
}

TEST_F(ModeSyncTest, CountsBeyondTheBytesLeaveTheTablesEmpty)
{
    Receive(authoring::WriteModeSync(FullSync()));
    // The mode count of the full part claims a billion modes.
    std::vector<uint8_t> body = authoring::WriteModeSync(FullSync());
    // Offset of the mode count: 1 byte, three 4-byte values, 8 more bytes and another 4, together
    // 25. It follows the packet's layout and has to move with it when a field is added before the
    // count.
    const size_t modeCountAt = 1 + 4 * 3 + 8 + 4;
    const int32_t huge = 1 << 30;
    std::memcpy(body.data() + modeCountAt, &huge, 4);
    Receive(body);
    // The first packet had left three costs here, so the reader drops the old table even when the
    // new count turns out to be false.
    EXPECT_TRUE(game->m_userPower.modeCosts.empty());
    EXPECT_EQ(5u, game->m_vecGameModes.size()) << "the mode records were not reached";

    // Every cut of the packet is read without harm.
    const std::vector<uint8_t> whole = authoring::WriteModeSync(FullSync());
    // Starts with an empty body and goes up in steps of 7, so the cuts fall inside fields as well
    // as between them.
    for (size_t n = 0; n < whole.size(); n += 7)
        Receive(std::vector<uint8_t>(whole.begin(), whole.begin() + long(n)));
    // A whole packet after all the cut ones must fill the lists again, with five records and no
    // leftovers added to them.
    Receive(whole);
    EXPECT_EQ(5u, game->m_vecGameModes.size());
}

// A count that does not fit the bytes left ends the packet there: the groups behind it are not
// read out of the bytes the count should have covered.
TEST_F(ModeSyncTest, ACountThatDoesNotFitEndsThePacket)
{
    // Finds a group by its count and the values behind it, compared as raw 4-byte words, and
    // returns the first match. A result of 0 means not found; the callers assert on it, so a
    // changed layout fails there instead of overwriting the wrong bytes.
    const auto at = [](const std::vector<uint8_t>& body, std::vector<int32_t> words) {
        std::vector<uint8_t> pattern(words.size() * 4);
        std::memcpy(pattern.data(), words.data(), pattern.size());
        const auto it = std::search(body.begin(), body.end(), pattern.begin(), pattern.end());
        return it == body.end() ? size_t(0) : size_t(it - body.begin());
    };
    // The last two numbers are the sizes expected after the false count. FullSync has no gifts, so
    // two gifts in the special items row must come from the second packet, read before the false
    // count stopped it. A false skills count leaves both lists empty.
    const struct {
        const char* what;
        std::vector<int32_t> countThen; // the count and the values behind it, to find it by
        size_t gifts;
        size_t records;
    } rows[] = {
        {"skills", {4, 0, 7, 0, 9}, 0, 0},
        {"special items", {2, 316, 462}, 2, 5},
    };
    for (const auto& r : rows) {
        // Sets a known state for each row: two honour levels starting with 5 and the trophy ids 11
        // and 12. The packet that follows carries one honour level, 8, so its arrival would show.
        Receive(authoring::WriteModeSync(FullSync()));
        authoring::ModeSync lying = FullSync();
        lying.freeGifts = {30, 10};
        lying.honourLevels = {{8, 50}};
        std::vector<uint8_t> body = authoring::WriteModeSync(lying);
        const size_t countAt = at(body, r.countThen);
        ASSERT_NE(0u, countAt) << r.what;
        // About a million entries, far more than the bytes left can hold.
        const int32_t huge = 1 << 20;
        std::memcpy(body.data() + countAt, &huge, 4);
        Receive(body);
        EXPECT_EQ(r.gifts, game->m_vecFreeGift.size()) << r.what;
        EXPECT_EQ(r.records, game->m_vecGameModes.size()) << r.what;
        ASSERT_EQ(2u, game->m_honour.levels.size()) << r.what << ": the honours are not read from the skipped bytes";
        EXPECT_EQ(5, game->m_honour.levels[0].first) << r.what;
        EXPECT_EQ((std::vector<uint32_t>{11, 12}), ranks->m_weekTrophyIds) << r.what;
    }

    // A lying rank count still leaves the level achievements asked for anew.
    game->PushBackGameLevel(new AchievementRecord());
    std::vector<uint8_t> body = authoring::WriteModeSync(FullSync());
    // The count 2 followed by the two rank ids 11 and 12.
    const size_t rankCountAt = at(body, {2, 11, 12});
    ASSERT_NE(0u, rankCountAt);
    const int32_t huge = 1 << 20;
    std::memcpy(body.data() + rankCountAt, &huge, 4);
    Receive(body);
    EXPECT_TRUE(game->m_vecGameLevelAch.empty()) << "the level achievements were not renewed";
}

TEST_F(ModeSyncTest, ADueRefillAsksForANewSynchronisation)
{
    _st_user_power& power = game->m_userPower;
    // Every condition for a refill is set by hand: power is in use, 5 of 10 is left, the countdown
    // runs and its time has just passed.
    power.costsPower = 1;
    power.maxPower = 10;
    power.curPower = 5;
    power.countdownActive = 1;
    power.nextRecoverTime = uint32_t(eng::os::Timer::getRealTime()) - 1;
    game->UpdatePowerRecovery();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(136, sent[0].code);
    // The length is given because the body is a single zero byte; without it the literal would end
    // at that byte and make an empty string.
    EXPECT_EQ(std::string("\x00", 1), sent[0].body);
    // The countdown is switched off along with the request.
    EXPECT_EQ(0, power.countdownActive);
}


// The trophy in the player's own aquarium follows a full synchronisation: the own user's
// attributes 33 and 34 (absent: 0); a visited aquarium's trophy is left alone.
TEST_F(ModeSyncTest, AFullSynchronisationRefreshesTheOwnAquariumsTrophy)
{
    Aquarium* aquarium = Aquarium::newInstance();
    struct Case {
        bool visiting;
        bool withAttributes;
        unsigned honourPoints, honourLevel;
    };
    // In turn: the own aquarium with both attributes, the own one without them, and a visited one
    // that has them.
    const Case cases[] = {{false, true, 1200, 3}, {false, false, 0, 0}, {true, true, 77, 77}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visiting ? "visiting" : c.withAttributes ? "own" : "own, no attributes");
        // Starts each case from 77, a value no attribute holds, so an untouched trophy, one set to
        // 0 and one set from the attributes can be told apart.
        aquarium->UpdateTrophyModel(77, 77);
        game->m_bVisitingOtherAquarium = c.visiting;
        ObjAttrs& attrs = session->m_client.GetCurUser().m_attrs;
        // The session's user lives through the whole loop, so the attributes of the case before
        // have to go first.
        attrs.clear();
        if (c.withAttributes) {
            // The two attributes have different types, a 32-bit integer and a byte, and both must
            // reach the trophy as numbers.
            attrs[33] = ObjAttrValue::Make(ObjAttrValue::T_INT32, int32_t(1200));
            attrs[34] = ObjAttrValue::Make(ObjAttrValue::T_UINT8, uint8_t(3));
        }
        Receive(authoring::WriteModeSync(FullSync()));
        EXPECT_EQ(aquarium->m_trophyHonourPoints, c.honourPoints);
        EXPECT_EQ(aquarium->m_trophyHonourLevel, c.honourLevel);
    }
    // The static pointer is reset by hand so that later code does not find the deleted aquarium.
    Aquarium::s_instance = nullptr;
    delete aquarium;
}

} // namespace
