// The account's data after the login road: the local server sends the account record after the
// fish list, as it does after every login, and the contest list the record asks for; both reach
// the game on the client's own frames. The record's level opens the modes that ask for level 1.
#include "EndToEndRun.h"
#include "RoadToMap.h"

#include "Game/Network/CGameSession.h"
#include "Game/data/GameMatch.h"
#include "Game/game/Game.h"
#include "Game/game/GameModeRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testkit::EndToEndRun;
using testkit::LineWith;
using testkit::RoadSeen;
using testkit::ScriptRoadToMap;

TEST(EndToEnd, AccountDataAfterLogin)
{
    EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    ASSERT_TRUE(run.StartServerWithScenario("account",
                                            "account.level = 14\n"
                                            "account.keys = 33\n"
                                            "account.vip = 2\n"
                                            "account.capacity = 9\n"
                                            "account.contests = 2\n",
                                            error))
        << error;
    const std::string discovery = "http://127.0.0.1:" + std::to_string(run.HttpPort()) + "/lobby";

    constexpr uint64_t kLastFrame = 1500;
    RoadSeen seen;
    int level = -1, keys = -1, vip = -3, capacity = -1;
    size_t contests = 0;
    int levelLocked = -1, modes = 0;
    std::string contestText;
    ScriptRoadToMap(run, discovery, kLastFrame, &seen, [&](EndToEndRun::Frame&, CGameSession&, Game& game) {
        if (const GameRoomUser* self = game.GetCurUser()) {
            level = self->m_level;
            keys = self->m_keys;
        }
        // The scenario's modes all ask for level 1.
        modes = int(game.GetGameModeInfo().size());
        levelLocked = 0;
        for (int i = 0; i < modes; ++i)
            levelLocked += IsLevelLocked(i) ? 1 : 0;
        vip = game.m_vipConfirmed;
        capacity = game.m_aquariumCapacity;
        contests = g_vecGameMatch.size();
        if (!g_vecGameMatch.empty())
            for (const std::string& text : g_vecGameMatch[0].first.texts)
                if (!text.empty())
                    contestText = text;
    });
    run.StopWhen([&] { return seen.inMapFrame != 0; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);
    const std::vector<std::string> lines = run.ServerLines();
    std::string log;
    for (const std::string& line : lines)
        log += line + "\n";

    ASSERT_NE(seen.inMapFrame, 0u) << "the client never entered the map; the server's log:\n" << log;
    EXPECT_EQ(level, 14);
    EXPECT_GT(modes, 0) << "the account's modes never arrived";
    EXPECT_EQ(levelLocked, 0);
    EXPECT_EQ(keys, 33);
    EXPECT_EQ(vip, 2);
    EXPECT_EQ(capacity, 9);
    EXPECT_EQ(contests, 2u);
    EXPECT_EQ(contestText, "contest 1");
    EXPECT_NE(LineWith(lines, {"-> 0x0066"}), "") << log;
    EXPECT_NE(LineWith(lines, {"0x00A1 GET_MATCH_INFO", "language="}), "") << log;
}
