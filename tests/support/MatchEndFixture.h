#pragma once
// The fixture of the screens that end a match: a running match in game mode 1 with the session logged
// in and the hero in team 0, with a helper to put room members on the score board.
#include "Game/Network/GameRoom.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "support/InMatchDialogFixture.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/User.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testkit {

class MatchEndFixture : public InMatchDialogFixture {
protected:
    // The match movie is the derived test's; texts with values may be given their own formats (the
    // pack reaches the highest id given).
    explicit MatchEndFixture(const std::map<int, std::string>& texts = {})
        : strings(std::max(2000, texts.empty() ? 0 : texts.rbegin()->first + 1), texts)
    {
    }

    void SetUpMatchEnd(const std::string& matchMovie)
    {
        MenuPackFixture::SetUp();
        EnterMatch(matchMovie);
        game->SetGameModeID(1);
        session->m_loginOk = true;
        hero->m_team = 0;
        OpenMenus();
    }
    // A room member's row on the score board: its team, score and name; its fish is `guid`.
    ScoreBoardMember& AddRow(uint32_t id, int team, int32_t score, const std::string& name, uint64_t guid = 0)
    {
        vkrn::User user;
        user.m_userId = id;
        session->m_gameRoom.AddUser(user);
        session->m_gameRoom.GetGameRoomUser(user.m_userId)->m_guid = guid;
        ScoreBoardMember row;
        row.userId = user.m_userId;
        row.value1 = team;
        row.score = score;
        row.name = name;
        Ground().m_scoreBoard.push_back(row);
        return Ground().m_scoreBoard.back();
    }

    UiStrings strings;
};

} // namespace testkit
