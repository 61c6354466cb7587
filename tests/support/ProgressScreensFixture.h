/*
 * Gives session tests a game, a level manager, a fresh session and a recorder that stands in for
 * the progress screens. A test feeds packets in through Receive or the ready-made helpers; the
 * session's handlers then notify the recorder, and the test compares its calls or the packets
 * gathered in sent. SetUp and TearDown install and remove the global state this needs, so their
 * order matters.
 */
#pragma once
// The session's mode, team, task, achievement and leaderboard handlers with a recording
// implementation of the progress screens' interface in place of the screens.
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/MapReplace.h"
#include "Game/game/MoneyChecks.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/ui/IProgressScreens.h"
#include "Game/ui/Screens.h"
#include "authoring/ModeSyncWriter.h"
#include "base/network/NetPacket.h"
#include "base/proto/GameRecords.h"
#include "base/proto/ObjAttr.h"
#include "support/DropSingleton.h"
#include "support/PacketRecordWriter.h"
#include "support/SentPackets.h"
#include "support/SessionPackets.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/Leaderboard.h"
#include "vkrn_client/User.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace testkit {

// Every notification as "Name args"; the queries answer as the test sets them.
class RecordingProgress : public IProgressScreens {
public:
    // This query and HasOverlay only answer and leave no line in calls, so they do not disturb
    // comparisons of the notifications.
    bool HasLobby() override { return lobby; }
    bool HasOverlay() override { return overlay; }
    // Unlike the two queries above, this one is recorded, with the mode it was asked about, before
    // it answers.
    std::vector<int> UncompletedModeUnlockTasks(int mode) override
    {
        calls.push_back("UncompletedModeUnlockTasks " + std::to_string(mode));
        return unlockTasks;
    }
    void ModeListChanged() override { calls.push_back("ModeListChanged"); }
    void ModesSynchronised() override { calls.push_back("ModesSynchronised"); }
    void ModePassportBought() override { calls.push_back("ModePassportBought"); }
    void ModeLocksChanged() override { calls.push_back("ModeLocksChanged"); }
    void ChallengeTimesBought() override { calls.push_back("ChallengeTimesBought"); }
    void TasksChanged() override { calls.push_back("TasksChanged"); }
    void AchievementRewardTaken() override { calls.push_back("AchievementRewardTaken"); }
    void RankTablesCleared() override { calls.push_back("RankTablesCleared"); }
    // Ids 3 and 5 with shown set give "WeekTrophiesRead 3 5 shown"; an empty list leaves just the
    // name and the last word.
    void WeekTrophiesRead(const std::vector<uint32_t>& ids, bool shown) override
    {
        std::string line = "WeekTrophiesRead";
        for (uint32_t id : ids)
            line += " " + std::to_string(id);
        calls.push_back(line + (shown ? " shown" : " hidden"));
    }
    void RankPageFailed(uint32_t board, uint32_t period, uint32_t count, uint32_t first) override
    {
        calls.push_back("RankPageFailed " + Numbers({board, period, count, first}));
    }
    void RankPageReceived(uint32_t board, uint32_t period, uint32_t count, uint32_t first,
                          const std::vector<USER_RANK_SCORE_INFO>& records) override
    {
        // The fifth number is how many records came, which may differ from the requested count;
        // the records themselves are not kept.
        calls.push_back("RankPageReceived " + Numbers({board, period, count, first, uint32_t(records.size())}));
    }
    void MemberFishLoaded(std::unique_ptr<Player>& fish) override
    {
        // The id must be read before the move, which empties the caller's pointer and makes the
        // recorder the fish's owner.
        calls.push_back("MemberFishLoaded " + std::to_string(fish->m_guid));
        kept = std::move(fish);
    }
    void TeamLeft() override { calls.push_back("TeamLeft"); }
    void KickedFromTeam() override { calls.push_back("KickedFromTeam"); }
    void TeamMemberLeft(const vkrn::User& user, bool kicked) override
    {
        calls.push_back(std::string("TeamMemberLeft ") + user.m_userId.c_str() + (kicked ? " kicked" : " left"));
    }

    // Joins the values with single spaces and none at the ends: {1, 2, 3} gives "1 2 3", an empty
    // list an empty string.
    static std::string Numbers(std::initializer_list<uint32_t> values)
    {
        std::string out;
        for (uint32_t v : values)
            out += (out.empty() ? "" : " ") + std::to_string(v);
        return out;
    }

    bool lobby = true;
    bool overlay = true;
    std::vector<int> unlockTasks;
    // Notifications in the order they arrived.
    std::vector<std::string> calls;
    // Only the last fish handed over is held; a new one replaces and destroys it.
    std::unique_ptr<Player> kept;
};

class ProgressScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = std::make_unique<Game>(nullptr, nullptr);
        levels = std::make_unique<GameLevelMgr>();
        // The game only borrows the manager; the fixture's levels member owns it.
        game->m_pGameLevelMgr = levels.get();
        session = CGameSession::newInstance();
        // Outgoing packets are collected in sent, which belongs to the fixture and so is still
        // there when TearDown drops the session.
        testkit::KeepSentPackets(*session, sent);
        session->m_client.GetCurUser().m_userId = "10001";
        // Registered by address, so the recorder must stay in place until ResetScreens in
        // TearDown.
        ui::RegisterScreens({.progress = &screens});
    }
    void TearDown() override
    {
        // The screens are unregistered first so that the rest of the teardown cannot reach the
        // recorder through them. The kept fish is then released while the game and session still
        // exist.
        ui::ResetScreens();
        screens.kept.reset();
        // Members are destroyed in reverse order, so levels goes before game; clearing the
        // borrowed pointer keeps the game's destructor from seeing a dead manager.
        game->m_pGameLevelMgr = nullptr;
        // The session member dangles from here on.
        testkit::DropSingleton<CGameSession>();
        // These globals outlive the fixture, so they are put back here to keep one test's values
        // from reaching the next.
        g_power_store_id = 1073;
        _mapReplace.clear();
    }
    void Receive(uint16_t code, const std::string& body) { testkit::ReceivePacket(*session, code, body); }
    // Delivers packet 137 with a single default mode, rank ids 11 and 12 and rank value 1.
    void ReceiveModeSync()
    {
        authoring::ModeSync s;
        s.modes.resize(1);
        s.rankIds = {11, 12};
        s.rankValue = 1;
        testkit::ReceivePacket(*session, 137, authoring::WriteModeSync(s));
    }
    // A member's fish as the platform client hands it over: its id and an empty character entry.
    void LoadMemberFish(uint64_t guid)
    {
        // Twelve bytes: the 8-byte id, then a 32-bit zero for the empty entry.
        const std::string body = testkit::BodyWriter().guid(guid).u32(0).str();
        CNetPacket<64> data(0);
        data.Append(body.data(), body.size());
        session->OnUpdateCharacterData(_UserId("7"), ObjAttrs(), data);
    }
    static vkrn::User User(const char* id)
    {
        vkrn::User u;
        u.m_userId = id;
        return u;
    }

    testkit::UiStrings strings{2000};
    RecordingProgress screens;
    std::unique_ptr<Game> game;
    std::unique_ptr<GameLevelMgr> levels;
    CGameSession* session = nullptr;
    std::vector<testkit::SentPacket> sent;
};

} // namespace testkit
