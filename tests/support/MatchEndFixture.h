#pragma once
// The fixture of the screens that end a match: the match movie the test gives beside the overlay,
// a game with the current user 22, the session (logged in, recording the codes it sends), both
// object registries with a hero of team 0 at the origin, and both menus; with helpers to put
// room members on the score board and to watch the match as an observer.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/app/MatchStandins.h"
#include "Game/app/MenuServiceStandins.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "base/network/NetPacket.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "support/ActorPackets.h"
#include "support/DropSingleton.h"
#include "support/MenuPackFixture.h"
#include "support/OverlayMovie.h"
#include "support/UiSoundTable.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/User.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testkit {

class MatchEndFixture : public MenuPackFixture {
protected:
    // The match movie is the derived test's; texts with values may be given their own formats.
    explicit MatchEndFixture(const std::map<int, std::string>& texts = {}) : strings(2000, texts) {}

    void SetUpMatchEnd(const std::string& matchMovie)
    {
        MenuPackFixture::SetUp();
        Mount({{"ui/IGM.swf", matchMovie}, {"ui/CGM.swf", OverlayMovie()}});
        game = new Game(nullptr, nullptr);
        game->SetGameModeID(1);
        session = CGameSession::newInstance();
        session->m_sendTap = [this](const INetPacket& p) { sent.push_back(p.GetOpcode()); };
        session->m_loginOk = true;
        ObjectServer::newInstance()->AddClient(ObjectMgr::newInstance());
        hero = PlaceTestHero({0, 0, 0});
        hero->m_team = 0;
        self = new GameRoomUser();
        self->m_userId = 22u;
        game->SetCurUser(self);
        cgm = CGM::newInstance();
        cgm->Init(0);
        igm = new IGM();
        igm->InitIGM();
    }
    void TearDown() override
    {
        delete igm;
        cgm->Release();
        DropSingleton<CGM>();
        DropSingleton<TuitionMgr>();
        DropSingleton<CHudTargetMgr>();
        DropActorRegistries();
        DropSingleton<CGameSession>();
        delete game;
        RestoreMatchTuning();
        MenuPackFixture::TearDown();
    }

    PlayGround& Ground() { return *MatchPlayGround(); }
    // A clip below the match movie's root.
    fplayer::character* Clip(const std::string& path) { return igm->GetMovie()->Find(("IGM." + path).c_str()); }
    std::string Text(const std::string& path) { return RoradeVO::GetText(Clip(path)); }
    bool Visible(const std::string& path) { return Clip(path)->m_visible; }
    int Frame(const std::string& path) { return Clip(path)->get_current_frame(); }
    template <class Dlg>
    Dlg* MatchDlg(unsigned slot)
    {
        return dynamic_cast<Dlg*>(igm->GetDlg(slot));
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
    void Observe() { session->m_client.GetCurUser().m_state = UserInfo_V2::STATE_OBSERVER; }
    bool Sent(uint16_t code) const
    {
        for (uint16_t c : sent)
            if (c == code)
                return true;
        return false;
    }

    UiStrings strings;
    UiSoundTable sounds;
    Game* game = nullptr;
    CGameSession* session = nullptr;
    Hero* hero = nullptr;
    GameRoomUser* self = nullptr;
    IGM* igm = nullptr;
    CGM* cgm = nullptr;
    std::vector<uint16_t> sent;
};

} // namespace testkit
