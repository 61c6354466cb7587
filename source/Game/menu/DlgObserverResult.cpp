/*
 * Fills and runs the result panel an observer gets when a match is over. Init looks up the main
 * clips and hides the variable parts; Show(true) then reads the score board, fills either both
 * partners' heads or the one watched player, and picks the buttons from the game mode. m_focusTeam
 * and m_observedUser hold who is watched for one showing, and hiding clears them. Icons are drawn
 * through display callbacks, which ask IconUser whom to draw. Update refreshes the countdown
 * alone, so scores stay as they were when the panel opened.
 */
#include "Game/menu/DlgObserverResult.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/DlgGamePodium.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MatchTeamCounters.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "vkrn_client/ClientSettings.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace {

// Indexed by the BTN_ values, as are the texts below, so enum, names and texts must keep one
// order: BTN_ROOM is 2, which gives btnnextgame03 and text 155.
constexpr const char* kObserverButtonNames[] = {"btnnextgame01", "btnnextgame02", "btnnextgame03", "btnnextgame04"};
constexpr int kObserverButtonTexts[] = {134, 166, 155, 148};
// This frame of the room button's background also records that the button is off: ButtonReacts
// reads it back.
constexpr int kObserverDisabledFrame = 3;
constexpr int kTeachingMode = 9;

Game* ObserverGame()
{
    return Game::IsHaveInstance() ? Game::getInstance() : nullptr;
}

// Gives 0 without a game. That number is in neither mode list below, so the panel then takes the
// single-player layout and the ranking button.
int ObserverMode()
{
    Game* game = ObserverGame();
    return game ? game->GetGameModeID() : 0;
}

bool ObserverModeIn(int mode, std::initializer_list<int> modes)
{
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

// Every mode listed here also passes ObserverLeaveButtonMode, so a pair result ends on the leave
// buttons and not on the ranking one.
bool ObserverPairMode(int mode)
{
    return ObserverModeIn(mode, {11, 12, 13, 20, 25, 28, 33});
}

// The modes that end on the leave buttons instead of the ranking's.
bool ObserverLeaveButtonMode(int mode)
{
    return (mode >= 38 && mode <= 41) ||
           ObserverModeIn(mode, {8, 9, 11, 12, 13, 14, 15, 16, 19, 20, 23, 25, 26, 27, 28, 29, 30, 32, 33});
}

void ObserverShown(fplayer::character* clip, bool shown)
{
    if (clip)
        clip->m_visible = shown;
}

void ObserverFrame(fplayer::character* clip, int frame)
{
    if (clip)
        RoradeVO::GotoFrame(clip, frame, false, -1);
}

GameRoomUser* ObserverRoomUser(const _UserId& user)
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? session->m_gameRoom.GetGameRoomUser(user) : nullptr;
}

// Turns a missing session or name into an empty string, because a std::string must not be built
// from a null pointer.
std::string ObserverUserName(const _UserId& user)
{
    CGameSession* session = CGameSession::s_instance.get();
    const char* name = session ? session->GetUserNameByUid(user) : nullptr;
    return name ? name : "";
}

} // namespace

DlgObserverResult::DlgObserverResult(BaseMenu* menu, const char* clipName, DlgBase* parent)
    : DlgBase(menu, clipName, parent)
{
}

bool DlgObserverResult::Init()
{
    DlgBase::Init();
    for (int k = 0; k < kHeads; ++k) {
        // Clip names count from 01, so slot 0 is bghead01 and slot 1 is bghead02. The score fields
        // carry their own numbers, while icon, name and VIP mark have the same names in both heads
        // and must be searched inside their own head.
        HeadSlot& slot = m_heads[k];
        slot.head = FindUnder(NumberedName("bghead%02d", k + 1).c_str());
        ObserverShown(slot.head, false);
        slot.score = FindUnder(NumberedName("txtscore%02d", k + 1).c_str());
        SetText(slot.score, "");
        slot.icon = slot.head ? FindUnder("displaycallback", slot.head) : nullptr;
        slot.name = slot.head ? FindUnder("txtname", slot.head) : nullptr;
        slot.vip = slot.head ? FindUnder("bgvip", slot.head) : nullptr;
    }
    m_btnCamera = FindUnder("btncamera");
    ObserverFrame(m_btnCamera, 0);
    m_pvpScore = FindUnder("pvpscore");
    m_pveScore = FindUnder("pvescore");
    m_txtNewScore = FindUnder("txtnewscore");
    m_star = FindUnder("animetstar02");
    for (fplayer::character* clip : {m_pvpScore, m_pveScore, m_txtNewScore, m_star})
        ObserverShown(clip, false);
    ObserverFrame(m_star, 0);
    // Clicks are matched against the outer clip; the pressed and disabled looks are frames of its
    // bg child.
    for (int b = 0; b < BTN_NUM; ++b) {
        m_buttons[b] = FindUnder(kObserverButtonNames[b]);
        m_buttonFrames[b] = m_buttons[b] ? FindUnder("bg", m_buttons[b]) : nullptr;
        m_buttonTexts[b] = m_buttons[b] ? FindUnder("txtnextgame", m_buttons[b]) : nullptr;
        ObserverFrame(m_buttonFrames[b], 0);
        ObserverShown(m_buttons[b], false);
    }
    m_bgTime = FindUnder("bgtime");
    m_txtTime = m_bgTime ? FindUnder("txttime", m_bgTime) : nullptr;
    SetText(m_txtTime, "");
    ObserverShown(m_bgTime, false);
    m_gameResult = FindUnder("bggameresult");
    ObserverShown(m_gameResult, false);
    for (const char* field : {"txtgameround", "txtreefgem", "txtgameroundinfo", "txtreefgeminfo"})
        SetText(m_gameResult ? FindUnder(field, m_gameResult) : nullptr, "");
    for (const char* line : {"txtNicework", "txtNicework01"})
        ObserverShown(FindUnder(line), false);
    fplayer::character* camera = FindUnder("bgcamera");
    if (camera)
        RegisterChNewPos(camera, ADJUST_TOP_RIGHT);
    if (_app_sale_channel == "android_tencent") {
        ObserverShown(m_btnCamera, false);
        ObserverShown(camera, false);
    }
    _InitText();
    Show(false);
    return true;
}

// Sets the fixed labels and blanks the fields whose text depends on the match. It must follow the
// lookups in Init, because the button texts and score blocks are cached clips. The room button
// gets its default label here, and Show may replace it.
void DlgObserverResult::_InitText()
{
    DlgBase::_InitText();
    for (int b = 0; b < BTN_NUM; ++b)
        SetText(m_buttonTexts[b], CStringManager::GetString(kObserverButtonTexts[b]));
    if (m_pveScore) {
        SetText(FindUnder("txtadd", m_pveScore), "+");
        SetText(FindUnder("txtequal", m_pveScore), "=");
    }
    if (m_pvpScore)
        for (const char* field : {"txtsettlementscoreinfo", "txtsettlementscoreinfo01"})
            SetText(FindUnder(field, m_pvpScore), "");
    const struct {
        const char* field;
        int text;
    } texts[] = {{"txtrank", 272}, {"txtrank01", 272}, {"txtscore", 181}, {"txtnewscore", 163}};
    for (const auto& t : texts)
        SetText(FindUnder(t.field), CStringManager::GetString(t.text));
    for (const char* line : {"txtNicework", "txtNicework01"})
        SetText(FindUnder(line), "");
}

void DlgObserverResult::Show(bool show)
{
    // Only the step from hidden to shown fills the panel; Show(true) on an open panel leaves the
    // numbers alone.
    if (show && !IsShow()) {
        SetText(m_buttonTexts[BTN_ROOM], CStringManager::GetString(IsGameObserver() ? 1082 : 155));
        ObserverShown(m_bgTime, true);
        // -1 means no team is chosen yet. A team already set is kept, otherwise the hero in focus
        // decides. This has to be settled before the fill, which uses the team to read the
        // counters.
        if (m_focusTeam == -1)
            if (ObjectMgr* objects = ObjectMgr::s_instance.get())
                m_focusTeam = objects->GetFocusHeroTeamId();
        if (ObserverPairMode(ObserverMode()))
            FillPairHeads();
        else
            FillWatchedPlayer();
        ShowButtonsForMode();
    } else if (!show) {
        // The in-match menus outlive the match: the next one's result watches its own team and player.
        m_focusTeam = -1;
        m_observedUser = _UserId();
    }
    DlgBase::Show(show);
}

// A VIP level of -1 means none, and a user who is not in the room counts as none too. Init hid the
// head, so filling a slot is also what makes it visible.
void DlgObserverResult::FillHead(int slot, const _UserId& user)
{
    HeadSlot& head = m_heads[slot];
    SetText(head.name, ObserverUserName(user).c_str());
    const GameRoomUser* member = ObserverRoomUser(user);
    head.isVip = member && member->m_vipLevel != -1;
    ObserverShown(head.vip, head.isVip);
    ObserverShown(head.head, true);
}

void DlgObserverResult::SetPvpScores(int32_t score)
{
    if (!m_pvpScore)
        return;
    for (const char* field : {"txtsettlementscoreinfo", "txtsettlementscoreinfo01"})
        SetText(FindUnder(field, m_pvpScore), GetNumTxtWest(score).c_str());
}

// Fills the heads in score board order, skipping rows whose user is not in the room. Two or more
// rows show the team's counter in m_pveScore; a lone row shows m_pvpScore instead.
void DlgObserverResult::FillPairHeads()
{
    PlayGround* ground = MatchPlayGround();
    if (!ground || ground->m_scoreBoard.empty())
        return;
    const std::vector<ScoreBoardMember>& rows = ground->m_scoreBoard;
    // A lone row goes into the second head, the one FillWatchedPlayer uses too.
    int slot = rows.size() == 1 ? 1 : 0;
    for (size_t i = 0; i < rows.size() && slot < kHeads; ++i) {
        if (!ObserverRoomUser(rows[i].userId))
            continue;
        SetText(m_heads[slot].score, GetNumTxtWest(rows[i].score).c_str());
        FillHead(slot, rows[i].userId);
        // Each row overwrites the one before, which matters only for a lone row: with two or more,
        // m_pvpScore is hidden below.
        SetPvpScores(rows[i].score);
        ++slot;
    }
    const bool pair = rows.size() >= 2;
    if (pair && m_pveScore)
        SetText(FindUnder("txtscore03", m_pveScore),
                GetNumTxtWest(MatchTeamCounter(*ground, m_focusTeam)).c_str());
    ObserverShown(m_pveScore, pair);
    ObserverShown(m_pvpScore, !pair);
}

void DlgObserverResult::ShowOutcomeLines(int text, int value)
{
    const std::string line = FillText(CStringManager::GetString(text), {value});
    for (const char* name : {"txtNicework", "txtNicework01"}) {
        fplayer::character* clip = FindUnder(name);
        SetText(clip, line.c_str());
        ObserverShown(clip, true);
    }
}

void DlgObserverResult::FillWatchedPlayer()
{
    PlayGround* ground = MatchPlayGround();
    if (!ground)
        return;
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    const uint64_t focus = objects ? objects->GetFocusHeroGuid() : 0;
    int32_t rank = 0;
    for (const ScoreBoardMember& row : ground->m_scoreBoard) {
        // The focus is known by guid and the rows by user id, so the room user links the two.
        const GameRoomUser* member = ObserverRoomUser(row.userId);
        if (!member || member->m_guid != focus)
            continue;
        SetPvpScores(row.score);
        FillHead(1, row.userId);
        // value1 is used as an index here, so it is checked against kSeats before m_seatRanks is
        // read.
        rank = row.value1 >= 0 && row.value1 < PlayGround::kSeats ? ground->m_seatRanks[size_t(row.value1)] : 0;
        if (m_observedUser.empty())
            m_observedUser = row.userId;
        break;
    }
    if (PlayGround::IsTeamMode()) {
        ObserverShown(m_pvpScore, false);
        ObserverShown(m_gameResult, true);
        // Teams are taken as 0 and 1, so 1 - m_focusTeam is the other side. An even score is not
        // behind and takes text 171.
        const bool behind =
            MatchTeamCounter(*ground, m_focusTeam) < MatchTeamCounter(*ground, 1 - m_focusTeam);
        ShowOutcomeLines(behind ? 173 : 171, 0);
    } else if (rank >= 0) {
        // Ranks count from 0 and are printed from 1: rank 2 is shown as 3.
        ShowOutcomeLines(175, rank + 1);
    }
    if (!ground->m_scoreBoard.empty()) {
        ObserverShown(m_pveScore, false);
        ObserverShown(m_pvpScore, true);
    }
}

// The three leave buttons and the ranking button exclude each other. While the game is for
// matching, the room button goes on its disabled frame; otherwise frame 0 makes it active again.
void DlgObserverResult::ShowButtonsForMode()
{
    const bool leave = ObserverLeaveButtonMode(ObserverMode());
    for (int b = BTN_MAIN_MENU; b <= BTN_ROOM; ++b)
        ObserverShown(m_buttons[b], leave);
    ObserverShown(m_buttons[BTN_RANKING], !leave);
    Game* game = ObserverGame();
    ObserverFrame(m_buttonFrames[BTN_ROOM], game && game->IsForMatching() ? kObserverDisabledFrame : 0);
}

void DlgObserverResult::Update(int ms)
{
    DlgBase::Update(ms);
    PlayGround* ground = MatchPlayGround();
    const int left = _default_result_wait_time - (ground ? ground->m_sinceGameOver : 0);
    // Integer division drops the fraction toward zero, so 4999 ms left shows 4 and -500 shows 0.
    // From -1000 on the text is left alone, which keeps negative numbers off the panel.
    if (m_txtTime && left > -1000) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", left / 1000);
        SetText(m_txtTime, text);
    }
}

// Callbacks count from 1: with two rows, callback 2 gives rows[1]. A lone row is drawn in the
// second head, so it also arrives as callback 2, and the size test sends it to rows[0] instead of
// past the end. Outside pair modes both callbacks mean the watched player.
_UserId DlgObserverResult::IconUser(int callback) const
{
    if (!ObserverPairMode(ObserverMode()))
        return m_observedUser;
    PlayGround* ground = MatchPlayGround();
    if (!ground || ground->m_scoreBoard.empty())
        return _UserId();
    const std::vector<ScoreBoardMember>& rows = ground->m_scoreBoard;
    if (rows.size() >= 2 && rows.size() >= size_t(callback))
        return rows[size_t(callback - 1)].userId;
    return rows[0].userId;
}

void DlgObserverResult::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    RegisterBgMask(callback, 0);
    if (!callback)
        return;
    for (int k = 0; k < kHeads; ++k) {
        if (!m_heads[k].icon)
            continue;
        // The id is the slot plus one, which leaves 0 to the background mask; displayCallback
        // draws for 1 and 2 alone.
        auto* params = new DisplayCallbackParams(k + 1, m_pMenu);
        m_displayCallbacks.push_back(params);
        RoradeVO::RegisterDisplayCallback(m_heads[k].icon, callback, params);
    }
}

void DlgObserverResult::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    if (id == 1 || id == 2)
        ShowUserIcon(IconUser(id), x, y, w, h, nullptr, false, nullptr);
}

// The null test matters: a button that was not found is null as well, and a null ch would match
// it.
int DlgObserverResult::ButtonOf(const fplayer::character* ch) const
{
    for (int b = 0; ch && b < BTN_NUM; ++b)
        if (ch == m_buttons[b])
            return b;
    return -1;
}

// Press and release ask here before touching a frame. The frame is what marks the room button as
// off, so a press setting it to 1 would switch the button on. In mode 9 the hall and room buttons
// are shown but do not react to a press.
bool DlgObserverResult::ButtonReacts(int button) const
{
    if ((button == BTN_HALL || button == BTN_ROOM) && ObserverMode() == kTeachingMode)
        return false;
    return !(button == BTN_ROOM && m_buttonFrames[BTN_ROOM] &&
             m_buttonFrames[BTN_ROOM]->get_current_frame() == kObserverDisabledFrame);
}

bool DlgObserverResult::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (ch && ch == m_btnCamera) {
        ObserverFrame(m_btnCamera, 1);
        return true;
    }
    const int b = ButtonOf(ch);
    if (b < 0 || !ButtonReacts(b))
        return false;
    ObserverFrame(m_buttonFrames[b], 1);
    return true;
}

bool DlgObserverResult::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (ch && ch == m_btnCamera) {
        ObserverFrame(m_btnCamera, 0);
        return true;
    }
    const int b = ButtonOf(ch);
    if (b < 0 || !ButtonReacts(b))
        return false;
    ObserverFrame(m_buttonFrames[b], 0);
    return true;
}

void DlgObserverResult::PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor)
{
    const int b = ButtonOf(ch);
    if ((ch && ch == m_btnCamera) || (b >= 0 && b != BTN_RANKING))
        DlgBase::PlayClickSfx(ch, controller, cursor);
}

bool DlgObserverResult::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    Game* game = ObserverGame();
    if (ch && ch == m_btnCamera) {
        // The score shared is the first team counter of the local user's side.
        PlayGround* ground = MatchPlayGround();
        const GameRoomUser* self = game ? game->GetCurUser() : nullptr;
        int team = 0;
        // The conditional yields a temporary copy of the board, which lives until the loop ends.
        // If the local user has no row, team stays 0.
        for (const ScoreBoardMember& row : ground ? ground->m_scoreBoard : std::vector<ScoreBoardMember>())
            if (self && row.userId == self->m_userId) {
                team = row.value1;
                break;
            }
        const int score = ground ? MatchTeamCounter(*ground, team) : 0;
        PhotoAndShareMatch(&score);
        return true;
    }
    const int b = ButtonOf(ch);
    if (b < 0)
        return false;
    if (b != BTN_RANKING) {
        g_bJoinRoomFromHall = false;
        if (game)
            game->ResetSpecialTurnParam();
    }
    switch (b) {
    case BTN_MAIN_MENU:
        Show(false);
        if (game)
            game->ShowBackToMMDlg(this, false);
        break;
    case BTN_HALL:
        g_bToGameHallDirectly = true;
        if (ObserverMode() != kTeachingMode) {
            Show(false);
            if (game)
                game->ShowBackToMMDlg(this, false);
        }
        break;
    case BTN_ROOM:
        // onClicked does not filter disabled buttons beforehand, so the room button is tested
        // again here.
        if (ButtonReacts(b) && game)
            game->SetReturnToRoom(false);
        break;
    case BTN_RANKING:
        // Hiding forgets the watched team and player, so the next Show(true) works them out anew
        // from the current focus.
        Show(false);
        if (IGM* igm = IGM::s_instance.get())
            if (DlgBase* ranking = igm->GetDlg(IGM::DLG_GAME_RANK)) {
                ranking->SetLastDlg(this);
                ranking->Show(true);
            }
        break;
    }
    return true;
}
