// Room search and creation as the lobby sees it, the room record of a mode or level, joins and
// the invitation rate limit.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "support/FakeLobby.h"
#include "support/GameRoomSearchFixture.h"
#include "support/LobbyThread.h"
#include "support/SessionPackets.h"
#include "support/VkrnClientEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <mutex>

namespace {

using authoring::LobbyBody;
using testkit::FakeLobby;

_st_game_mode_data ModeRecord(uint32_t id, int maxUsers, uint32_t searchValue)
{
    _st_game_mode_data m;
    m.modeId = id;
    m.maxUsers = maxUsers;
    m.minUsers = maxUsers / 2;
    m.extraCount = 1;
    m.searchValue = searchValue;
    return m;
}

GameLevelRecord Level(int story, int seq, int map, int mode, uint32_t players)
{
    GameLevelRecord l;
    l.id = uint32_t(story * 1000 + seq);
    l.Col(GameLevelRecord::COL_STORY_TYPE) = story;
    l.Col(GameLevelRecord::COL_SEQUENCE) = seq;
    l.Col(9) = map;
    l.Col(GameLevelRecord::COL_GAME_MODE) = mode;
    l.c58 = players;
    return l;
}

// An expected condition list: the count, then key, comparison 1 and the value of each.
struct Conditions {
    LobbyBody body;
    uint32_t count = 0;
    Conditions& Int(uint32_t key, int32_t v)
    {
        body.U32(key).U8(1).U8(1).I32(v);
        ++count;
        return *this;
    }
    Conditions& Text(uint32_t key, const std::string& v)
    {
        body.U32(key).U8(1).U8(0).Str(v);
        ++count;
        return *this;
    }
    // The request's start number and conditions as they lead its body.
    std::vector<uint8_t> Request(uint32_t start) const
    {
        LobbyBody b;
        b.U32(start).U32(count);
        b.Raw(body.bytes().data(), body.bytes().size());
        return b.bytes();
    }
};

class GameRoomSearchTest : public testkit::GameRoomSearchFixture {};

// The lobby receives each search with the exact conditions, in order.
TEST_F(GameRoomSearchTest, SearchesAndCreationsReachTheLobbyWithTheirConditions)
{
    FakeLobby lobby;
    testkit::ClientEnv env{lobby.Port()};
    std::mutex lock;
    std::vector<std::vector<uint8_t>> searches;
    // The aquarium search after the login, then the five of the test.
    testkit::LobbyThread server(lobby, [&](const testkit::wire::Packet& p) {
        if (p.opcode != FakeLobby::SEARCH_ROOM)
            return true;
        std::lock_guard<std::mutex> guard(lock);
        searches.push_back(p.body);
        return searches.size() < 6;
    });
    session->StartSession("player", _UserId(), "pw", false);
    auto pump = [&](const std::function<bool()>& until) {
        return testkit::PumpUntil([&] { game->FrameUpdate(16); }, until, 6000);
    };
    auto searchCount = [&] {
        std::lock_guard<std::mutex> guard(lock);
        return searches.size();
    };
    ASSERT_TRUE(pump([&] { return server.LoggedIn() && searchCount() >= 1; }));
    const std::string name = session->m_client.GetCurUserName();

    game->SetGameModeList({ModeRecord(5, 2, 20), ModeRecord(5, 4, 41), ModeRecord(5, 4, 42), ModeRecord(16, 1, 7)});
    game->SetGameModeID(1);
    game->SetGameModeUserNumMax(4);
    // Mode 1: no mode or search value; the second number is 4 while the room's mode is 1.
    game->SearchOrCreateGameRoom(nullptr, false, 1, 0, nullptr, 1);
    // A creation for mode 5 takes the search value of its first 4-player record.
    game->SearchOrCreateGameRoom(nullptr, true, 5, 9, nullptr, 1);
    // A one-player level starts with a creation.
    GameLevelRecord solo = Level(0, 2, 11, 16, 1);
    game->StartGameLevel(&solo);
    // A two-player level searched without creating keeps flags 1; a one-player one turns them to 3.
    GameLevelRecord pair = Level(3, 4, 12, 6, 2);
    game->SetGameModeID(5);
    game->SearchOrCreateGameRoom(nullptr, false, 0, 0, &pair, 1);
    game->m_bTutorialLevel = true;
    game->SearchOrCreateGameRoom(nullptr, false, 0, 0, &solo, 1);
    ASSERT_TRUE(pump([&] { return searchCount() >= 6; }));
    server.Stop();
    ASSERT_TRUE(server.LoggedIn());

    const std::vector<uint8_t> expected[] = {
        Conditions().Int(1, 2).Int(7, 1).Int(9, 2).Int(5, 4).Request(1),
        Conditions().Int(1, 2).Int(7, 1).Int(9, 2).Int(5, 4).Int(2, 5).Int(17, 41).Int(3, 9).Text(6, name).Request(3),
        Conditions().Int(1, 2).Int(7, 1).Int(9, 2).Int(5, 1).Int(15, 0).Int(16, 2).Int(18, 2).Int(2, 16).Int(17, 7)
            .Int(3, 11).Text(6, name).Request(3),
        Conditions().Int(1, 2).Int(7, 1).Int(9, 2).Int(5, 2).Int(15, 3).Int(16, 4).Int(2, 6).Request(1),
        // The tutorial flag brings map and name into a plain search.
        Conditions().Int(1, 2).Int(7, 1).Int(9, 1).Int(5, 1).Int(15, 0).Int(16, 2).Int(2, 16).Int(3, 11)
            .Text(6, name).Request(3),
    };
    const uint32_t secondNumbers[] = {4, 1, 1, 1, 1};
    for (size_t i = 0; i < 5; ++i) {
        const std::vector<uint8_t>& body = searches[i + 1];
        ASSERT_GE(body.size(), expected[i].size() + 8) << i;
        EXPECT_EQ(expected[i], std::vector<uint8_t>(body.begin(), body.begin() + long(expected[i].size()))) << i;
        uint32_t second = 0;
        std::memcpy(&second, body.data() + body.size() - 8, 4);
        EXPECT_EQ(secondNumbers[i], second) << i;
    }
    // The level's room record replaced the game's.
    EXPECT_TRUE(game->m_bGameInfoChanged);
}

TEST_F(GameRoomSearchTest, PreparedRoomRecordsOfModesAndLevels)
{
    _st_game_mode_data mode = ModeRecord(11, 4, 33);
    GameLevelRecord solo = Level(0, 2, 11, 16, 1);
    GameLevelRecord four = Level(2, 5, 13, 20, 4);
    const struct {
        const char* what;
        const _st_game_mode_data* mode;
        const GameLevelRecord* level;
        int modeId, roomKind, teamMode, maxUsers, minUsers, third, search17;
        bool levelAttrs;
    } rows[] = {
        {"mode", &mode, nullptr, 11, 0, 4, 4, 2, 1, 33, false},
        {"one-player level alone", nullptr, &solo, 0, 0, 3, 0, 0, 0, 1, false},
        {"four-player level", nullptr, &four, 20, 4, 4, 4, 4, 0, 1, true},
    };
    for (const auto& r : rows) {
        GameInfo info;
        info.m_search.m_attrs.resize(1); // kept in front
        game->PrepareGameInfo(info, r.mode, r.level);
        EXPECT_EQ(r.modeId, RoomIntAttr(info.m_attrs, 2)) << r.what;
        EXPECT_EQ(r.roomKind, RoomIntAttr(info.m_attrs, 12)) << r.what;
        EXPECT_EQ(r.levelAttrs, info.m_attrs.count(15) == 1 && info.m_attrs.count(16) == 1) << r.what;
        EXPECT_EQ(r.teamMode, info.m_kind) << r.what;
        EXPECT_EQ(r.maxUsers, info.m_byte2) << r.what;
        EXPECT_EQ(r.minUsers, info.m_byte3) << r.what;
        EXPECT_EQ(r.third, info.m_byte4) << r.what;
        EXPECT_EQ(r.search17, info.m_extra[17].As<int32_t>()) << r.what;
        EXPECT_EQ(3, info.m_extra[10].As<int32_t>()) << r.what;
        ASSERT_EQ(r.levelAttrs ? 3u : 2u, info.m_search.m_attrs.size()) << r.what;
        EXPECT_EQ(1u, info.m_search.m_attrs[1].m_key) << r.what;
        EXPECT_EQ(3, info.m_search.m_attrs[1].m_value.m_int) << r.what;
    }
    // Taken over for matching the team mode follows the mode; otherwise the record's stays.
    GameInfo info;
    info.m_attrs[2].m_int = 3;
    info.m_kind = 9;
    game->SetGameInfoEx(info, false);
    EXPECT_EQ(9, game->m_gameInfo.m_kind);
    EXPECT_FALSE(game->IsForMatching());
    game->SetGameInfoEx(info, true);
    EXPECT_EQ(2, game->m_gameInfo.m_kind);
    EXPECT_TRUE(game->IsForMatching());
}

TEST_F(GameRoomSearchTest, InvitationsAreLimitedPerUserAndRememberFiftyOne)
{
    const _UserId friendId("20001");
    s_fakeSeconds = 1000;
    EXPECT_TRUE(game->CheckInviteTime(friendId));
    s_fakeSeconds = 1030;
    EXPECT_FALSE(game->CheckInviteTime(friendId));
    s_fakeSeconds = 1031;
    EXPECT_TRUE(game->CheckInviteTime(friendId));
    // 51 users are remembered; the 52nd drops the first.
    for (int i = 1; i <= 50; ++i)
        EXPECT_TRUE(game->CheckInviteTime(_UserId(std::to_string(30000 + i).c_str())));
    EXPECT_EQ(51u, game->m_mapInviteTime.size());
    EXPECT_TRUE(game->CheckInviteTime(_UserId("40000")));
    EXPECT_EQ(51u, game->m_mapInviteTime.size());
    EXPECT_EQ(0u, game->m_mapInviteTime.count(friendId));
    EXPECT_TRUE(game->CheckInviteTime(friendId)); // forgotten: invited again at once
    // A reset user leaves the order list as well, so an eviction always frees a place.
    game->ResetInviteTime(_UserId("30002"));
    EXPECT_EQ(game->m_mapInviteTime.size(), game->m_vecInviteOrder.size());
    EXPECT_TRUE(game->CheckInviteTime(_UserId("40001")));
    EXPECT_TRUE(game->CheckInviteTime(_UserId("40002")));
    EXPECT_EQ(51u, game->m_mapInviteTime.size());
    EXPECT_EQ(game->m_mapInviteTime.size(), game->m_vecInviteOrder.size());
}

TEST_F(GameRoomSearchTest, AJoinWithoutRoomOrNameFailsQuietly)
{
    game->m_bVisitingOtherAquarium = true;
    game->JoinCertainGameRoom(nullptr, 0, false, false);
    EXPECT_FALSE(g_bPlayWithFriend);
    EXPECT_FALSE(g_bChooseFish);
    EXPECT_FALSE(game->m_bVisitingOtherAquarium);
    // An accepted invitation is carried out once, by the next aquarium update.
    game->m_userPower.costsPower = 0;
    game->AcceptUserInvite(_UserId("20001"), "Friend", 5, 0);
    EXPECT_TRUE(g_bAcceptInvite);
    EXPECT_EQ("Friend", g_strInviteName);
    game->AcceptInviteGame();
    EXPECT_FALSE(g_bAcceptInvite);
    EXPECT_TRUE(g_strInviteName.empty());
    EXPECT_EQ(0, g_roomId);
}

TEST_F(GameRoomSearchTest, AnInvitationNeedsPowerAndChallenges)
{
    game->m_userPower.costsPower = 1;
    game->m_userPower.checkEnabled = 1;
    game->m_userPower.modeCosts[5] = {1, 10};
    game->AcceptUserInvite(_UserId("20001"), "Friend", 5, 7);
    EXPECT_FALSE(g_bAcceptInvite);
    EXPECT_TRUE(game->m_bPowerStoreRequested); // the offer asked for the power goods
    game->m_userPower.curPower = 10;
    game->m_mapChalngTimes[5] = {3, 3, 5, 6, 10, 8};
    game->AcceptUserInvite(_UserId("20001"), "Friend", 5, 7);
    EXPECT_FALSE(g_bAcceptInvite);
    game->m_mapChalngTimes[5].used = 2;
    game->AcceptUserInvite(_UserId("20001"), "Friend", 5, 7);
    EXPECT_TRUE(g_bAcceptInvite);
    EXPECT_EQ(7, g_roomId);
}

} // namespace
