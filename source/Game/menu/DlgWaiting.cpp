// The waiting room's screen, its states and the ways out of it.
#include "Game/menu/DlgWaiting.h"
#include "Game/engine/3d/AvatarModel.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"

#include "Game/menu/DlgScrollUsersBoard.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/menu/ScreenBoxes.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DataFromServer.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/menu/WaitingRoomViewModel.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgSelectSpecialItem.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/thread/Logger.h"

#include <cstdio>

namespace {

// String table ids. Outside the room state Show swaps the ready caption for kTextStartMatching, so
// one button serves both the room and the team states.
constexpr int kTextReady = 372;
constexpr int kTextStartMatching = 1226;
constexpr int kTextSeatRefused = 373;
constexpr int kTextMatchingTitle = 1229;
constexpr int kTextMatchResultTitle = 1231;

// Logged in: past the login screen with a user of the platform.
bool PlayerLoggedIn(const CGameSession* session)
{
    // The session is tested first, so a null session gives false and callers may use the pointer
    // once this returned true.
    return session && !g_bShowLogin && !session->m_client.GetCurUser().m_userId.empty();
}

} // namespace

DlgWaiting::DlgWaiting(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent) {}

// Looks the clips up once and caches them for the other methods. Order matters: a clip searched
// for under another, such as the hint under its line or the number text under the room number,
// needs its parent found first.
bool DlgWaiting::Init()
{
    DlgBase::Init();
    m_pReady = FindUnder("btnready01");
    m_pHintLine = FindUnder("lankuang");
    m_pHint = FindUnder("text", m_pHintLine);
    m_pModeName = FindUnder("bgtop.text");
    m_pRoomNumber = FindUnder("bgroomnumber");
    m_pRoomNumberText = FindUnder("txtroomnumber", m_pRoomNumber);
    m_pReminder = FindUnder("animred");
    m_pBack = FindUnder("bgback");
    m_pSearch = FindUnder("bgsearch");
    SetClipFrame(m_pRoomNumber, 0);
    SetClipVisible(FindUnder("bglight", m_pReady), false);
    SetClipFrame(FindUnder("btn", m_pReady), 0);
    SetClipVisible(FindUnder("btnwaitopenroom"), false);
    InitOpenRoom();
    SetClipVisible(FindUnder("bgwatch"), false);
    SetClipVisible(FindUnder("btnback", m_pSearch), false);
    SetClipVisible(FindUnder("btn", m_pSearch), false);
    m_seats.clear();
    // Clip names count from 1 and the vector from 0: n = 1 builds "waitplayerinfo01", which
    // becomes m_seats[0], and n = 8 becomes m_seats[7].
    for (int n = 1; n <= kSeats; ++n) {
        auto* seat = new PlayerSeat(m_pMenu, NumberedName("waitplayerinfo%02d", n).c_str(), this);
        seat->Init();
        // The first, second, fifth and sixth seat use the top rating bar.
        seat->setZYPos(n == 1 || n == 2 || n == 5 || n == 6);
        m_seats.push_back(seat);
    }
    m_pUsersBoard = new DlgScrollUsersBoard(m_pMenu, "bgplayerinfo", this);
    m_pUsersBoard->Init();
    RegisterChNewPos(m_pRoomNumber, ADJUST_TOP);
    for (const char* name : {"btngamemode", "bgopen01"})
        RegisterChNewPos(FindUnder(name), ADJUST_TOP_RIGHT);
    RegisterChNewPos(m_pBack, ADJUST_TOP_LEFT);
    for (const char* name : {"btnwaitopenroom", "btnaddplayer", "bgfriend", "bgopen", "bgwatch"})
        RegisterChNewPos(FindUnder(name), ADJUST_TOP_RIGHT);
    // Runs after the look-ups because the captions go into the cached m_pReady and m_pSearch
    // clips.
    _InitText();
    // The screen starts hidden; Show brings it up.
    SetClipVisible(m_pDlgChr, false);
    return true;
}

void DlgWaiting::_InitText()
{
    SetText(FindUnder("bgback.txtopenroom"), MenuText(84));
    SetText(FindUnder("text", m_pReady), MenuText(kTextReady));
    SetText(FindUnder("txtaddfriend"), MenuText(530));
    SetText(FindUnder("bgopen.txtopenroom"), MenuText(323));
    SetText(FindUnder("btncamera.bginfo.txtdilatation"), MenuText(752));
    SetText(FindUnder("bgwatch.text"), MenuText(892));
    SetText(FindUnder("btngamemode.text"), MenuText(530));
    SetText(FindUnder("txttime01", m_pSearch), "ddd");
    SetText(FindUnder("txttime02", m_pSearch), "eee");
}

// Only the first seat team shows chat bubbles. Without seat teams, as right after
// EnterState(STATE_ROOM), the message is dropped. The check for an empty user keeps a message
// without a speaker from matching a seat whose user id is empty too.
void DlgWaiting::DisplayChatPop(const _UserId& user, std::string& text)
{
    if (m_seatTeams.empty())
        return;
    for (PlayerSeat* seat : m_seatTeams.front())
        if (!user.empty() && seat->m_userId == user)
            seat->ShowMessage(text.c_str(), user);
}

void DlgWaiting::ShowUsersBoard(bool show)
{
    if (m_pUsersBoard)
        m_pUsersBoard->Show(show);
}

// Keeps the text for GetHint as well as in the clip. An empty string hides the whole hint line,
// which is how callers remove a hint.
void DlgWaiting::SetHint(const std::string& text)
{
    m_hintText = text;
    SetText(m_pHint, text.c_str());
    SetClipVisible(m_pHintLine, !text.empty());
}

// Switches the waiting state: drops the old seat teams and any enter-game count-down, sets up the
// new state's texts, timers and seats, then has ShowTeams fill the seats. The new state is stored
// first, so whatever is called from here already sees it.
void DlgWaiting::EnterState(int state)
{
    m_state = state;
    m_seatTeams.clear();
    // A count-down belongs to the state it started in: a cancel or a refusal ends it.
    if (m_enterGameCountDownRunning) {
        m_enterGameCountDownRunning = false;
        SetHint("");
    }
    CGameSession* session = CGameSession::s_instance.get();
    Game* game = Game::getInstance();
    ObjAttrs attrs;
    // The character the player takes into the mode goes along as an attribute; without a session
    // it is 0, though nothing is sent then.
    attrs[DataFromServer::kFishAttr] =
        ObjAttrValue::Make(ObjAttrValue::T_UINT64, uint64_t(session ? session->m_characterGuid : 0));
    switch (state) {
    case STATE_TEAM:
        SetClipVisible(m_pReady, true);
        if (session && game)
            session->EnterGameMode(game->m_gameInfo, attrs);
        if (session)
            session->m_gameRoom.Reset();
        SetHint("");
        SetTeamChatChannel(1, false);
        ShowUsersBoard(true);
        EnterStateTeam();
        break;
    case STATE_MATCHING:
        SetText(FindUnder("txttitle", m_pSearch), CStringManager::GetString(kTextMatchingTitle));
        // While matching, the timer starts at 0 and runs up. The match result runs it the other
        // way, from kMatchResultCountDown (2000 ms) down. The two flags choose the direction, so
        // they are set as a pair.
        m_matchTimer = 0;
        m_matchTimerUp = true;
        m_matchTimerDown = false;
        SetClipVisible(m_pSearch, true);
        SetTeamChatChannel(1, false);
        EnterStateMatching();
        SetHint("");
        break;
    case STATE_MATCH_RESULT:
        // The mode entered for the search is left before the result's count-down is set up.
        LeaveEnteredMode();
        SetText(FindUnder("txttitle", m_pSearch), CStringManager::GetString(kTextMatchResultTitle));
        m_matchTimer = kMatchResultCountDown;
        m_matchTimerUp = false;
        m_matchTimerDown = true;
        EnterStateMatchResult();
        ShowUsersBoard(false);
        break;
    default:
        return; // the room page lays its seats out when it shows
    }
    if (DataFromServer* model = DataFromServer::s_instance.get())
        model->InitTeamWithCurUser();
    ShowTeams();
}

// Tells the session that the player leaves the mode the model holds. A model whose mode equals a
// default GameInfo has none, so the call does nothing then, as it does without a session or model.
void DlgWaiting::LeaveEnteredMode()
{
    CGameSession* session = CGameSession::s_instance.get();
    DataFromServer* model = DataFromServer::s_instance.get();
    // Nothing was entered while the model holds no mode.
    if (!session || !model || model->m_curGame == GameInfo())
        return;
    // A copy, so the argument stays the same even if the model's current mode is changed during
    // the call.
    const GameInfo entered = model->m_curGame;
    session->LeaveGameMode(entered);
}

void DlgWaiting::Show(bool show)
{
    // Becoming the lobby's current screen shows it again: that inner show is this one.
    if (show && m_showing)
        return;
    // Set only while a show is being carried out; a hide stores false and so never blocks a nested
    // call. ShowDone clears the flag on every way out of the method.
    m_showing = show;
    struct ShowDone {
        bool& flag;
        ~ShowDone() { flag = false; }
    } done{m_showing};
    if (show) {
        SetClipFrame(FindUnder("btn", m_pReady), 0);
        SetClipVisible(FindUnder("animetlight", m_pReady), true);
        if (Game* game = Game::getInstance())
            game->AutoEquipSpecialItem();
        SetClipVisible(FindUnder("btnchange"), false);
        if (DlgSelectSpecialItem* picker = Picker())
            picker->Reset();
        // Hidden on every show before the contest panel may be filled, so nothing from an earlier
        // visit stays up in the other states.
        SetClipVisible(FindUnder("bgmodeinfo"), false);
        if (m_state == STATE_TEAM)
            FillContestPanel();
        for (PlayerSeat* seat : m_seats)
            seat->HideBubble();
    }
    if (Game* game = Game::getInstance()) {
        // Channel 14 needs both a matched game and a team mode, channel 15 just a matched game.
        // Both are set again on hiding as well as on showing.
        const bool teamMode = IsTeamMode(game->GetGameModeID());
        SetTeamChatChannel(14, game->IsForMatching() && teamMode);
        SetTeamChatChannel(15, game->IsForMatching());
    }
    if (m_state != STATE_ROOM) {
        SetText(FindUnder("text", m_pReady), CStringManager::GetString(kTextStartMatching));
        // These controls belong to the room page, so the team states hide them whether the screen
        // is opening or closing.
        for (const char* name : {"btngamemode", "btnwaitopenroom", "btnaddplayer", "bgwatch", "bgopen"})
            SetClipVisible(FindUnder(name), false);
        if (show) {
            SetHint("");
            CreateViewFishForCurUser();
            if (Game* game = Game::getInstance())
                SetText(m_pModeName, game->GetGameModeName(game->m_gameInfo, false));
        } else {
            // Closing a team state ends the search: the matching value goes back to 0, both timer
            // directions stop so that the timer can't run on behind a hidden screen, and the
            // entered mode is left.
            if (Game* game = Game::getInstance())
                game->m_matchingValue = 0;
            SetClipVisible(m_pSearch, false);
            SetText(FindUnder("txttitle", m_pSearch), "");
            m_matchTimerUp = m_matchTimerDown = false;
            LeaveEnteredMode();
        }
    } else {
        ShowRoomPage(show);
    }
    // Only the first show resets the idle timer and asks for a new room layout here; later shows
    // skip this block.
    if (show && !m_firstShowDone) {
        m_firstShowDone = true;
        m_idleTimer = 0;
        m_refreshRequested = true;
    }
    if (show) {
        SetClipVisible(m_pBack, m_state != STATE_MATCH_RESULT);
    } else {
        // Any hide clears the after-match mark, so the close and back handlers must read it before
        // they hide the screen.
        m_bAfterMatch = false;
        LeaveEnteredMode();
    }
    DlgBase::Show(show);
}

// Each step tests m_state anew, so if the team states' update changes it, the later steps of the
// same frame already follow the new state. The base class is updated last.
void DlgWaiting::Update(int dt)
{
    if (m_state != STATE_ROOM)
        UpdateTeamStates(dt);
    if (WaitingRoomViewModel* view = WaitingRoomViewModel::s_instance.get())
        view->UpdateViewFish(dt);
    if (m_state == STATE_TEAM || m_state == STATE_MATCHING)
        UpdateTeamHint();
    if (m_state == STATE_ROOM)
        UpdateRoomPage(dt);
    UpdateContestStart();
    DlgBase::Update(dt);
}

// Wraps HandleClick so that the player card closes after a click that was handled; an unhandled
// click leaves it open.
bool DlgWaiting::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    const bool handled = HandleClick(path, ch, controller, cursor);
    // A player card left open over the room goes once the room has acted on a click.
    if (handled)
        if (CGM* overlay = CGM::s_instance.get())
            if (DlgBase* link = overlay->GetDlg(CGM::DLG_PLAYER_LINK); link && link->IsShow())
                link->Show(false);
    return handled;
}

bool DlgWaiting::HandleClick(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (ch && ch == m_pReady && m_pReady->m_visible) {
        // A button frame above 0 marks a start that is refused at present. This test comes before
        // the ready and matching branches, so such a click explains the refusal and does nothing
        // else, whatever the state.
        if (fplayer::character* state = FindUnder("btn", m_pReady); state && state->get_current_frame() > 0) {
            ShowContestRefusal();
            return true;
        }
    }
    if (ch && ch == m_pReady && m_state == STATE_ROOM && m_pReady->m_visible) {
        SetClipVisible(FindUnder("bgmodeinfo"), false);
        // The previous request moves into m_readyStatus before the new one replaces it, and
        // m_requestChanged marks that there is one to act on. Swapping the two assignments would
        // lose the previous value.
        m_readyStatus = m_readyRequest;
        m_readyRequest = READY_GET_READY;
        m_requestChanged = true;
        // Hiding the button keeps a second click from making the request again, and it also makes
        // CanAcceptInvite return false.
        SetClipVisible(m_pReady, false);
        CGameSession* session = CGameSession::s_instance.get();
        Game* game = Game::getInstance();
        // The selected special item is sent together with getting ready; without a current user
        // just the ready request is made.
        if (session && game && game->GetCurUser())
            session->SendSelectAccountItems(game->GetCurUser()->m_userId,
                                            unsigned(game->GetCurUser()->m_selectedSpecialItem));
        return true;
    }
    if (ch && ch == m_pReady && m_state != STATE_ROOM)
        return StartMatching();
    if (m_state == STATE_ROOM && OnOpenRoomClicked(ch))
        return true;
    if (ch && ch == FindUnder("btngamemode")) {
        // The click counts as handled even while the mode can't be changed, so it doesn't fall
        // through to the base class.
        if (m_canChangeMode)
            OpenModeChoice();
        return true;
    }
    if (ch && ch == FindUnder("btnchange")) {
        if (DlgSelectSpecialItem* picker = Picker())
            picker->Show(true);
        return true;
    }
    return DlgBase::onClicked(path, ch, controller, cursor);
}

// Returns null when the lobby menu is missing or its dialog is of another type, so callers test
// the result.
DlgSelectSpecialItem* DlgWaiting::Picker()
{
    LGM* lgm = LGM::s_instance.get();
    return lgm ? dynamic_cast<DlgSelectSpecialItem*>(lgm->GetDlg(LGM::DLG_SELECT_SPECIAL_ITEM)) : nullptr;
}

bool DlgWaiting::CanAcceptInvite() const
{
    // The ready button stands for being free: once the player has clicked ready it is hidden, and
    // invitations can't be accepted.
    return m_pReady && m_pReady->m_visible;
}

void DlgWaiting::FailChangedUserPos()
{
    DlgMsgBox* box = sessionui::OverlayMsgBox();
    // A message box that is already open is left alone, so the refused seat doesn't replace what
    // the player is reading.
    if (box && !box->IsShow())
        sessionui::ShowNotice(MenuText(kTextSeatRefused));
}

// Builds a second Player for the fish view instead of using the one in the world: the world unit
// only loads the new model, and the copy carries the same guid. Nothing is built unless the
// current user is listed in the session's game room.
void DlgWaiting::CreateViewFishForCurUser()
{
    if (Aquarium* tank = Aquarium::s_instance.get())
        tank->AutoSelectFish();
    CGameSession* session = CGameSession::s_instance.get();
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    GameRoomUser* me = game ? game->GetCurUser() : nullptr;
    if (!session || !me || !session->m_gameRoom.GetGameRoomUser(me->m_userId))
        return;
    const uint64_t fishId = session->m_characterGuid;
    // The cast gives null both for a unit that isn't found and for one that isn't a Player; either
    // way the view goes without a fish.
    auto* world = dynamic_cast<Player*>(ObjectMgr::FindUnit(fishId));
    if (!world) {
        LOG_W("DlgWaiting: the selected fish %llu is not in the world, no fish to view",
              static_cast<unsigned long long>(fishId));
        return;
    }
    auto* model = new CAvatarModel(AVATAR_MODEL_DEFAULT);
    world->ReloadPlayerModel(model, -1, false);
    auto* player = new Player(KIND_PLAYER);
    player->m_guid = fishId;
    // The model is attached before Init, so Init already finds it in place.
    player->m_pModel = model;
    player->Init();
    WaitingRoomViewModel::instance()->AddViewFish(player, false);
}

// The common way out. It hides the screen first, which also leaves an entered mode, then leaves
// the room and opens the remembered dialog, or the hall if there is none. Callers that want
// another target set m_pLastDlg beforehand.
void DlgWaiting::ExitDlgWaiting()
{
    Show(false);
    g_bChooseGameMode = false;
    if (Aquarium* aquarium = Aquarium::s_instance.get())
        aquarium->FishSwimBack();
    CGameSession* session = CGameSession::s_instance.get();
    if (session)
        session->m_client.LeaveRoom();
    if (DlgBase* last = m_pLastDlg) {
        ResetTurnToMMDlgParam(false);
        last->Show(true);
        // The remembered dialog serves one exit; without clearing it the next exit would return
        // there instead of to the hall.
        m_pLastDlg = nullptr;
    } else {
        ResetTurnToMMDlgParam(true);
        if (LGM* lgm = LGM::s_instance.get())
            if (DlgBase* hall = lgm->GetDlg(LGM::DLG_HALL))
                hall->Show(true);
    }
    // A room id of 0 means the player is in no aquarium room, so one is searched for, though not
    // while the login screen is up.
    if (session && session->m_aquariumRoom.m_roomId == 0) {
        if (!g_bShowLogin)
            session->SearchAndJoinAquariumRoom();
        if (InterruptMgr* interrupts = InterruptMgr::s_instance.get(); interrupts && UIWaitMgr::s_instance)
            interrupts->SetOverTimeUIWait(37, true);
        else
            LOG_N("CGameSession::SendReqListCharacter, LGM is null.\n");
    }
}

// Closing leads to the aquarium dialog whenever the lobby menu exists, whatever dialog was
// remembered. After a match it also starts the search for an aquarium room, before ExitDlgWaiting
// hides the screen and clears the mark.
bool DlgWaiting::OnClickCommonClose()
{
    CGameSession* session = CGameSession::s_instance.get();
    if (PlayerLoggedIn(session) && m_bAfterMatch) {
        m_bAfterMatch = false;
        session->SearchAndJoinAquariumRoom();
        ResetTurnToMMDlgParam(true);
    }
    if (Game* game = Game::getInstance())
        game->LeaveTeam();
    if (LGM* lgm = LGM::s_instance.get())
        m_pLastDlg = lgm->GetDlg(LGM::DLG_AQUARIUM);
    ExitDlgWaiting();
    return true;
}

// Unlike closing, back keeps the remembered dialog and switches to the aquarium only after a
// match. While back is disabled the key is swallowed: true is returned and nothing happens.
bool DlgWaiting::OnClickCommonBack()
{
    if (!m_backEnabled)
        return true;
    CGameSession* session = CGameSession::s_instance.get();
    if (PlayerLoggedIn(session) && m_bAfterMatch) {
        if (LGM* lgm = LGM::s_instance.get())
            m_pLastDlg = lgm->GetDlg(LGM::DLG_AQUARIUM);
        m_bAfterMatch = false;
        session->SearchAndJoinAquariumRoom();
        ResetTurnToMMDlgParam(true);
    }
    if (Game* game = Game::getInstance())
        game->LeaveTeam();
    return BackToLastDlg();
}

bool DlgWaiting::BackToLastDlg()
{
    // Back belongs to the friend list while it is over the room.
    if (CGM* overlay = CGM::s_instance.get())
        if (DlgBase* friends = overlay->GetDlg(CGM::DLG_FRIEND_LIST); friends && friends->IsShow())
            return true;
    // Tested here too, because this method can be called without going through OnClickCommonBack.
    if (m_backEnabled)
        ExitDlgWaiting();
    return true;
}

// ---- team states: the enter-game count-down ----

void DlgWaiting::SetEnterGameCountDown(int ms, bool start)
{
    // Starting stores the time and shows whole seconds at once, so 5000 ms gives 5. Stopping
    // ignores ms and clears the hint.
    m_enterGameCountDownRunning = start;
    if (start) {
        m_enterGameCountDown = ms;
        SetHint(FillText(CStringManager::GetString(185), {ms / 1000}));
    } else {
        SetHint("");
    }
}

// Runs the enter-game count-down by dt and rewrites the hint each frame. Sound 62 plays only when
// the whole second changes: from 3010 ms a step of 20 leaves 2990, so 3 becomes 2 and it plays,
// while the next step to 2970 is silent.
void DlgWaiting::UpdateCountDown(int dt)
{
    if (!m_enterGameCountDownRunning)
        return;
    const int before = m_enterGameCountDown / 1000;
    m_enterGameCountDown -= dt;
    // Zero still counts as running, so the hint shows 0 through the last 999 ms. The end comes
    // below zero: 10 ms left and a step of 16 give -6.
    if (m_enterGameCountDown >= 0) {
        if (m_enterGameCountDown / 1000 != before)
            SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(62), nullptr, 0);
        SetHint(FillText(CStringManager::GetString(185), {m_enterGameCountDown / 1000}));
        return;
    }
    // The flag is cleared at the end, so the hint is removed and sound 63 plays once per
    // count-down.
    m_enterGameCountDownRunning = false;
    SetHint("");
    SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(63), nullptr, 0);
}
