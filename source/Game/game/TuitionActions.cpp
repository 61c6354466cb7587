// The actions a tutorial step runs once, one small function per kind.
#include "Game/game/TuitionParser.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/data/TuitionRows.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/BaseMenu.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/DlgInGameMenu.h"
#include "Game/menu/DlgTuition.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/SettingControls.h"
#include "Game/menu/TuitionMgr.h"
#include "base/proto/GameRecords.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>
#include <array>
#include <cstdlib>

int TuitionMenuState(int n) { return n < 0 ? 0 : n % 3; }

struct ParserActions {
    struct Run {
        const Tuition& row;
        const std::string& text;
        int n;
        int mode = -1; // kind 2: the match to start
        bool hasSearch = false; // kind 3
        int search = 0;
    };
    using Fn = void (*)(TuitionParser&, Run&);

    static DlgTuition* Overlay()
    {
        CGM* cgm = CGM::s_instance.get();
        return cgm ? dynamic_cast<DlgTuition*>(cgm->GetDlg(CGM::DLG_TUITION)) : nullptr;
    }
    static DlgAquarium* ShownHome()
    {
        LGM* lgm = LGM::s_instance.get();
        auto* home = lgm ? dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM)) : nullptr;
        return home && home->IsShow() ? home : nullptr;
    }
    static std::vector<std::string> Parts(const std::string& text)
    {
        std::vector<std::string> parts;
        size_t start = 0;
        while (true) {
            const size_t at = text.find(',', start);
            parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
            if (at == std::string::npos)
                return parts;
            start = at + 1;
        }
    }

    static void None(TuitionParser&, Run&) {}
    static void HideHome(TuitionParser&, Run&)
    {
        if (DlgAquarium* home = ShownHome())
            home->SetAllElementsVisible(false, false, true);
    }
    static void MatchMode(TuitionParser&, Run& r) { r.mode = r.n; }
    static void MatchSearch(TuitionParser&, Run& r)
    {
        r.hasSearch = true;
        r.search = r.n;
    }
    static void DungeonScript(TuitionParser&, Run& r)
    {
        if (CGameSession* session = CGameSession::s_instance.get())
            session->SendChangeDungeonScript(r.n);
    }
    static void FinishMatch(TuitionParser&, Run&)
    {
        ObjectServer* server = ObjectServer::s_instance.get();
        if (PlayGround* match = server ? server->GetPlayGround() : nullptr)
            match->SendFinishGameCmdToServer();
    }
    static void FinishTutorial(TuitionParser&, Run& r)
    {
        TuitionMgr* manager = TuitionMgr::s_instance.get();
        if (manager && manager->GetCurTuitionType() == TuitionMgr::GetTuitionTypeByTEId(r.row.m_tuitionType))
            manager->Finish(false);
    }
    static void NewbieQuest(TuitionParser&, Run& r)
    {
        CGameSession* session = CGameSession::s_instance.get();
        Game* game = Game::s_instance.get();
        if (r.n >= 1 && session && game && game->GetCurUser())
            session->SendCompleteNewbieQuest(game->GetCurUser()->m_userId, unsigned(r.n));
    }
    static void WellDone(TuitionParser&, Run&)
    {
        Game* game = Game::s_instance.get();
        BaseMenu* igm = game ? static_cast<BaseMenu*>(game->GetIGM()) : nullptr;
        auto* hud = igm ? dynamic_cast<DlgHUD*>(igm->GetDlg(IGM::DLG_HUD)) : nullptr;
        if (hud && hud->IsShow())
            hud->SetWellDoneVisible(true);
    }
    static void RecordDone(TuitionParser& p, Run&)
    {
        const int type = TuitionMgr::GetTuitionTypeByTEId(p.m_tuitionType);
        if (TuitionParser::HasTuitionLoad(type))
            return;
        if (CGameSession* session = CGameSession::s_instance.get())
            session->SendAccountSaveLoadSave(0, p.m_tuitionType);
    }
    static void Pause(TuitionParser&, Run&)
    {
        CGameSession* session = CGameSession::s_instance.get();
        ObjectServer* server = ObjectServer::s_instance.get();
        PlayGround* match = server ? server->GetPlayGround() : nullptr;
        if (session && session->IsCurUserInGame() && match && !match->m_paused)
            session->SendPauseGame(1);
    }
    static void CatchButton(TuitionParser&, Run&)
    {
        if (DlgTuition* overlay = Overlay())
            overlay->ShowEmptyBtn(true);
    }
    static void ResponseArea(TuitionParser& p, Run& r)
    {
        const std::vector<std::string> parts = Parts(r.text);
        if (parts.size() < 3)
            return;
        const eng::core::vector2d<float> scale(float(std::atof(parts[0].c_str())), float(std::atof(parts[1].c_str())));
        const bool circle = parts.size() < 4 || std::atoi(parts[3].c_str()) == 0;
        eng::core::vector2d<float> offset;
        if (parts.size() >= 6)
            offset = {float(std::atof(parts[4].c_str())), float(std::atof(parts[5].c_str()))};
        BaseMenu* menu = nullptr;
        fplayer::character* ch = p.GetSwfByName(parts[2], &menu);
        p.RegisterResponse(menu, ch, scale, circle, true, offset, false, {});
    }
    static void BgMask(TuitionParser&, Run& r)
    {
        if (DlgTuition* overlay = Overlay())
            overlay->ShowBgMask(r.n == 0);
    }
    // The device-motion prompt; its answer calibrates through the in-match menu when there is one.
    static void MotionPrompt(TuitionParser&, Run&)
    {
        Game* game = Game::s_instance.get();
        BaseMenu* igm = game ? static_cast<BaseMenu*>(game->GetIGM()) : nullptr;
        auto* menu = igm ? dynamic_cast<DlgInGameMenu*>(igm->GetDlg(IGM::DLG_IN_GAME_MENU)) : nullptr;
        settings::AskCalibration(
            menu ? new CallbackFuncMember<DlgInGameMenu>(&DlgInGameMenu::CalibrationDeviceMotion, menu) : nullptr);
    }
    static void LocateInShop(TuitionParser&, Run& r)
    {
        const std::vector<std::string> parts = Parts(r.text);
        int face = 0, tab = 0, id = 0;
        if (parts.size() >= 3) {
            face = std::atoi(parts[0].c_str());
            tab = std::atoi(parts[1].c_str());
            id = std::atoi(parts[2].c_str());
        }
        LGM* lgm = LGM::s_instance.get();
        auto* shop = lgm ? dynamic_cast<DlgChestShop*>(lgm->GetDlg(35)) : nullptr;
        if (!shop)
            return;
        if (face != 0) {
            shop->SetTarLocateItem(id, DlgChestShop::STORE_TAB_TYPE(tab));
            shop->DisplayChest();
        } else {
            shop->SetTarLocateStore(id, DlgChestShop::STORE_TAB_TYPE(tab));
            shop->DisplayShop();
        }
    }
    static void LightCircle(TuitionParser& p, Run& r)
    {
        const std::vector<std::string> parts = Parts(r.text);
        fplayer::character* ch = p.GetSwfByName(parts[0]);
        DlgTuition* overlay = Overlay();
        if (!ch || !overlay)
            return;
        const float radius = parts.size() >= 2 ? float(std::atof(parts[1].c_str())) : 0.0f;
        const float extent = std::max(ch->get_width() / 20.0f, ch->get_height() / 20.0f);
        overlay->ShowRotatingLightCircle(true, DlgBase::GetChrCenterSwfX(ch), DlgBase::GetChrCenterSwfY(ch),
                                         radius + 2.0f * extent);
    }
    static void MenuState(TuitionParser&, Run& r)
    {
        if (DlgAquarium* home = ShownHome())
            home->SetFlexibleMenuVisible(true, TuitionMenuState(r.n));
    }
    static void HideHomeAndMenu(TuitionParser& p, Run& r)
    {
        if (DlgAquarium* home = ShownHome())
            home->SetAllElementsVisible(false, false, false);
        MenuState(p, r);
    }

    static void MenuShake(TuitionParser& p, Run& r)
    {
        LGM* lgm = LGM::s_instance.get();
        auto* home = lgm ? dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM)) : nullptr;
        fplayer::character* button = p.GetSwfByName(Parts(r.text)[0]);
        if (button && home)
            home->SetMenuShake(button);
    }

    static const std::array<Fn, 32>& Table()
    {
        static const std::array<Fn, 32> table = {
            None,         HideHome,    MatchMode,  MatchSearch,  DungeonScript, None,         None,
            FinishMatch,  None,        None,       FinishTutorial, None,        NewbieQuest,  None,
            None,         WellDone,    RecordDone, None,         None,          Pause,        CatchButton,
            ResponseArea, BgMask,      MotionPrompt, None,       LocateInShop,  None,         None,
            LightCircle,  HideHomeAndMenu, MenuState, MenuShake};
        return table;
    }
};

void TuitionParser::ParserAction(const Tuition* row)
{
    if (m_actionsDone || !row)
        return;
    m_actionsDone = true;
    int mode = -1, search = 0;
    bool hasSearch = false;
    for (int i = 0; i < row->ActionCount(); ++i) {
        const int kind = row->m_actionType[i];
        if (kind < 0 || kind >= 32)
            continue;
        ParserActions::Run run{*row, row->m_actionParam[i], std::atoi(row->m_actionParam[i].c_str()), mode,
                               hasSearch, search};
        ParserActions::Table()[size_t(kind)](*this, run);
        mode = run.mode;
        hasSearch = run.hasSearch;
        search = run.search;
    }
    if (mode >= 0)
        StartScriptMatch(mode, hasSearch, search);
}

void TuitionParser::StartScriptMatch(int mode, bool hasSearch, int search)
{
    Game* game = Game::s_instance.get();
    if (!game)
        return;
    GameInfo info;
    game->PrepareGameInfo(info, game->GetGameModeInfoInMax(unsigned(mode)), nullptr);
    game->SetGameInfoEx(info, false);
    if (Aquarium* tank = Aquarium::s_instance.get())
        tank->AutoSelectFish();
    game->QuickStartGame(true, false);
    if (hasSearch)
        game->SearchOrCreateGameRoom(nullptr, true, mode, search, nullptr, 1);
    else
        game->SearchOrCreateGameRoom(nullptr, false, mode, 0, nullptr, game->m_bTutorialLevel ? 3 : 1);
}
