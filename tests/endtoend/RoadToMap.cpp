#include "RoadToMap.h"

#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/app/ApplicationImpl.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/GameStates/CStateMachine.h"
#include "Game/game/GameStates/GS_GamePlay.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuLGM.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace testkit {

bool MatchHasBegun()
{
    const PlayGround* ground = MatchPlayGround();
    if (!ground || !ground->m_matchBegun || ground->m_playTime < 300)
        return false;
    // The goal tip follows the banner and the count-down, which a loaded machine stretches: it may
    // still be up here, over the middle of the picture.
    const fplayer::character* goalTip = MatchClip("IGM.dlgHud.bgtarget");
    return !goalTip || !goalTip->m_visible;
}

bool CatchOnceMatchPlays(uint64_t frameNumber, const RoadSeen& road, CGameSession& session, uint64_t fish,
                         uint64_t& playingFrame, uint64_t& catchFrame)
{
    if (catchFrame)
        return true;
    PlayGround* ground = MatchPlayGround();
    Hero* hero = ObjectMgr::FindHero();
    if (!road.playFrame || !ground || !hero || !ground->Playing())
        return false;
    if (!playingFrame)
        playingFrame = frameNumber;
    if (frameNumber >= playingFrame + 30 && ObjectServer::FindUnit(fish)) {
        session.SendClientHit(hero->GetGUID(), fish);
        catchFrame = frameNumber;
    }
    return false;
}

RgbaImage TopRows(const RgbaImage& frame, int rows)
{
    return cropImage(frame, 0, 0, frame.width, std::min(rows, frame.height));
}

RgbaImage BottomRows(const RgbaImage& frame, int rows)
{
    const int height = std::min(rows, frame.height);
    return cropImage(frame, 0, frame.height - height, frame.width, height);
}

GS_GamePlay* MatchState(Game* game)
{
    CStateMachine* machine = game ? game->GetStateMachine() : nullptr;
    return machine ? dynamic_cast<GS_GamePlay*>(machine->GetCurrentState()) : nullptr;
}

void ScriptRoadToMap(EndToEndRun& run, const std::string& discovery, uint64_t lastFrame, RoadSeen* seen,
                     AfterRoadStep after)
{
    // The client finds the lobby through the server's region service, which names `discovery`.
    if (!run.PointClientAtServer())
        ADD_FAILURE() << "the client could not be pointed at the local server (" << discovery << ")";
    auto languageTap = std::make_shared<ClipTap>();
    auto quickLoginTap = std::make_shared<ClipTap>();
    run.EachFrame(1, lastFrame, [seen, after, languageTap, quickLoginTap](EndToEndRun::Frame& frame) {
        // Frames run on simulated time; the server answers in real time.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        CGameSession* session = CGameSession::s_instance.get();
        Game* game = Game::getInstance();
        if (!session || !game)
            return;
        // A second start logs in with the account it remembers: no login choice comes.
        if (!seen->loginFrame && !session->m_aquariumRoom.m_roomId) {
            LGM* lgm = LGM::s_instance.get();
            if (!lgm || !lgm->GetMovie())
                return;
            // A device without a language of the client's asks for one first: English.
            if (!g_gotProperLang) {
                if (languageTap->Step(frame.number, OfferedEnglishButton()) && !seen->languageFrame)
                    seen->languageFrame = frame.number;
                return;
            }
            // The client's own road then stops at the choice of login mode on a first start.
            if (quickLoginTap->Step(frame.number, OfferedQuickLogin())) {
                seen->loginFrame = frame.number;
                seen->guestLogin = true;
            }
            return;
        }
        Aquarium* aquarium = Aquarium::s_instance.get();
        if (!seen->fishFrame && aquarium && aquarium->GetFishNum(false) > 0) {
            seen->fishFrame = frame.number;
            seen->aquariumRoom = session->m_aquariumRoom.m_roomId;
            LGM* lgm = LGM::s_instance.get();
            seen->lobbyWorldDrawn = lgm && lgm->Is3dRenderEnable();
        }
        if (seen->fishFrame && !seen->searched) {
            // The game-mode screen's search: rooms of the game kind.
            RoomSearchAttributes search;
            search.m_attrs.resize(1);
            search.m_attrs[0].m_key = 1;
            search.m_attrs[0].m_value.m_int = 2;
            search.m_attrs[0].m_comparison = 1;
            seen->searched = session->SearchRoom(search, 0, 30, 0) != 0;
        }
        if (!seen->inMapFrame && session->m_inMap) {
            seen->inMapFrame = frame.number;
            seen->gameRoom = session->m_gameRoom.m_roomId;
            seen->characterGuid = session->m_characterGuid;
            seen->heroGuid = session->GetHero() ? session->GetHero()->GetGUID() : 0;
            seen->loadedMap = game->m_loadedMapId;
            seen->worldName = game->m_worldName;
        }
        // The server's create packet puts the session's hero among the drawn objects.
        if (!seen->heroDrawnFrame && session->GetHero() && ObjectMgr::FindHero() == session->GetHero()) {
            seen->heroDrawnFrame = frame.number;
            if (ObjectServer* server = ObjectServer::s_instance.get())
                seen->arenaMaxX = server->GetPlayGround()->m_maxX;
        }
        GS_GamePlay* match = MatchState(game);
        if (!seen->playFrame && match && match->GetSubstate() == GS_GamePlay::SUB_PLAY)
            seen->playFrame = frame.number;
        if (InterruptMgr* interrupts = InterruptMgr::s_instance.get())
            seen->interrupts = interrupts->m_lastState < 0 ? 0 : 1;
        if (after)
            after(frame, *session, *game);
    });
}

} // namespace testkit
