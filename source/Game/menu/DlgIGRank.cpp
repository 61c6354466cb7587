/*
 * Fills and animates the score table in one of two movie layouts, chosen by m_bSolo through
 * Layout(). Init looks up the clips of both layouts once; Show then picks the layout for the
 * current mode, fills it and starts the row animations. While the table is visible, Update refills
 * it from the play ground's score board. PlacedRecords decides which record each row shows, and
 * both the text filling and the portrait callback ask it, so they follow the same rule. The
 * callback also stores each portrait's rectangle, which onClicked needs to place the player's
 * card.
 */
#include "Game/menu/DlgIGRank.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/menu/TrophyDisplay.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/PlayerText.h"
#include "Game/strings/StringManager.h"
#include "fplayer/src/fplayer/edit_text_character.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/User.h"

#include <algorithm>
#include <cstdio>
#include <string>

bool g_showDlgIGRank = true;

namespace ig_rank {

const char* const kIgTeamRoot = "teammodelrank.newteamrank";
const char* const kIgFreeRoot = "freegoldmodelrank";
constexpr int kIgTextRank = 67, kIgTextPlayer = 152, kIgTextEat = 153, kIgTextScore = 161;
constexpr int kIgTextOwnTeam = 157, kIgTextOtherTeam = 158, kIgTextTeam0 = 927, kIgTextTeam1 = 928;

void IgRankSetBlack(fplayer::character* field)
{
    // The is(32) test guards the downcast: a null clip or one of another kind is left as it is.
    if (field && field->is(32))
        static_cast<fplayer::edit_text_character*>(field)->m_color = fplayer::rgba(0, 0, 0, 255);
}

CGameSession* IgRankSession()
{
    return CGameSession::s_instance.get();
}

// Null means there is no session or the room does not know the player; PlacedRecords and FillRow
// both skip such records.
GameRoomUser* IgRankRoomUser(const _UserId& user)
{
    CGameSession* session = IgRankSession();
    return session ? session->m_gameRoom.GetGameRoomUser(user) : nullptr;
}

// A player's name as the platform client knows it, else as the score board has it; never with
// markup of its own.
std::string IgRankPlayerName(const _UserId& user, const std::string& boardName)
{
    CGameSession* session = IgRankSession();
    const char* known = session ? session->GetUserNameByUid(user) : nullptr;
    // An empty client name counts as unknown, so the board's name is used instead. Either one goes
    // through the stripping, as it ends up in a movie text field.
    return StripMarkupBytes(known && *known ? known : boardName);
}

bool IgRankObserver()
{
    CGameSession* session = IgRankSession();
    return session && session->m_client.GetCurUser().IsObserver();
}

// A team's score on the board; 0 for a team outside it.
int IgRankTeamScore(const PlayGround& ground, int team)
{
    return team >= 0 && team < PlayGround::kSeats ? ground.m_seatValues[size_t(team)] : 0;
}

} // namespace ig_rank

using namespace ig_rank;

DlgIGRank::DlgIGRank(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent) {}

bool DlgIGRank::Init()
{
    DlgBase::Init();
    // Both layouts are looked up now, because the mode may differ from one Show to the next.
    InitLayout(m_free, false);
    InitLayout(m_team, true);
    m_pTeamA = FindUnder("txtteamA", m_team.root);
    m_pTeamB = FindUnder("txtteamB", m_team.root);
    m_pScoreA = FindUnder("txtscoreA", m_team.root);
    m_pScoreB = FindUnder("txtscoreB", m_team.root);
    m_pWinA = FindUnder("APwinA", m_team.root);
    m_pWinB = FindUnder("APwinB", m_team.root);
    // Works on the current layout only, which is the free one while m_bSolo still has its default.
    // The team layout gets its texts from DisplayRankResult once the mode is known.
    _InitText();
    RegisterChNewPos(FindUnder("bgback"), ADJUST_TOP_LEFT);
    SetClipVisible(m_pDlgChr, false);
    return true;
}

// Without its root a layout keeps all its clip pointers null. A missing header or row is skipped
// on its own and does not stop the rest.
void DlgIGRank::InitLayout(st_layout& layout, bool team)
{
    layout.root = FindUnder(team ? kIgTeamRoot : kIgFreeRoot);
    if (!layout.root)
        return;
    const char* headers[2] = {team ? "txtteam01" : "txtfreegold01", team ? "txtteam02" : nullptr};
    for (int h = 0; h < 2; ++h) {
        fplayer::character* root = headers[h] ? FindUnder(headers[h], layout.root) : nullptr;
        // The movie may name the free header either way.
        if (!root && !team && h == 0)
            root = FindUnder("txtfree01", layout.root);
        if (!root)
            continue;
        st_header& header = layout.headers[h];
        header.rank = FindUnder("txtAPRaakRink", root);
        header.player = FindUnder("txtAPRaakPlayer", root);
        header.eat = FindUnder(team ? "txtAPRaaKD" : "txtAPRaakEat", root);
        header.score = FindUnder("txtAPRaakScore", root);
    }
    for (int k = 0; k < kRows; ++k) {
        // Free rows are numbered 1 to 8. Team rows restart for the second side: k = 5 gives 5 % 4
        // + 1 = 2, so bgteamred02.
        const std::string name = !team              ? NumberedName("bggoldblue%02d", k + 1)
                                 : k < kRowsPerSide ? NumberedName("bgteamblue%02d", k + 1)
                                                    : NumberedName("bgteamred%02d", k % kRowsPerSide + 1);
        st_row& row = layout.rows[k];
        row.root = FindUnder(name.c_str(), layout.root);
        // The animation clip hangs under the layout root and is numbered 1 to 8 in both layouts,
        // so it is looked up even when the row's own clip is missing.
        row.anim = FindUnder(NumberedName("anim%02d", k + 1).c_str(), layout.root);
        StopClipOnFrame(row.anim, 0);
        if (!row.root)
            continue;
        row.txtRank = FindUnder("txtAPRaakSubRink", row.root);
        row.txtName = FindUnder("txtAPRaakSubPlayer", row.root);
        row.txtEat = FindUnder("txtAPRaakSubEat", row.root);
        row.txtScore = FindUnder("txtAPRaakSubScore", row.root);
        row.txtLevel = FindUnder("txtlv", row.root);
        row.txtSlash = team ? FindUnder("txtAPRaakSubSlash", row.root) : nullptr;
        row.txtScoreTitle = FindUnder("txtScore", row.root);
        row.display = FindUnder("displaycallback", row.root);
        // Team rows 4 to 7 get no marker, since the focused player's side takes the first four
        // rows; FillRow relies on the same split.
        if (!team)
            row.marker = FindUnder("bgAPRaakredline", row.root);
        else if (k < kRowsPerSide)
            row.marker = FindUnder("bgteamme", row.root);
        row.btnIcon = FindUnder("btnIcon", row.root);
        row.vip = FindUnder("bgvip", row.root);
        row.lv = FindUnder("bglv", row.root);
    }
}

void DlgIGRank::InitTeamTexts()
{
    // An observer has no side of his own, so the two teams get texts 927 and 928 instead of the
    // own and other wording.
    const bool observer = IgRankObserver();
    SetText(m_pTeamA, MenuText(observer ? kIgTextTeam0 : kIgTextOwnTeam));
    SetText(m_pTeamB, MenuText(observer ? kIgTextTeam1 : kIgTextOtherTeam));
    SetText(m_pScoreA, "");
    SetText(m_pScoreB, "");
}

// Puts the current layout back to its empty state. DisplayRankResult calls it before every fill,
// so a row whose record has gone does not keep old figures.
void DlgIGRank::_InitText()
{
    st_layout& layout = Layout();
    if (!m_bSolo)
        InitTeamTexts();
    const int ids[4] = {kIgTextRank, kIgTextPlayer, kIgTextEat, kIgTextScore};
    for (st_header& header : layout.headers) {
        fplayer::character* fields[4] = {header.rank, header.player, header.eat, header.score};
        for (int i = 0; i < 4; ++i) {
            SetText(fields[i], MenuText(ids[i]));
            if (!m_bSolo)
                IgRankSetBlack(fields[i]);
        }
    }
    for (st_row& row : layout.rows) {
        for (fplayer::character* text :
             {row.txtRank, row.txtName, row.txtEat, row.txtScore, row.txtLevel, row.txtSlash, row.txtScoreTitle})
            SetText(text, "");
        // Shown is the marker's resting state; FillRow hides it for the focused player.
        SetClipVisible(row.marker, true);
        for (fplayer::character* clip : {row.btnIcon, row.vip, row.lv})
            SetClipVisible(clip, false);
        // An empty user makes onClicked pass over the row until a record fills it again.
        row.user = _UserId();
        row.name.clear();
        SetClipVisible(row.root, true);
    }
}

// Without a play ground the last mode stays in force. Otherwise m_bSolo changes first, so that the
// animations set back to frame 0 are those of the layout about to be shown.
void DlgIGRank::UpdateGameMode()
{
    if (!MatchPlayGround())
        return;
    m_bSolo = !PlayGround::IsTeamMode();
    for (st_row& row : Layout().rows)
        StopClipOnFrame(row.anim, 0);
}

void DlgIGRank::Show(bool show)
{
    // While g_showDlgIGRank is off, a request to show hides the table instead.
    if (!show || !g_showDlgIGRank) {
        DlgBase::Show(false);
        return;
    }
    IGM* igm = IGM::s_instance.get();
    if (DlgBase* hud = igm ? igm->GetDlg(IGM::DLG_HUD) : nullptr; hud && hud->IsShow())
        hud->Show(false);
    // Must come before the steps below: the visible root, the rows filled and the clips animated
    // all depend on m_bSolo.
    UpdateGameMode();
    SetClipVisible(m_team.root, !m_bSolo);
    SetClipVisible(m_free.root, m_bSolo);
    DisplayRankResult();
    ShowRankMoveAnim();
    DlgBase::Show(true);
}

bool DlgIGRank::IsShow()
{
    return m_pDlgChr && m_pDlgChr->m_visible;
}

// Rewinds every row clip and sets it playing; Update watches for the end and clears the flag.
void DlgIGRank::ShowRankMoveAnim()
{
    m_bRankAnim = true;
    for (st_row& row : Layout().rows)
        if (row.anim) {
            row.anim->goto_frame(0);
            row.anim->set_play_state(fplayer::character::PLAY);
        }
}

void DlgIGRank::Update(int ms)
{
    DlgBase::Update(ms);
    if (m_bRankAnim) {
        bool all = true;
        for (st_row& row : Layout().rows) {
            if (!row.anim) {
                all = false;
                continue;
            }
            // Frames count from 0, so a clip of 20 frames ends at 19. Holding it there keeps the
            // row in its final place.
            const int last = row.anim->get_frame_count() - 1;
            if (row.anim->get_current_frame() >= last)
                StopClipOnFrame(row.anim, last);
            else
                all = false;
        }
        if (all)
            m_bRankAnim = false;
    }
    // The score board changes during the match, so a visible table is filled anew on each update.
    if (IsShow())
        DisplayRankResult();
}

std::array<int, DlgIGRank::kRows> DlgIGRank::PlacedRecords() const
{
    std::array<int, kRows> placed;
    placed.fill(-1);
    PlayGround* ground = MatchPlayGround();
    if (!ground)
        return placed;
    // Only the first eight records are looked at, also in team mode; a player further down gets no
    // row even if his side has one free.
    const int shown = std::min<int>(int(ground->m_scoreBoard.size()), kRows);
    if (m_bSolo) {
        for (int k = 0; k < shown; ++k)
            placed[size_t(k)] = k;
        return placed;
    }
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    const int ownTeam = objects ? objects->GetFocusHeroTeamId() : -1;
    // Next free row of each side; the limits are 4 and 8. Records ordered own, other, own land in
    // rows 0, 4 and 1, so each side keeps the order of the board.
    int next[2] = {0, kRowsPerSide};
    for (int k = 0; k < shown; ++k) {
        const ScoreBoardMember& record = ground->m_scoreBoard[size_t(k)];
        // Only the records the room knows take a row; a fifth of one side has none rather than
        // one of the other side's.
        if (!IgRankRoomUser(record.userId))
            continue;
        const int side = record.value1 == ownTeam ? 0 : 1;
        if (next[side] >= (side + 1) * kRowsPerSide)
            continue;
        placed[size_t(next[side]++)] = k;
    }
    return placed;
}

void DlgIGRank::DisplayRankResult()
{
    // Clears first, because FillRow touches only rows that have a record.
    _InitText();
    PlayGround* ground = MatchPlayGround();
    if (!ground)
        return;
    const std::array<int, kRows> placed = PlacedRecords();
    for (int k = 0; k < kRows; ++k)
        if (placed[size_t(k)] >= 0)
            FillRow(k, placed[size_t(k)]);
    if (m_bSolo) {
        // The blue background is the reverse of the marker: it appears just on the row whose
        // marker FillRow has hidden, the focused player's.
        for (st_row& row : m_free.rows)
            if (row.root)
                SetClipVisible(FindUnder("bgblue", row.root), row.marker && !row.marker->m_visible);
        return;
    }
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    const int ownTeam = objects ? objects->GetFocusHeroTeamId() : 0;
    const int own = IgRankTeamScore(*ground, ownTeam);
    const int other = IgRankTeamScore(*ground, ownTeam == 0 ? 1 : 0);
    SetText(m_pScoreA, GetNumTxtWest(own).c_str());
    // With fewer than two records on the board the second score stays blank, as InitTeamTexts left
    // it.
    if (ground->m_scoreBoard.size() >= 2)
        SetText(m_pScoreB, GetNumTxtWest(other).c_str());
    // A tie goes to the own side: 12 against 12 shows the first win clip.
    SetClipVisible(m_pWinA, own >= other);
    SetClipVisible(m_pWinB, own < other);
}

// Needs a play ground and a valid record index; DisplayRankResult has made sure of both.
void DlgIGRank::FillRow(int k, int record)
{
    PlayGround& ground = *MatchPlayGround();
    const ScoreBoardMember& r = ground.m_scoreBoard[size_t(record)];
    GameRoomUser* member = IgRankRoomUser(r.userId);
    // The free layout places records without asking the room, so an unknown player is caught here
    // and his row stays blank.
    if (!member)
        return;
    st_row& row = Layout().rows[k];
    SetClipVisible(row.btnIcon, true);
    SetClipVisible(row.lv, true);
    // Kept for onClicked, which needs the player and a fallback name after the fill.
    row.user = r.userId;
    row.name = IgRankPlayerName(r.userId, r.name);
    SetRankResult(k, row.name.c_str(), member->m_level, r.kills, r.value3, r.score, 0, record);
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    // A guid of 0 is ruled out first, so a member without one is not taken for the focused hero
    // when that guid is 0 too.
    const bool focus = objects && member->m_guid != 0 && member->m_guid == objects->GetFocusHeroGuid();
    if (focus && (m_bSolo || k < kRowsPerSide))
        SetClipVisible(row.marker, false);
    SetClipVisible(row.root, true);
}

// The rank comes in counted from 0 and is shown from 1. The two unnamed figures are accepted but
// not displayed.
void DlgIGRank::SetRankResult(int k, const char* name, int level, int eat, int, int score, int, int rank)
{
    if (k < 0 || k >= kRows)
        return;
    st_row& row = Layout().rows[k];
    SetText(row.txtRank, NumberedName("%d", rank + 1).c_str());
    SetText(row.txtName, name ? name : "");
    SetText(row.txtScoreTitle, MenuText(kIgTextScore));
    // In gold mode the eat and slash fields keep the blank set by _InitText.
    if (!PlayGround::IsGoldMode()) {
        SetText(row.txtEat, NumberedName("%d", eat).c_str());
        SetText(row.txtSlash, "/");
    }
    // When the match is set to finish after a number of kills, the score column shows the eat
    // count instead of the score.
    SetText(row.txtScore, NumberedName("%d", _i_kill_fish_times_to_finish_game >= 1 ? eat : score).c_str());
    SetText(row.txtLevel, NumberedName("%d", level).c_str());
}

void DlgIGRank::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    if (!callback)
        return;
    // Rows of both layouts are registered, as the mode can change later. The ids run 8 to 15 and
    // 24 to 31, clear of each other and of the mask's 32.
    for (st_layout* layout : {&m_free, &m_team}) {
        const int first = layout == &m_free ? kFreeRowIds : kTeamRowIds;
        for (int k = 0; k < kRows; ++k) {
            if (!layout->rows[k].display)
                continue;
            auto* params = new DisplayCallbackParams(first + k, m_pMenu);
            m_displayCallbacks.push_back(params);
            RoradeVO::RegisterDisplayCallback(layout->rows[k].display, callback, params);
        }
    }
    RegisterBgMask(callback, kBgMaskId);
}

void DlgIGRank::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    if (id == kBgMaskId) {
        ShowBgMask();
        return;
    }
    // Ids of the layout not in use fall outside 0 to 7 and are ignored: id 25 in the free layout
    // gives 17, id 9 in the team layout gives -15.
    const int k = id - (m_bSolo ? kFreeRowIds : kTeamRowIds);
    PlayGround* ground = MatchPlayGround();
    if (k < 0 || k >= kRows || !ground)
        return;
    // The placement is worked out again at draw time, so the portrait follows the board as it is
    // now.
    const int record = PlacedRecords()[size_t(k)];
    if (record < 0)
        return;
    st_row& row = Layout().rows[k];
    const _UserId& user = ground->m_scoreBoard[size_t(record)].userId;
    ShowUserIcon(user, x, y, w, h, Layout().root, false, nullptr);
    ShowUserTrophyIcon(user, x, y, w, h, Layout().root, false);
    // Stored as left, top, right and bottom in the order onClicked passes them on.
    row.rect = {x, y, x + w, y + h};
    row.user = user;
    CGameSession* session = IgRankSession();
    // _InitText hides the VIP clip at every refill, so it has to be brought back from the drawing
    // side.
    if (session && session->m_client.GetUser(user, true))
        ShowUserVIP(user, row.vip);
}

bool DlgIGRank::onPressed(char*, const fplayer::character*, int, const RoradeVO::Cursor&)
{
    return !EffectRunning();
}

bool DlgIGRank::onReleased(char*, const fplayer::character*, int, const RoradeVO::Cursor&)
{
    return !EffectRunning();
}

bool DlgIGRank::onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&)
{
    return !EffectRunning();
}

bool DlgIGRank::onButtonReleasedOutside(char*, const fplayer::character*, int, const RoradeVO::Cursor&)
{
    return !EffectRunning();
}

bool DlgIGRank::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (EffectRunning() || !ch)
        return false;
    CGM* cgm = CGM::s_instance.get();
    if (!cgm)
        return true;
    for (st_row& row : Layout().rows) {
        // A blank row has an empty user and opens no card, even if its icon clip is the one hit.
        if (ch != row.btnIcon || row.user.empty())
            continue;
        const std::string name = IgRankPlayerName(row.user, row.name);
        eng::core::rect<int> at(row.rect[0], row.rect[1], row.rect[2], row.rect[3]);
        cgm->AddFriend(at, row.user, name.c_str(), nullptr, true, false);
        return true;
    }
    // A click that hits no filled row's icon closes a player card left open.
    if (DlgBase* card = cgm->GetDlg(CGM::DLG_PLAYER_LINK); card && card->IsShow())
        card->Show(false);
    return true;
}
