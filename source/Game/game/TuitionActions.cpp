// The actions a tutorial step runs once, one small function per kind.
#include "Game/game/TuitionParser.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/data/TuitionRows.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/TuitionTypes.h"
#include "Game/ui/ITutorialScreens.h"
#include "Game/ui/Screens.h"
#include "base/proto/GameRecords.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>
#include <array>
#include <cstdlib>

// Folds a parameter into the three states 0 to 2, so 5 gives 2 and 3 gives 0. Negative values are
// caught first because the remainder of a negative number is not positive in C++.
int TuitionMenuState(int n) { return n < 0 ? 0 : n % 3; }

// Holds one function per action kind, picked by position from Table(). The functions act at once
// on the screens or the session, except MatchMode and MatchSearch, which only leave their values
// in Run for ParserAction to use after the last action.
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

    // Cuts the text at each comma and keeps empty pieces, so "a,,b" gives three parts. Even an
    // empty text gives one part, which is why callers may read parts[0] without checking the size.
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
    static void HideHome(TuitionParser&, Run&) { ui::Tutorial().HideHomeElements(true); }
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
        ITutorialScreens& screens = ui::Tutorial();
        // Closes the tutorial only if the one on screen is of this row's type, so a late row
        // cannot end another tutorial.
        if (screens.IsCurrentTutorial(GetTuitionTypeByTEId(r.row.m_tuitionType)))
            screens.FinishTutorial();
    }
    static void NewbieQuest(TuitionParser&, Run& r)
    {
        CGameSession* session = CGameSession::s_instance.get();
        Game* game = Game::s_instance.get();
        // A parameter that is not a number reads as 0 and is dropped here, as is the request while
        // no user is known.
        if (r.n >= 1 && session && game && game->GetCurUser())
            session->SendCompleteNewbieQuest(game->GetCurUser()->m_userId, unsigned(r.n));
    }
    static void WellDone(TuitionParser&, Run&) { ui::Tutorial().ShowWellDone(); }
    static void RecordDone(TuitionParser& p, Run&)
    {
        const int type = GetTuitionTypeByTEId(p.m_tuitionType);
        // Done entries are compared by mapped type, so one recorded entry of a type is enough to
        // suppress another save. The save itself carries the unmapped m_tuitionType.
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
    static void CatchButton(TuitionParser&, Run&) { ui::Tutorial().ShowCatchButton(); }
    static void ResponseArea(TuitionParser& p, Run& r)
    {
        const std::vector<std::string> parts = Parts(r.text);
        // The text reads as scale x, scale y, character name, shape, offset x, offset y.
        // "3,2,IGM.a,0,10,-5" gives scale (3,2), a circle and offset (10,-5). The first three are
        // required; a missing shape means a circle and a missing offset keeps the area's default.
        if (parts.size() < 3)
            return;
        ui::TutorialArea area;
        area.scale = {float(std::atof(parts[0].c_str())), float(std::atof(parts[1].c_str()))};
        // Zero means a circle here, whereas the shape flag ParseMask reads uses 1 for a circle.
        area.circle = parts.size() < 4 || std::atoi(parts[3].c_str()) == 0;
        area.useOffset = true;
        if (parts.size() >= 6)
            area.offset = {float(std::atof(parts[4].c_str())), float(std::atof(parts[5].c_str()))};
        // Starts as null because GetSwfByName leaves it untouched for a malformed name;
        // RegisterResponse then ignores the null menu.
        BaseMenu* menu = nullptr;
        fplayer::character* ch = p.GetSwfByName(parts[2], &menu);
        p.RegisterResponse(menu, ch, area);
    }
    static void BgMask(TuitionParser&, Run& r) { ui::Tutorial().ShowBackgroundMask(r.n == 0); }
    // The device-motion prompt; its answer calibrates through the in-match menu when there is one.
    static void MotionPrompt(TuitionParser&, Run&) { ui::Tutorial().AskMotionCalibration(); }
    static void LocateInShop(TuitionParser&, Run& r)
    {
        const std::vector<std::string> parts = Parts(r.text);
        int face = 0, tab = 0, id = 0;
        // With fewer than three numbers the shop is still asked, with zeros for face, tab and id.
        if (parts.size() >= 3) {
            face = std::atoi(parts[0].c_str());
            tab = std::atoi(parts[1].c_str());
            id = std::atoi(parts[2].c_str());
        }
        ui::Tutorial().LocateInShop(face != 0, tab, id);
    }
    static void LightCircle(TuitionParser& p, Run& r)
    {
        const std::vector<std::string> parts = Parts(r.text);
        fplayer::character* ch = p.GetSwfByName(parts[0]);
        ITutorialScreens& screens = ui::Tutorial();
        if (!ch || !screens.HasTutorialOverlay())
            return;
        const float radius = parts.size() >= 2 ? float(std::atof(parts[1].c_str())) : 0.0f;
        // The circle grows with the larger side of the character. Width 400 and height 200 give an
        // extent of 20, so a radius parameter of 10 becomes 10 + 2 * 20 = 50.
        const float extent = std::max(ch->get_width() / 20.0f, ch->get_height() / 20.0f);
        screens.ShowLightCircle(screens.CentreOf(ch), radius + 2.0f * extent);
    }
    static void MenuState(TuitionParser&, Run& r) { ui::Tutorial().ShowHomeMenu(TuitionMenuState(r.n)); }
    static void HideHomeAndMenu(TuitionParser& p, Run& r)
    {
        ui::Tutorial().HideHomeElements(false);
        MenuState(p, r);
    }

    static void MenuShake(TuitionParser& p, Run& r)
    {
        ui::Tutorial().ShakeHomeButton(p.GetSwfByName(Parts(r.text)[0]));
    }

    // The position in the array is the action kind stored in the rows, so entries must not be
    // moved. Kinds 9, 24, 26 and 27 do nothing here because TuitionParser reads them from the row
    // itself: a jump, the two "any condition is enough" switches, and keeping the pause when the
    // step ends.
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

// Update calls this on each pass over a triggered row, and m_actionsDone lets the actions run just
// once. Update lowers the flag again while a row is still waiting for its trigger.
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
        // Each action gets a fresh Run seeded with what earlier actions left, and its results are
        // copied back below. That way kinds 2 and 3 may stand in either order in the row. A
        // parameter that is not a number gives n = 0.
        ParserActions::Run run{*row, row->m_actionParam[i], std::atoi(row->m_actionParam[i].c_str()), mode,
                               hasSearch, search};
        ParserActions::Table()[size_t(kind)](*this, run);
        mode = run.mode;
        hasSearch = run.hasSearch;
        search = run.search;
    }
    // The match starts only after the whole list has run, so a search value listed after the mode
    // still counts. Mode 0 is a real mode; -1 means that no action asked for a match.
    if (mode >= 0)
        StartScriptMatch(mode, hasSearch, search);
}

// Builds the game info for the mode, installs it and lets the aquarium choose a fish before the
// room is requested. A kind 3 action passes its search value on; otherwise the search value is 0
// and the last argument depends on m_bTutorialLevel.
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
