/*
 * Runs the podium at the end of a match: the fish jump one after another, the remaining wait
 * counts down, and the next button leads on to a result dialog. Init caches the clips and hides
 * the dialog, Show resets the state and writes the names, and Update then drives the animation,
 * the countdown and the share question. Names, animation and drawing get their rows from
 * PlaceRows, which reads the live score board again on each call, so a place is tied to a row by
 * its index alone. The free functions for sharing build the photo's parameters from that same
 * board.
 */
#include "Game/menu/DlgGamePodium.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/Game.h"
#include "Game/game/GameConfig.h"
#include "Game/game/GameModes.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/menu/BaseMenu.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/DlgGameResult.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/IGM.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MatchTeamCounters.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ModelOperation.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/strings/PlayerText.h"
#include "Game/strings/StringManager.h"
#include "base/http/ParamList.h"
#include "vkrn_client/ClientSettings.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

// Show(true) sets this to 0 and UpdateAnim stops adding once it reaches kJumpDelay, so it cannot
// serve as a clock afterwards.
int32_t startJumpAnimTime = 0;

namespace {

constexpr int kPodiumCameraOff = 3;
constexpr int kPodiumWonSound = 71;
constexpr int kPodiumLostSound = 72;
constexpr int kSharePromptText = 871;
// The message box's answer that takes the photo.
constexpr int kShareAnswer = 10;
// On this sale channel Init hides the camera button and the open-room text, and
// CheckUserGameResult never opens the question.
constexpr const char* kNoShareChannel = "android_tencent";

Game* PodiumGame()
{
    return Game::IsHaveInstance() ? Game::getInstance() : nullptr;
}

int PodiumMode()
{
    Game* game = PodiumGame();
    return game ? game->GetGameModeID() : 0;
}

bool PodiumModeIn(int mode, std::initializer_list<int> modes)
{
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

bool PodiumNoShareChannel()
{
    return _app_sale_channel == kNoShareChannel;
}

// The player's own team: team 0 for an observer, and also without a hero.
int PodiumOwnTeam()
{
    Hero* hero = ObjectMgr::FindHero();
    return !hero || IsGameObserver() ? 0 : hero->GetTeamId();
}

int PodiumFocusTeam()
{
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    return objects ? objects->GetFocusHeroTeamId() : 0;
}

// The team on the podium: the given one unless the other is ahead (a tie keeps it).
int PodiumWinningTeam(const PlayGround& ground, int team)
{
    // Teams must be 0 or 1, since 1 - team names the other side. With counters 10 and 12, either
    // start gives team 1; with 12 and 12 the given team stays.
    return MatchTeamCounter(ground, team) < MatchTeamCounter(ground, 1 - team) ? 1 - team : team;
}

Model* PodiumFishModel(const ScoreBoardMember* row)
{
    PlayGround* ground = MatchPlayGround();
    return row && ground ? ground->GetFishModel(row->userId) : nullptr;
}

bool PodiumModelOver(const Model* model)
{
    // A null model never counts as ended, so in UpdateAnim a place without one starts its jump but
    // does not land.
    return model && (model->GetFlags() & Model::MF_MAIN_ENDED) != 0;
}

void PodiumStartAnim(Model* model, const char* name)
{
    if (model)
        model->StartAnim(name, false, 0, false);
}

DlgMsgBox* PodiumMsgBox()
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr;
}

bool PodiumAvatarPopupShown()
{
    CGM* cgm = CGM::s_instance.get();
    DlgBase* popup = cgm ? cgm->GetDlg(CGM::DLG_OBTAIN_AVATAR) : nullptr;
    return popup && popup->IsShow();
}

// Modes whose end has no winner to share.
bool PodiumNoWinnerMode(int mode)
{
    return (mode >= 38 && mode <= 41) ||
           PodiumModeIn(mode, {8, 9, 11, 12, 13, 14, 15, 16, 19, 20, 23, 25, 26, 27, 28, 29, 30, 32, 33});
}

// The current user's row and its index on the board; null when the user has none.
const ScoreBoardMember* PodiumOwnRow(const PlayGround& ground, int& index)
{
    Game* game = PodiumGame();
    CGameSession* session = CGameSession::s_instance.get();
    const GameRoomUser* self = game ? game->GetCurUser() : nullptr;
    // Without a current user or a session the loop does not run and null comes back. Rows are
    // matched through the room's member, so a row whose user the room does not hold is passed
    // over.
    for (size_t i = 0; self && session && i < ground.m_scoreBoard.size(); ++i) {
        const GameRoomUser* member = session->m_gameRoom.GetGameRoomUser(ground.m_scoreBoard[i].userId);
        if (member && member->m_userId == self->m_userId) {
            index = int(i);
            return &ground.m_scoreBoard[i];
        }
    }
    return nullptr;
}

bool PodiumPlayerWon()
{
    const int mode = PodiumMode();
    PlayGround* ground = MatchPlayGround();
    if (!ground || PodiumNoWinnerMode(mode))
        return false;
    if (PlayGround::IsTeamMode()) {
        const int team = PodiumOwnTeam();
        // A tie counts as won: at 12 against 12 the player is asked to share as well.
        return MatchTeamCounter(*ground, team) >= MatchTeamCounter(*ground, 1 - team);
    }
    int index = -1;
    // In a free-for-all only the first row wins, so this relies on the board being ordered best
    // first.
    return PodiumOwnRow(*ground, index) && index == 0;
}

// The mode record for the room's player count, else the last with the mode id.
const _st_game_mode_data* PodiumModeRecord(Game& game)
{
    const int mode = game.GetGameModeID();
    // Several records can carry the same mode id and differ in their player maximum. Without an
    // exact fit the loop below keeps the last one with the id, or null when there is none.
    if (const _st_game_mode_data* exact = game.GetGameModeInfoWithMax(unsigned(mode), game.GetGameModeUserNumMax()))
        return exact;
    const _st_game_mode_data* last = nullptr;
    for (const _st_game_mode_data& record : game.GetGameModeInfo())
        if (int(record.modeId) == mode)
            last = &record;
    return last;
}

void PodiumSetFrame(fplayer::character* clip, int frame)
{
    if (clip)
        RoradeVO::GotoFrame(clip, frame, false, -1);
}

} // namespace

// Without a game the list comes back empty. A missing own row leaves score 0 and rank 1, and a
// missing mode record leaves an empty name and type 1.
ParamList MatchShareParams(const int* score)
{
    ParamList params;
    Game* game = PodiumGame();
    if (!game)
        return params;
    const _st_game_mode_data* record = PodiumModeRecord(*game);
    int ownScore = 0, rank = 1;
    if (PlayGround* ground = MatchPlayGround()) {
        int index = -1;
        if (const ScoreBoardMember* row = PodiumOwnRow(*ground, index)) {
            ownScore = row->score;
            rank = index + 1;
        }
    }
    const int mode = game->GetGameModeID();
    params.set("type", "podium", true);
    params.set("modeName", record ? CStringManager::GetString(record->nameKey.c_str()) : "", true);
    params.set("score", score ? *score : ownScore, true);
    params.set("rank", rank, true);
    params.set("modeType", record ? record->value24 : 1, true);
    // This flag follows its own list of modes, not PlayGround::IsTeamMode, so a change to one does
    // not reach the other.
    params.set("team", PodiumModeIn(mode, {3, 6, 7, 10, 22}) ? 1 : 0, true);
    params.set("observer", IsGameObserver() ? 1 : 0, true);
    return params;
}

void PhotoAndShareMatch(const int* score)
{
    Game* game = PodiumGame();
    if (!game)
        return;
    game->PhotoAndShare(MatchShareParams(score), nullptr);
    SaveCameraTipConfig(1);
}

void AutoPhotoAndShare()
{
    PhotoAndShareMatch(nullptr);
}

DlgGamePodium::DlgGamePodium(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent)
{
}

DlgGamePodium::~DlgGamePodium()
{
    // The models are looked up in the play ground and not held here, so the ground is told to drop
    // them; it may already be gone by now.
    if (PlayGround* ground = MatchPlayGround())
        ground->RemoveAllFishMode();
}

void DlgGamePodium::ReadPlaces(fplayer::character* podium, int count, std::vector<_st_order_data>& places)
{
    places.clear();
    for (int i = 1; podium && i <= count; ++i) {
        _st_order_data place;
        place.item = FindUnder(NumberedName("Item%02d", i).c_str(), podium);
        place.txtname = place.item ? FindUnder("txtname", place.item) : nullptr;
        place.displaycallback = place.item ? FindUnder("displaycallback", place.item) : nullptr;
        // A place is added even when its clip is missing, so that position i stays the place of
        // row i and the callback ids do not shift.
        places.push_back(place);
    }
    if (podium)
        podium->m_visible = false;
}

// The places have to be read before _InitText, which blanks their names, and Show(false) comes
// last so that the dialog starts hidden.
bool DlgGamePodium::Init()
{
    DlgBase::Init();
    m_btnCamera = FindUnder("btncamera");
    PodiumSetFrame(m_btnCamera, 0);
    m_btnNext = FindUnder("btnnextgame01");
    m_btnNextBg = m_btnNext ? FindUnder("bg", m_btnNext) : nullptr;
    PodiumSetFrame(m_btnNextBg, 0);
    m_bgFree = FindUnder("bgfree");
    m_bgTeam = FindUnder("bgteam");
    ReadPlaces(m_bgFree, kFreePlaces, m_freePlaces);
    ReadPlaces(m_bgTeam, kTeamPlaces, m_teamPlaces);
    fplayer::character* bgtime = FindUnder("bgtime");
    if (bgtime)
        bgtime->m_visible = true;
    m_txtTime = bgtime ? FindUnder("txttime", bgtime) : nullptr;
    if (fplayer::character* camera = FindUnder("bgcamera"))
        RegisterChNewPos(camera, ADJUST_TOP_RIGHT);
    fplayer::character* open = FindUnder("bgopen01");
    if (open)
        RegisterChNewPos(open, ADJUST_TOP_RIGHT);
    m_txtOpenRoom = open ? FindUnder("txtopenroom", open) : nullptr;
    if (m_btnNext)
        RegisterChNewPos(m_btnNext, ADJUST_BOTTOM_RIGHT);
    if (PodiumNoShareChannel())
        for (fplayer::character* clip : {m_btnCamera, m_txtOpenRoom})
            if (clip)
                clip->m_visible = false;
    _InitText();
    Show(false);
    return true;
}

void DlgGamePodium::_InitText()
{
    m_title = CStringManager::GetString(1395);
    DlgBase::_InitText();
    const eng::video::SColor plain(0);
    if (m_txtOpenRoom)
        m_pMenu->SetSWFText(m_txtOpenRoom, CStringManager::GetString(752), plain);
    // Blanks the names on both podiums, so whoever calls this while one is open has to call
    // ShowPodiumUserName afterwards, as Show does.
    for (const std::vector<_st_order_data>* places : {&m_freePlaces, &m_teamPlaces})
        for (const _st_order_data& place : *places)
            if (place.txtname)
                m_pMenu->SetSWFText(place.txtname, "", plain);
    if (fplayer::character* next = m_btnNext ? FindUnder("txtnextgame", m_btnNext) : nullptr)
        m_pMenu->SetSWFText(next, CStringManager::GetString(148), plain);
    if (fplayer::character* camera = FindUnder("bgcamera.text"))
        m_pMenu->SetSWFText(camera, CStringManager::GetString(54), plain);
}

void DlgGamePodium::Show(bool show)
{
    // The share question carries a callback bound to this dialog, so a message box still open is
    // cancelled before the podium goes away.
    if (!show) {
        DlgMsgBox* box = PodiumMsgBox();
        if (box && box->IsShow())
            box->CancelMsg(this);
        DlgBase::Show(false);
        return;
    }
    // Only the step from hidden to shown restarts the places and the question. Calling Show(true)
    // on an open podium keeps them but still resets the jump delay below.
    if (!IsShow())
        StartAnotherMatch();
    const bool observer = IsGameObserver();
    PodiumSetFrame(m_btnCamera, observer ? kPodiumCameraOff : 0);
    startJumpAnimTime = 0;
    const bool team = PlayGround::IsTeamMode();
    if (m_bgTeam)
        m_bgTeam->m_visible = team;
    if (m_bgFree)
        m_bgFree->m_visible = !team;
    // The won sound is the default: free-for-alls, observers and ties get it, and only a player
    // whose team is behind hears the other.
    int sound = kPodiumWonSound;
    PlayGround* ground = MatchPlayGround();
    if (team && !observer && ground) {
        const int own = PodiumOwnTeam();
        if (MatchTeamCounter(*ground, own) < MatchTeamCounter(*ground, 1 - own))
            sound = kPodiumLostSound;
    }
    SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(sound), nullptr, 0);
    _InitText();
    // The game-over time is taken once. If the flag is already set, the earlier start stands and
    // opening the podium does not move it.
    if (!g_bStartGameOverTimerCount) {
        g_bStartGameOverTimerCount = true;
        g_iGameOverSysTime = MatchClockNow();
    }
    ShowPodiumUserName();
    DlgBase::Show(true);
}

// The in-match menus can outlive a match: the places jump from the start again and the winner
// of this match is asked too.
void DlgGamePodium::StartAnotherMatch()
{
    // Both lists are reset, since the next match may use the other podium. Clearing again brings
    // back the first round, in which each place waits for the one before it.
    for (std::vector<_st_order_data>* places : {&m_freePlaces, &m_teamPlaces})
        for (_st_order_data& place : *places) {
            place.jumpStarted = place.landed = place.again = false;
            place.idleCount = 0;
        }
    m_sharePromptTimer = 0;
    m_sharePromptDone = false;
}

std::vector<DlgGamePodium::_st_order_data>& DlgGamePodium::ShownPlaces()
{
    return PlayGround::IsTeamMode() ? m_teamPlaces : m_freePlaces;
}

// The result points into the live score board, so use it at once and do not keep it across a
// change of the board. Row i belongs on place i; the list is cut at the number of places and may
// be shorter.
std::vector<const ScoreBoardMember*> DlgGamePodium::PlaceRows(bool byFocusTeam) const
{
    std::vector<const ScoreBoardMember*> rows;
    PlayGround* ground = MatchPlayGround();
    if (!ground)
        return rows;
    if (!PlayGround::IsTeamMode()) {
        for (size_t i = 0; i < ground->m_scoreBoard.size() && i < m_freePlaces.size(); ++i)
            rows.push_back(&ground->m_scoreBoard[i]);
        return rows;
    }
    // The starting team matters only in a tie, because otherwise the side that is ahead comes out
    // from either start.
    const int team = PodiumWinningTeam(*ground, byFocusTeam ? PodiumFocusTeam() : PodiumOwnTeam());
    for (const ScoreBoardMember& row : ground->m_scoreBoard)
        if (row.value1 == team && rows.size() < m_teamPlaces.size())
            rows.push_back(&row);
    return rows;
}

void DlgGamePodium::ShowPodiumUserName()
{
    const std::vector<const ScoreBoardMember*> rows = PlaceRows(false);
    std::vector<_st_order_data>& places = ShownPlaces();
    for (size_t i = 0; i < rows.size() && i < places.size(); ++i)
        if (places[i].txtname)
            m_pMenu->SetSWFText(places[i].txtname, StripMarkupBytes(rows[i]->name).c_str(), eng::video::SColor(0));
}

void DlgGamePodium::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // Callback 0 is the background mask; the places count from 1.
    RegisterBgMask(callback, 0);
    if (!callback)
        return;
    int id = 1;
    for (const std::vector<_st_order_data>* places : {&m_freePlaces, &m_teamPlaces})
        for (const _st_order_data& place : *places) {
            if (place.displaycallback) {
                AddDisplayCallback(callback, place.displaycallback, id);
            }
            // Counted for places without a clip too, because displayCallback works the place out
            // from the id. With 3 free and 4 team places the ids are 1 to 3 and 4 to 7.
            ++id;
        }
}

void DlgGamePodium::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    const int free = int(m_freePlaces.size());
    const bool team = PlayGround::IsTeamMode();
    const std::vector<const ScoreBoardMember*> rows = PlaceRows(true);
    // In a team match with 3 free places, id 5 gives 5 - 3 - 1 = 1, the team's second row; in a
    // free-for-all, id 1 gives row 0.
    const int index = team ? id - free - 1 : id - 1;
    // Ids of the podium not in use are dropped, and an index past the rows is an empty place.
    if ((team && id <= free) || (!team && id > free) || index < 0 || index >= int(rows.size()))
        return;
    Model* model = PodiumFishModel(rows[size_t(index)]);
    if (!model)
        return;
    ModelOperation::RenderAtUnitScale(model, eng::core::rect<int>(x, y, x + w, y + h), {-6, 6, 6}, {0, 0, 0});
}

// Each place goes through jump, idle, idle and then jumps again. In the first round place i starts
// only once place i - 1 has landed; after that, again lets it run on its own.
void DlgGamePodium::UpdateAnim(int ms)
{
    // The frame that reaches the delay still returns: from 990, a 16 ms frame gives 1006 and the
    // first jump starts on the next frame.
    if (startJumpAnimTime < kJumpDelay) {
        startJumpAnimTime += ms;
        return;
    }
    const std::vector<const ScoreBoardMember*> rows = PlaceRows(false);
    std::vector<_st_order_data>& places = ShownPlaces();
    for (size_t i = 0; i < places.size(); ++i) {
        _st_order_data& place = places[i];
        Model* model = i < rows.size() ? PodiumFishModel(rows[i]) : nullptr;
        const bool over = PodiumModelOver(model);
        // Landing started the first idle. When it ends, idleCount becomes 1 and a second idle
        // starts; when that ends it becomes 2, and the flags are cleared so that the code below
        // starts the new jump in this same frame.
        if (place.landed && over) {
            if (++place.idleCount < 2) {
                PodiumStartAnim(model, "idle");
            } else {
                place.again = true;
                place.idleCount = 0;
                place.landed = place.jumpStarted = false;
            }
        }
        // The neighbour's landed flag may have been set earlier in this same pass, so a place can
        // begin its jump in the very frame the one before it lands.
        if (place.landed || !(place.again || i == 0 || places[i - 1].landed))
            continue;
        if (!place.jumpStarted) {
            place.jumpStarted = true;
            PodiumStartAnim(model, "jump");
        } else if (over) {
            PodiumStartAnim(model, "idle");
            place.landed = true;
        }
    }
}

void DlgGamePodium::Update(int ms)
{
    DlgBase::Update(ms);
    UpdateAnim(ms);
    PlayGround* ground = MatchPlayGround();
    if (m_txtTime) {
        // Ms of the wait that remain. Division cuts toward zero, so 59400 shows 59 and -999 still
        // shows 0; below that nothing is written, which keeps the 0 instead of showing -1.
        const int left = _default_result_wait_time - (ground ? ground->m_sinceGameOver : 0);
        if (left >= -999) {
            char text[16];
            std::snprintf(text, sizeof text, "%d", left / 1000);
            m_pMenu->SetSWFText(m_txtTime, text, eng::video::SColor(0));
        }
    }
    CGameSession* session = CGameSession::s_instance.get();
    // The question's timer stands still while the avatar popup is open or the session is not
    // logged in.
    if (!PodiumAvatarPopupShown() && session && session->m_loginOk)
        CheckUserGameResult(ms);
}

void DlgGamePodium::CheckUserGameResult(int ms)
{
    if (IsGameObserver() || m_sharePromptDone)
        return;
    m_sharePromptTimer += ms;
    if (m_sharePromptTimer < kSharePromptAt)
        return;
    const bool won = PodiumPlayerWon();
    // Set before the checks that follow, so a match not won or a missing message box also uses up
    // the one question for this match.
    m_sharePromptDone = true;
    // That channel never prompts: the check runs again every frame.
    if (PodiumNoShareChannel()) {
        m_sharePromptDone = false;
        return;
    }
    DlgMsgBox* box = PodiumMsgBox();
    if (!won || !box)
        return;
    box->ShowMsg(CStringManager::GetString(kSharePromptText),
                 new CallbackFuncMember<DlgGamePodium>(&DlgGamePodium::CallbackPhotoAndShare, this), 30, 2, 1, false,
                 false, true, false, false, "", "", false, false);
}

void DlgGamePodium::CallbackPhotoAndShare(void* answer)
{
    if (!answer || *static_cast<const int*>(answer) != kShareAnswer)
        return;
    DlgMsgBox* box = PodiumMsgBox();
    // Cancelled before the photo, which takes in the whole screen.
    if (box && box->IsShow())
        box->CancelMsg(this);
    AutoPhotoAndShare();
}

bool DlgGamePodium::IsCameraButton(const fplayer::character* ch) const
{
    // Refusing observers here covers press, release and click alike, and keeps the pressed look
    // from replacing their disabled frame.
    return ch && ch == m_btnCamera && !IsGameObserver();
}

bool DlgGamePodium::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (ch && ch == m_btnNext) {
        PodiumSetFrame(m_btnNextBg, 1);
        return true;
    }
    if (IsCameraButton(ch)) {
        PodiumSetFrame(m_btnCamera, 1);
        return true;
    }
    return false;
}

bool DlgGamePodium::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (ch && ch == m_btnNext) {
        PodiumSetFrame(m_btnNextBg, 0);
        return true;
    }
    if (IsCameraButton(ch)) {
        PodiumSetFrame(m_btnCamera, 0);
        return true;
    }
    return false;
}

bool DlgGamePodium::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    // The click counts as handled even when there is no next dialog. The podium hides only once
    // there is one to show, so the player is not left without either.
    if (ch && ch == m_btnNext) {
        IGM* igm = IGM::s_instance.get();
        DlgBase* next = igm ? igm->GetDlg(IsGameObserver() ? IGM::DLG_OBSERVER_RESULT : IGM::DLG_GAME_RESULT) : nullptr;
        if (next) {
            Show(false);
            next->Show(true);
        }
        return true;
    }
    if (IsCameraButton(ch)) {
        AutoPhotoAndShare();
        return true;
    }
    return false;
}

void DlgGamePodium::PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor)
{
    if (ch && (ch == m_btnNext || ch == m_btnCamera))
        DlgBase::PlayClickSfx(ch, controller, cursor);
}
