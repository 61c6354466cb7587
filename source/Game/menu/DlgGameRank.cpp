/*
 * Fills and animates the ranking table at the end of a match, a line for each placed score-board
 * record with its place, name, kills, score, bonus, likes and icon. Init finds the clips and the
 * resting position; the step from hidden to shown empties the lines and fills them for a
 * free-for-all or for two sides. From then on Update keeps the countdown, likes and effects going,
 * and displayCallback draws the icons. PlacedRecords must give likes and drawing the same line for
 * a record as the fillers chose, so a change to the placing has to hold for both.
 */
#include "Game/menu/DlgGameRank.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/menu/TrophyDisplay.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgGameResult.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/PlayerText.h"
#include "Game/strings/StringManager.h"
#include "vkrn_client/User.h"

#include <algorithm>
#include <cstdio>

namespace {

Game* RankGame()
{
    return Game::IsHaveInstance() ? Game::getInstance() : nullptr;
}

CGameSession* RankSession()
{
    return CGameSession::s_instance.get();
}

GameRoomUser* RankRoomUser(const _UserId& user)
{
    CGameSession* session = RankSession();
    return session ? session->m_gameRoom.GetGameRoomUser(user) : nullptr;
}

// The like count of the platform client's room user; 0 when the client has no such user.
int RankLikes(const _UserId& user)
{
    CGameSession* session = RankSession();
    const vkrn::User* member = session ? session->m_client.GetRoomUser(user) : nullptr;
    return member ? member->m_goodNum : 0;
}

// The play ground's rank value of a team; 0 for a team outside the counters.
int RankOfTeam(const PlayGround& ground, int32_t team)
{
    // The bounds check protects the index into m_seatRanks. A result of 0 can therefore also mean
    // that there is no rank, and FillFreeLayout then falls back to the board position.
    return team >= 0 && team < PlayGround::kSeats ? ground.m_seatRanks[size_t(team)] : 0;
}

void RankLook(fplayer::character* clip, int frame)
{
    if (clip)
        RoradeVO::GotoFrame(clip, frame, false, -1);
}

// Shows the clip and plays it from the start. It is left visible, so the like stars depend on
// UpdateSparkles to hide them at the end.
void RankPlay(fplayer::character* clip)
{
    if (!clip)
        return;
    clip->m_visible = true;
    RoradeVO::GotoFrame(clip, 0, true, -1);
}

} // namespace

DlgGameRank::DlgGameRank(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent) {}

void DlgGameRank::FindLine(int k)
{
    st_rankResult& line = m_lines[k];
    // Drops clips kept from an earlier Init, so a line whose root is not found is left with null
    // clips instead of stale ones.
    line = st_rankResult();
    line.root = m_teamMode ? FindUnder(NumberedName("bgteamrankline%02d", k + 1).c_str(), m_teamMode) : nullptr;
    line.anim = m_teamMode ? FindUnder(NumberedName("anim%02d", k + 1).c_str(), m_teamMode) : nullptr;
    if (!line.root)
        return;
    auto under = [&](const char* child) { return FindUnder(child, line.root); };
    line.dragArea = under("bgrankline");
    line.txtRank = under("txtMatchResultSubRank");
    line.txtName = under("txtMatchResultSubName");
    line.txtKills = under("txtMatchResultKillNum");
    line.txtScore = under("txtMatchResultSubScore");
    line.txtGood = under("txtMatchResultSubGood");
    line.txtBonus = under("txtteamrankbouns");
    line.txtLevel = under("txtlv");
    line.display = under("displaycallback");
    line.btnGood = under("btnAddGoodyellow");
    line.btnGoodBlue = under("btnAddGoodblue");
    line.blueLine = under("bgAPRaakblueline");
    line.btnIcon = under("btnIcon");
    line.vip = under("bgvip");
    line.lv = under("bglv");
    line.stars[0] = under("bgstar01");
    line.stars[1] = under("bgstar02");
}

bool DlgGameRank::Init()
{
    DlgBase::Init();
    m_liked = false;
    m_justLiked = _UserId();
    m_dragOriginY = m_dragSpeed = 0;
    m_sliding = false;
    m_freeLayout = true;
    m_rankAnimPlayed = m_rankAnimRunning = false;
    // Has to be found first: the list, the background and each line are looked up inside it. Its
    // lines serve the free-for-all as well as the team layout.
    m_teamMode = FindUnder("teammode");
    m_list = m_teamMode ? FindUnder("gameteammoderank", m_teamMode) : nullptr;
    m_bgRank = m_teamMode ? FindUnder("bgrank", m_teamMode) : nullptr;
    SetClipVisible(FindUnder("goldmode"), false);
    for (int k = 0; k < kLines; ++k)
        FindLine(k);
    m_btnBack = FindUnder("btnmatchresultback");
    SetClipVisible(m_btnBack, false);
    m_btnBackLook = m_btnBack ? FindUnder("bgMatchResultNext", m_btnBack) : nullptr;
    m_btnShop = FindUnder("btnmatchresultshop");
    const struct {
        const char* name;
        fplayer::character** button;
        fplayer::character** look;
    } buttons[] = {{"btnnextgame", &m_btnNext, &m_btnNextLook},
                   {"btnexit", &m_btnExit, &m_btnExitLook},
                   {"btnbackhall", &m_btnHall, &m_btnHallLook}};
    for (const auto& b : buttons) {
        *b.button = FindUnder(b.name);
        *b.look = *b.button ? FindUnder("bgMatchResultNext", *b.button) : nullptr;
    }
    SetClipVisible(m_btnHall, false);
    m_txtCount = FindUnder("txtMatchResultCount");
    SetText(m_txtCount, "60");
    // The list's y as laid out is the largest it may take when dragged. Until DisplayRankResult
    // works out how far up it may go, both limits are equal and the list cannot move.
    m_restY = GetClipMember(m_list, "_y");
    m_lowestY = m_restY;
    _InitText();
    for (fplayer::character* look : {m_btnBackLook, m_btnNextLook, m_btnExitLook, m_btnHallLook, m_btnShop})
        RankLook(look, 0);
    Show(false);
    return true;
}

// Returns a line to empty. The fillers then turn on only what their record needs, so nothing of an
// earlier table stays behind.
void DlgGameRank::ResetLineTexts(st_rankResult& line)
{
    for (fplayer::character* text :
         {line.txtRank, line.txtName, line.txtKills, line.txtScore, line.txtGood, line.txtBonus, line.txtLevel})
        SetText(text, "");
    for (fplayer::character* clip : {line.display, line.stars[0], line.stars[1], line.vip, line.lv, line.btnGood,
                                     line.btnGoodBlue, line.blueLine, line.btnIcon})
        SetClipVisible(clip, false);
    if (line.root)
        for (const char* child : {"bghand", "bgblue"})
            SetClipVisible(FindUnder(child, line.root), false);
    for (fplayer::character* like : {line.btnGood, line.btnGoodBlue})
        if (like)
            SetText(FindUnder("txtadd", like), "+1");
    line.user = _UserId();
    line.name.clear();
}

// Also empties each line, so on a refresh it has to run before the fillers, as it does in
// DisplayRankResult.
void DlgGameRank::_InitText()
{
    m_title = CStringManager::GetString(1397);
    DlgBase::_InitText();
    SetText(FindUnder("bgback.txtopenroom"), CStringManager::GetString(167));
    if (m_btnBack)
        SetText(FindUnder("txtMatchResultNext", m_btnBack), CStringManager::GetString(180));
    const struct {
        const char* name;
        int text;
    } headers[] = {{"txtMatchResultRank", 67},  {"txtMatchResultName", 152}, {"txtMatchResultScore", 161},
                   {"txtMatchResultKD", 153},   {"txtMatchResultBouns", 159}, {"txtMatchResultGood", 43}};
    for (const auto& h : headers)
        SetText(m_teamMode ? FindUnder(h.name, m_teamMode) : FindUnder(h.name), CStringManager::GetString(h.text));
    if (m_btnExit)
        SetText(FindUnder("txtMatchResultNext", m_btnExit), CStringManager::GetString(134));
    if (m_btnHall)
        SetText(FindUnder("txtMatchResultNext", m_btnHall), CStringManager::GetString(166));

    Game* game = RankGame();
    const GameRoomUser* self = game ? game->GetCurUser() : nullptr;
    // A missing user counts as below the level and gets the disabled look. Show sets the next
    // button again afterwards, when it also knows whether the mode can be played again.
    const int look = !self || self->m_level < kMinPlayAgainLevel ? kDisabledFrame : 0;
    fplayer::character* nextText = m_btnNext ? FindUnder("txtMatchResultNext", m_btnNext) : nullptr;
    if (IsGameObserver()) {
        SetText(nextText, CStringManager::GetString(1082));
        if (game && game->IsForMatching())
            RankLook(m_btnNextLook, kDisabledFrame);
    } else {
        SetText(nextText, CStringManager::GetString(155));
        RankLook(m_btnNextLook, look);
    }
    RankLook(m_btnHallLook, look);
    for (st_rankResult& line : m_lines)
        ResetLineTexts(line);
}

void DlgGameRank::Show(bool show)
{
    // The work is done only when the table goes from hidden to shown; showing it again while open
    // keeps the lines and the drag position. The layout flag comes first because DisplayRankResult
    // picks its filler by it.
    if (show && !IsShow()) {
        m_freeLayout = !PlayGround::IsTeamMode();
        DisplayRankResult();
        // Init clears this flag, so the entry animation runs on the first showing after it and
        // later showings skip it.
        if (!m_rankAnimPlayed)
            ShowRankMoveAnim();
        m_dragOriginY = m_dragSpeed = 0;
        m_sliding = false;
        Game* game = RankGame();
        const GameRoomUser* self = game ? game->GetCurUser() : nullptr;
        // The mode must allow another match and the player must have the needed level; without a
        // user the answer is no. SetPlayAgainLooks reads the result, so it has to be called after
        // this.
        m_canPlayAgain = DlgGameResult::CanPlayModeAgain() && self && self->m_level >= kMinPlayAgainLevel;
        SetPlayAgainLooks();
    }
    DlgBase::Show(show);
}

void DlgGameRank::SetPlayAgainLooks()
{
    Game* game = RankGame();
    if (IsGameObserver() && game && game->IsForMatching())
        RankLook(m_btnNextLook, kDisabledFrame);
    else
        RankLook(m_btnNextLook, m_canPlayAgain ? 0 : kDisabledFrame);
    RankLook(m_btnBackLook, 0);
}

void DlgGameRank::ShowRankMoveAnim()
{
    m_rankAnimPlayed = m_rankAnimRunning = true;
    for (st_rankResult& line : m_lines)
        RankPlay(line.anim);
}

void DlgGameRank::ResetResultLinePos()
{
    SetClipMember(m_list, "_y", m_restY);
}

void DlgGameRank::UpdateRankPos(float dy)
{
    if (!m_list)
        return;
    const float y = GetClipMember(m_list, "_y") + dy;
    // std::clamp needs a lower bound that is not above the upper. With four lines per side, 6
    // records and no first line the height is 0 and m_lowestY becomes m_restY + 6; the min then
    // makes both bounds equal and the list stays put.
    SetClipMember(m_list, "_y", std::clamp(y, std::min(m_lowestY, m_restY), m_restY));
}

// Entry k is the index of the record shown on line k, or -1 for an empty line. It is worked out
// from the live board on each call, so do not keep it across a change of the board.
std::array<int, DlgGameRank::kLines> DlgGameRank::PlacedRecords() const
{
    std::array<int, kLines> placed;
    placed.fill(-1);
    PlayGround* ground = MatchPlayGround();
    if (!ground)
        return placed;
    const int shown = std::min<int>(int(ground->m_scoreBoard.size()), kLines);
    if (m_freeLayout) {
        for (int i = 0; i < shown; ++i)
            placed[size_t(i)] = i;
        return placed;
    }
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    // Without an ObjectMgr the own team is -1, so records with a team of 0 or 1 go to the second
    // side.
    const int ownTeam = objects ? objects->GetFocusHeroTeamId() : -1;
    int next[2] = {0, kLinesPerSide};
    for (int i = 0; i < shown; ++i) {
        const int side = ground->m_scoreBoard[size_t(i)].value1 == ownTeam ? 0 : 1;
        // A side holds four lines; a fifth record of one side is not shown rather than written
        // over the other side's lines.
        if (next[side] >= (side + 1) * kLinesPerSide)
            continue;
        placed[size_t(next[side]++)] = i;
    }
    return placed;
}

void DlgGameRank::DisplayRankResult()
{
    ResetResultLinePos();
    _InitText();
    PlayGround* ground = MatchPlayGround();
    if (!ground)
        return;
    const std::vector<ScoreBoardMember>& records = ground->m_scoreBoard;
    const int shown = std::min<int>(int(records.size()), kLines);
    const float lineHeight = m_lines[0].root ? float(m_lines[0].root->get_height()) : 0;
    // How far up the list may be dragged for the records beyond one side's worth. With four lines
    // per side, 6 records and a height of 1200 the limit lies 2 * (1200 / 20 - 3) = 114 under
    // m_restY in value; with four or fewer records the list does not move.
    m_lowestY = m_restY - float(std::max(0, shown - kLinesPerSide)) * (lineHeight / 20 - 3);
    if (m_freeLayout)
        FillFreeLayout(records, shown);
    else
        FillTeamLayout(records, shown);
}

void DlgGameRank::FillKnownRecord(int line, const ScoreBoardMember& record, int rank, GameRoomUser& member,
                                  int likes)
{
    st_rankResult& l = m_lines[line];
    l.user = record.userId;
    l.name = StripMarkupBytes(record.name);
    SetClipVisible(l.btnIcon, true);
    SetRankResult(line, rank, l.name.c_str(), member.m_level, record.kills, 0, record.score, member.m_bonus, likes);
}

void DlgGameRank::FillFreeLayout(const std::vector<ScoreBoardMember>& records, int shown)
{
    // Call only while a play ground exists, as DisplayRankResult makes sure before it chooses a
    // filler.
    PlayGround& ground = *MatchPlayGround();
    CGameSession* session = RankSession();
    for (st_rankResult& line : m_lines)
        SetClipVisible(line.root, true);
    for (int i = 0; i < shown; ++i) {
        const ScoreBoardMember& record = records[size_t(i)];
        GameRoomUser* member = RankRoomUser(record.userId);
        // Runs before the line is filled, since SetBoardInfoOnRank below hides the like button
        // that this may show.
        if (member)
            HidePrize(member, m_lines, i);
        // A full line needs the user both in the game room and in the platform client. With either
        // missing, the board's data is shown with a bonus of 0 and no like button.
        const bool platform = session && session->m_client.GetRoomUser(record.userId);
        if (member && platform) {
            // Here 0 falls back to the board position. As SetRankResult adds 1, value 2 shows 3,
            // and value 0 on the first line shows 1.
            const int value = RankOfTeam(ground, record.value1);
            FillKnownRecord(i, record, value != 0 ? value : i, *member, RankLikes(record.userId));
            SetClipVisible(m_lines[i].lv, true);
        } else {
            SetBoardInfoOnRank(i, i);
        }
    }
}

void DlgGameRank::FillTeamLayout(const std::vector<ScoreBoardMember>& records, int)
{
    PlayGround& ground = *MatchPlayGround();
    for (int k = 0; k < kLines; ++k) {
        st_rankResult& line = m_lines[k];
        // The first half of the lines belongs to the own side and gets the blue look, whether or
        // not a record fills the line.
        const bool blue = k < kLinesPerSide;
        SetClipVisible(line.blueLine, blue);
        if (line.root)
            SetClipVisible(FindUnder("bgblue", line.root), blue);
        SetClipVisible(line.root, true);
    }
    const std::array<int, kLines> placed = PlacedRecords();
    for (int k = 0; k < kLines; ++k) {
        if (placed[size_t(k)] < 0)
            continue;
        const ScoreBoardMember& record = records[size_t(placed[size_t(k)])];
        GameRoomUser* member = RankRoomUser(record.userId);
        // Unlike the free layout this asks only for the room's member; a user unknown to the
        // platform client still gets a full line, with 0 likes.
        if (!member) {
            SetBoardInfoOnRank(k, placed[size_t(k)]);
            continue;
        }
        HidePrize(member, m_lines, k);
        // Members of one team show the same place, the team's: rank value 0 prints as 1 and value
        // 1 as 2.
        FillKnownRecord(k, record, RankOfTeam(ground, record.value1), *member, RankLikes(record.userId));
    }
}

// Fills a line mainly from the board: the board index is the place, the bonus is 0, and the level
// is 0 when the room does not know the user. Indexes outside the lines or the board are ignored.
void DlgGameRank::SetBoardInfoOnRank(int line, int record)
{
    PlayGround* ground = MatchPlayGround();
    if (!ground || line < 0 || line >= kLines || record < 0 || record >= int(ground->m_scoreBoard.size()))
        return;
    const ScoreBoardMember& r = ground->m_scoreBoard[size_t(record)];
    st_rankResult& l = m_lines[line];
    l.user = r.userId;
    l.name = StripMarkupBytes(r.name);
    for (fplayer::character* clip : {l.btnIcon, l.lv, l.display})
        SetClipVisible(clip, true);
    SetClipVisible(l.btnGood, false);
    SetClipVisible(l.btnGoodBlue, false);
    const GameRoomUser* member = RankRoomUser(r.userId);
    SetRankResult(line, record, l.name.c_str(), member ? member->m_level : 0, r.kills, 0, r.score, 0,
                  RankLikes(r.userId));
}

// The player's own line gets the blue highlight and no like button. Another user's line gets the
// button as long as m_liked is false.
void DlgGameRank::HidePrize(GameRoomUser* user, st_rankResult* lines, int line)
{
    if (!lines || line < 0 || line >= kLines)
        return;
    st_rankResult& l = lines[line];
    Game* game = RankGame();
    const GameRoomUser* self = game ? game->GetCurUser() : nullptr;
    if (user && self && user->m_userId == self->m_userId) {
        SetClipVisible(l.blueLine, true);
        if (l.root)
            SetClipVisible(FindUnder("bgblue", l.root), true);
        SetClipVisible(l.btnGood, false);
        SetClipVisible(l.btnGoodBlue, false);
    } else {
        SetClipVisible(l.btnGood, user && !m_liked);
    }
    // displayCallback draws nothing for a line whose display clip is hidden, so this is what lets
    // the icon appear.
    SetClipVisible(l.display, true);
}

void DlgGameRank::SetRankResult(int line, int rank, const char* name, int level, int kills, int, int score,
                                int bonus, int good)
{
    if (line < 0 || line >= kLines)
        return;
    st_rankResult& l = m_lines[line];
    SetText(l.txtRank, NumberedName("%d", rank + 1).c_str());
    SetText(l.txtName, name);
    SetText(l.txtLevel, NumberedName("%d", level).c_str());
    SetText(l.txtKills, NumberedName("%d", kills).c_str());
    // When _i_kill_fish_times_to_finish_game is above 0, the score column shows the kills instead
    // of the score.
    SetText(l.txtScore, NumberedName("%d", _i_kill_fish_times_to_finish_game > 0 ? kills : score).c_str());
    SetText(l.txtBonus, NumberedName("%d", bonus).c_str());
    SetText(l.txtGood, NumberedName("%d", good).c_str());
}

void DlgGameRank::UpdateUserGoodNum(int likes, const _UserId& user, st_rankResult* lines, int line)
{
    if (!lines || line < 0 || line >= kLines)
        return;
    st_rankResult& l = lines[line];
    SetText(l.txtGood, NumberedName("%d", likes).c_str());
    // The count is rewritten on each update, but the stars start only for the user in m_justLiked,
    // which is cleared at once; otherwise they would restart from frame 0 each time.
    if (m_justLiked.empty() || !(user == m_justLiked))
        return;
    m_justLiked = _UserId();
    RankPlay(l.stars[0]);
    RankPlay(l.stars[1]);
}

void DlgGameRank::Update(int ms)
{
    DlgBase::Update(ms);
    // Read again before the rest, because UpdateLikes places the records by it.
    m_freeLayout = !PlayGround::IsTeamMode();
    UpdateSliding();
    UpdateCountDown();
    UpdateSparkles();
    UpdateLikes();
    UpdateRankAnim();
}

void DlgGameRank::UpdateCountDown()
{
    PlayGround* ground = MatchPlayGround();
    const int left = _default_result_wait_time - (ground ? ground->m_sinceGameOver : 0);
    // Division cuts toward zero, so -999 still shows 0. From -1000 on nothing is written and the 0
    // stays instead of turning into -1.
    if (left >= -999)
        SetText(m_txtCount, NumberedName("%d", left / 1000).c_str());
}

void DlgGameRank::UpdateSparkles()
{
    // A star is hidden once it reaches its last frame, index 19 of 20. One that is not playing is
    // left alone.
    for (st_rankResult& line : m_lines)
        for (fplayer::character* star : line.stars)
            if (star && star->m_visible && star->get_play_state() == fplayer::character::PLAY &&
                star->get_current_frame() >= star->get_frame_count() - 1)
                star->m_visible = false;
}

void DlgGameRank::UpdateLikes()
{
    PlayGround* ground = MatchPlayGround();
    if (!ground)
        return;
    // Likes are polled from the platform client, and the placing has to match the fill so that a
    // count lands on its user's line.
    const std::array<int, kLines> placed = PlacedRecords();
    for (int k = 0; k < kLines; ++k) {
        if (placed[size_t(k)] < 0)
            continue;
        const _UserId& user = ground->m_scoreBoard[size_t(placed[size_t(k)])].userId;
        UpdateUserGoodNum(RankLikes(user), user, m_lines, k);
    }
}

void DlgGameRank::UpdateRankAnim()
{
    if (!m_rankAnimRunning)
        return;
    bool all = true;
    for (st_rankResult& line : m_lines) {
        fplayer::character* anim = line.anim;
        if (!anim) {
            all = false;
            continue;
        }
        const int last = anim->get_frame_count() - 1;
        // With 30 frames, a clip at index 28 or 29 is held at 29. A held clip keeps passing this
        // test, so the lines may finish at different times before the flag is cleared.
        if (anim->get_current_frame() >= last - 1)
            RankLook(anim, last);
        else
            all = false;
    }
    if (all)
        m_rankAnimRunning = false;
}

void DlgGameRank::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // The lines use their own index, counted from 0, as callback id, so the mask's id has to stay
    // clear of them.
    RegisterBgMask(callback, 16);
    if (!callback)
        return;
    for (int k = 0; k < kLines; ++k) {
        if (!m_lines[k].display)
            continue;
        auto* params = new DisplayCallbackParams(k, m_pMenu);
        m_displayCallbacks.push_back(params);
        RoradeVO::RegisterDisplayCallback(m_lines[k].display, callback, params);
    }
}

void DlgGameRank::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    if (id < 0 || id >= kLines)
        return;
    st_rankResult& line = m_lines[id];
    PlayGround* ground = MatchPlayGround();
    const int record = PlacedRecords()[size_t(id)];
    // A team line without a record has its badge and hand hidden here; a free line is left as it
    // is.
    if (record < 0 || !ground) {
        if (!m_freeLayout && line.root) {
            SetClipVisible(line.vip, false);
            SetClipVisible(FindUnder("bghand", line.root), false);
        }
        return;
    }
    if (!line.display || !line.display->m_visible)
        return;
    const _UserId& user = ground->m_scoreBoard[size_t(record)].userId;
    ShowUserIcon(user, x, y, w, h, m_bgRank, false, nullptr);
    ShowUserTrophyIcon(user, x, y, w, h, m_bgRank, false);
    // Stored as edges, not as a size: x 100 and w 40 give 100 and 140. They are updated only when
    // the icon is drawn.
    line.rect[0] = x;
    line.rect[1] = y;
    line.rect[2] = x + w;
    line.rect[3] = y + h;
    if (line.root)
        SetClipVisible(FindUnder("bghand", line.root), true);
    CGameSession* session = RankSession();
    // While the client does not know the user, the badge keeps its last state. A level of -1 means
    // no badge.
    if (session && session->m_client.GetUser(user, true)) {
        const GameRoomUser* member = RankRoomUser(user);
        SetClipVisible(line.vip, member && member->m_vipLevel != -1);
    }
}
