#pragma once
// A running match for the dialogs shown during play and at its end: the in-match manager on a movie
// of the given clips, a game with the player's room record (user 22), the session recording what it
// sends, both object registries with a hero at the origin, and both menus.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/app/MatchScreens.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/IGM.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuServices.h"
#include "base/network/NetPacket.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ActorPackets.h"
#include "support/DropSingleton.h"
#include "support/MenuPackFixture.h"
#include "support/OverlayMovie.h"
#include "support/SessionPackets.h"
#include "support/UiSoundTable.h"
#include "vkrn_client/User.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

class InMatchDialogFixture : public MenuPackFixture {
protected:
    struct SentPacket {
        uint16_t code;
        std::string body;
    };

    // igmMovie: the bytes of "ui/IGM.swf".
    void StartMatch(const std::string& igmMovie)
    {
        EnterMatch(igmMovie);
        OpenMenus();
    }
    // The match without its menus, for fixtures that set the game up further before the menus read it.
    void EnterMatch(const std::string& igmMovie)
    {
        Mount({{"ui/IGM.swf", igmMovie}, {"ui/CGM.swf", OverlayMovie()}});
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        testkit::KeepSentPackets(*session, sent);
        ObjectServer::newInstance()->AddClient(ObjectMgr::newInstance());
        hero = PlaceTestHero({0, 0, 0});
        self = new GameRoomUser();
        self->m_userId = 22u;
        game->SetCurUser(self);
    }
    void OpenMenus()
    {
        cgm = CGM::newInstance();
        cgm->Init(0);
        igm = new IGM();
        igm->InitIGM();
    }
    void TearDown() override
    {
        delete igm;
        if (cgm)
            cgm->Release();
        DropSingleton<CGM>();
        DropSingleton<TuitionMgr>();
        DropSingleton<TuitionParser>();
        DropSingleton<CHudTargetMgr>();
        DropActorRegistries();
        DropSingleton<CGameSession>();
        delete game;
        RestoreMatchTuning();
        // A test that ends its match leaves it in the game-over wait; the return to the lobby that
        // would end the wait never comes.
        g_bStartGameOverTimerCount = false;
        MenuPackFixture::TearDown();
    }

    PlayGround& Ground() { return *MatchPlayGround(); }
    // A clip of the movie by its path below "IGM".
    fplayer::character* Clip(const std::string& path) { return igm->GetMovie()->Find(("IGM." + path).c_str()); }
    bool Visible(const std::string& path)
    {
        fplayer::character* clip = Clip(path);
        return clip && clip->m_visible;
    }
    std::string Text(const std::string& path)
    {
        const char* text = RoradeVO::GetText(Clip(path));
        return text ? text : "";
    }
    int Frame(const std::string& path) { return Clip(path)->get_current_frame(); }
    void Observe() { session->m_client.GetCurUser().m_state = UserInfo_V2::STATE_OBSERVER; }
    // The premium currency (money type 1) and coins (type 0) the player holds.
    void Wallet(uint32_t premium, uint32_t coins)
    {
        session->m_client.GetCurUser().m_currency1 = premium;
        session->m_client.GetCurUser().m_currency2 = coins;
    }
    // The packets sent with that code.
    std::vector<std::string> SentBodies(uint16_t code) const
    {
        std::vector<std::string> bodies;
        for (const SentPacket& s : sent)
            if (s.code == code)
                bodies.push_back(s.body);
        return bodies;
    }
    bool Sent(uint16_t code) const { return !SentBodies(code).empty(); }
    template <class Dlg>
    Dlg* MatchDlg(unsigned slot)
    {
        return dynamic_cast<Dlg*>(igm->GetDlg(slot));
    }

    UiSoundTable sounds;
    Game* game = nullptr;
    CGameSession* session = nullptr;
    Hero* hero = nullptr;
    GameRoomUser* self = nullptr;
    IGM* igm = nullptr;
    CGM* cgm = nullptr;
    std::vector<SentPacket> sent;
};

} // namespace testkit
