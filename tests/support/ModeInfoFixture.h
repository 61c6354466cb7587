#pragma once
// A match session for the mode information packets: a hero of side 1 and the system lines a
// packet shows; the tower round's counters back at zero after.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/engine/FontMgr.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"
#include "support/AutoTextLines.h"
#include "support/MatchSessionFixture.h"
#include "support/PacketRecordWriter.h"
#include "support/SessionPackets.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

class ModeInfoSession : public MatchSessionFixture {
protected:
    void SetUp() override
    {
        MatchSessionFixture::SetUp();
        hero = PlaceTestHero({0, 0, 0}, MakeGuid(KIND_PLAYER, 1));
        hero->m_team = 1;
    }
    void TearDown() override
    {
        MatchSessionFixture::TearDown();
        g_bTowerAttacked = false;
        g_iHitSumTimes = g_iHitTargetTimes = g_iHitPerfectTimes = 0;
    }
    // The system lines a packet shows, texts only.
    std::vector<std::string> LinesOf(uint16_t code, const std::string& body)
    {
        fonts->ClearAllAutoText();
        Receive(code, body);
        std::vector<std::string> texts;
        for (const auto& line : SystemLines(*fonts))
            texts.push_back(line.text);
        return texts;
    }

    UiStrings strings{2000};
    Hero* hero = nullptr;
};

} // namespace testkit
