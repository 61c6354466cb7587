#pragma once
// A lobby screen on a writer-made lobby movie: the game, the session (the packets it sends are
// recorded), the overlay and lobby menus, and a documents directory for the device's settings.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/game/Game.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "base/network/NetPacket.h"
#include "fplayer/src/fplayer/edit_text_character.h"
#include "support/BagItems.h"
#include "support/DropSingleton.h"
#include "support/MenuPackFixture.h"
#include "support/OverlayMovie.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

class LobbyScreenFixture : public MenuPackFixture {
protected:
    // Loads the lobby movie beside the overlay's and makes the menus.
    void SetUpLobby(const std::string& lobbyMovie)
    {
        MenuPackFixture::SetUp();
        DropSingleton<UIWaitMgr>();
        Game::SetDocumentDirectory(documents.path());
        LGM::ReleaseLocalConfig();
        Mount({{"ui/LGM.swf", lobbyMovie}, {"ui/CGM.swf", OverlayMovie()}});
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        session->m_client.GetCurUser().m_userId = "10001";
        session->m_sendTap = [this](const INetPacket& p) {
            sent.push_back({p.GetOpcode(), std::string((const char*)p.Data(), p.Size())});
        };
        InterruptMgr::newInstance();
        cgm = CGM::newInstance();
        cgm->Init(0);
        lgm = LGM::newInstance();
        lgm->Init(0);
    }
    void TearDown() override
    {
        EmptyBag(*game);
        lgm->Release();
        DropSingleton<LGM>();
        cgm->Release();
        DropSingleton<CGM>();
        DropSingleton<UIWaitMgr>();
        DropSingleton<InterruptMgr>();
        DropSingleton<CGameSession>();
        delete game;
        LGM::ReleaseLocalConfig();
        Game::SetDocumentDirectory("");
        MenuPackFixture::TearDown();
    }
    fplayer::character* Clip(const std::string& path) { return lgm->GetMovie()->Find(("LGM." + path).c_str()); }
    bool Visible(const std::string& path)
    {
        fplayer::character* clip = Clip(path);
        return clip && clip->m_visible;
    }
    std::string Text(const std::string& path)
    {
        auto* field = static_cast<fplayer::edit_text_character*>(Clip(path));
        return field ? field->get_text_value().c_str() : "";
    }
    size_t Sent(uint16_t code) const
    {
        return size_t(std::count_if(sent.begin(), sent.end(), [code](const auto& p) { return p.first == code; }));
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
