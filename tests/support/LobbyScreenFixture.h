#pragma once
// A lobby screen under test: its writer-made movie beside the overlay's, a game with a document
// folder, a session that records the packets it sends, the overlay and lobby managers, and the
// release of every singleton those screens make. A test adds its own state around these steps, or
// takes them all at once with SetUpLobby.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/menu/DataFromServer.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/UIWaitMgr.h"
#include "base/network/NetPacket.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/BagItems.h"
#include "support/DropSingleton.h"
#include "support/FirstStartKeys.h"
#include "support/MenuPackFixture.h"
#include "support/OverlayMovie.h"
#include "support/SessionPackets.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

class LobbyScreenFixture : public MenuPackFixture {
protected:
    void TearDown() override
    {
        CloseLobby();
        MenuPackFixture::TearDown();
    }
    // Every step below: the lobby on its movie with the current user's session and both menus.
    void SetUpLobby(const std::string& lobbyMovie)
    {
        MenuPackFixture::SetUp();
        OpenLobby(lobbyMovie);
        StartSession();
        InterruptMgr::newInstance();
        StartMenus();
    }
    // Serves `lobbyMovie` as the lobby's and makes the game.
    void OpenLobby(const std::string& lobbyMovie)
    {
        DropSingleton<UIWaitMgr>();
        Game::SetDocumentDirectory(documents.path());
        LGM::ReleaseLocalConfig();
        SetFirstStartKeys();
        Mount({{"ui/LGM.swf", lobbyMovie}, {"ui/CGM.swf", OverlayMovie()}});
        game = new Game(nullptr, nullptr);
    }
    // The session of user "10001", recording what it sends.
    void StartSession()
    {
        session = CGameSession::newInstance();
        session->m_client.GetCurUser().m_userId = "10001";
        RecordSends();
    }
    // `sent` collects the operation code and body of each packet the session sends.
    void RecordSends()
    {
        testkit::KeepSentPackets(*session, sent);
    }
    void StartMenus()
    {
        cgm = CGM::newInstance();
        cgm->Init(0);
        lgm = LGM::newInstance();
        lgm->Init(0);
    }
    void SetLevel(int level)
    {
        auto* user = new GameRoomUser();
        user->m_level = level;
        game->SetCurUser(user);
    }
    // How many packets of `code` the session sent.
    int Sent(uint16_t code) const
    {
        return int(std::count_if(sent.begin(), sent.end(), [code](const auto& p) { return p.first == code; }));
    }
    // The bodies of the packets sent with this code.
    std::vector<std::string> Bodies(uint16_t code) const
    {
        std::vector<std::string> bodies;
        for (const auto& [op, body] : sent)
            if (op == code)
                bodies.push_back(body);
        return bodies;
    }
    fplayer::character* Clip(const std::string& path) { return lgm->GetMovie()->Find(("LGM." + path).c_str()); }
    bool Visible(const std::string& path)
    {
        fplayer::character* clip = Clip(path);
        return clip && clip->m_visible;
    }
    std::string Text(const std::string& path)
    {
        const char* t = RoradeVO::GetText(Clip(path));
        return t ? t : "";
    }
    // A per-device setting as the lobby stored it, "(none)" when unset.
    std::string Setting(const char* key)
    {
        char value[64];
        return LGM::GetLocalConfig(key, value) ? value : "(none)";
    }
    // Managers first (their screens use the rest), then the singletons the screens made, the session
    // and the game.
    void CloseLobby()
    {
        if (game)
            EmptyBag(*game);
        if (lgm) {
            lgm->Release();
            DropSingleton<LGM>();
            lgm = nullptr;
        }
        if (CGM* overlay = CGM::s_instance.get())
            overlay->Release();
        DropSingleton<CGM>();
        cgm = nullptr;
        DropSingleton<TuitionMgr>();
        DropSingleton<TuitionParser>();
        DropSingleton<UIWaitMgr>();
        DropSingleton<InterruptMgr>();
        DropSingleton<DataFromServer>();
        DropSingleton<ReefgemPlusWebService>();
        DropSingleton<CMarriageMgr>();
        DropSingleton<Aquarium>();
        DropSingleton<CGameSession>();
        session = nullptr;
        delete game;
        game = nullptr;
        LGM::ReleaseLocalConfig();
        Game::SetDocumentDirectory("");
    }

    TempDir documents;
    Game* game = nullptr;
    CGameSession* session = nullptr;
    CGM* cgm = nullptr;
    LGM* lgm = nullptr;
    // The packets sent: operation code and body.
    std::vector<std::pair<uint16_t, std::string>> sent;
};

} // namespace testkit
