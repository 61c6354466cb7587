// The guild contest's result: sides, honour, heads and logos, count-down and the way on.
#include "Game/menu/DlgGuildMatchResult.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/menu/TrophyDisplay.h"
#include "Game/data/GameMatch.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MatchTeamCounters.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/PlayerText.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/utils/StringUtils.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/User.h"
#include "vkrn_client/vkrn_client.h"

#include <cstdio>
#include <string>

namespace {

// String ids handed to CStringManager::GetString in _InitText, for the heading and for the label
// of the way-on button.
constexpr int kTextTitle = 147, kTextNext = 148;
// The contest's honour is shown for contests of this type only.
constexpr int kHonourType = 2;
// The first values of the won and the lost set among the contest's round values.
constexpr int kWonFirstValue = 9, kLostFirstValue = 19;
// The win and loss looks of a side.
constexpr int kWinFrame = 0, kLossFrame = 1;

// Null without a session, so the result has to be tested before use; InGuild takes it as it comes.
vkrn::User* GuildUser(const _UserId& id)
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? session->m_client.GetUser(id, true) : nullptr;
}

// Guild id 0 counts as no guild, and a null user is answered with false, so the result of
// GuildUser can be passed in directly.
bool InGuild(const vkrn::User* user)
{
    return user && user->GetGuildId() != 0;
}

// The side of a score-board row (its first counter); -1 for a row of neither side.
int SideOf(const ScoreBoardMember& row)
{
    // A row with value1 of 2, for example, gives -1. Callers must drop that answer before they
    // index m_sides or a counter array with it.
    return row.value1 == 0 || row.value1 == 1 ? row.value1 : -1;
}

} // namespace

void DlgGuildMatchResult::_st_guild_match_result::reset()
{
    logo = honourPanel = winLose = group = name = honour = nullptr;
    heads.clear();
    guildName.clear();
    spare.clear();
    rows = 0;
}

DlgGuildMatchResult::DlgGuildMatchResult(BaseMenu* menu, const char* clipName, DlgBase* parent)
    : DlgBase(menu, clipName, parent)
{
}

bool DlgGuildMatchResult::Init()
{
    DlgBase::Init();
    InitButtonChr(m_pNext, "btnnextgame", m_pDlgChr, true, ADJUST_NONE);
    m_pNextFrame = m_pNext ? FindUnder("bg", m_pNext) : nullptr;
    SetClipFrame(m_pNextFrame, 0);
    m_pCount = FindUnder("bgtime.txtMatchResultCount");
    // Emptied first so that a second Init does not append further sides: the position in m_sides
    // is the side's number everywhere below.
    m_sides.clear();
    for (int s = 0; s < kSides; ++s) {
        _st_guild_match_result side;
        side.reset();
        // The movie counts from 1 and the code from 0, so side 0 binds "bggroup01" and side 1
        // "bggroup02".
        side.group = FindUnder(NumberedName("bggroup%02d", s + 1).c_str());
        for (int h = 0; h < kHeads; ++h) {
            const std::string head = NumberedName("bgheadgroup.displaycallback%02d", h + 1);
            // A missing head is stored as null instead of being left out. The index in heads stays
            // the slot number, on which the callback ids are built.
            side.heads.push_back(side.group ? FindUnder(head.c_str(), side.group) : nullptr);
        }
        // The paths below are the same for both sides, so they are only looked up inside a group
        // that was found.
        if (side.group) {
            side.logo = FindUnder("displaycallback01", side.group);
            side.name = FindUnder("txtfamilyname", side.group);
            side.honour = FindUnder("txtfamilyhonor", side.group);
            side.honourPanel = FindUnder("bgfamilynumber", side.group);
            side.winLose = FindUnder("bgwinlose", side.group);
        }
        SetClipFrame(side.winLose, kWinFrame);
        // The honour panel stays hidden until GetMatchInfo finds a value to show in it.
        SetClipVisible(side.honourPanel, false);
        m_sides.push_back(side);
    }
    _InitText();
    Show(false);
    return true;
}

void DlgGuildMatchResult::_InitText()
{
    if (m_pNext)
        SetText(FindUnder("txtnextgame", m_pNext), CStringManager::GetString(kTextNext));
    SetText(FindUnder("bgtop.text"), CStringManager::GetString(kTextTitle));
    for (_st_guild_match_result& side : m_sides) {
        SetText(side.name, "");
        SetText(side.honour, "");
    }
    SetText(m_pCount, "");
}

bool DlgGuildMatchResult::IsShow()
{
    return m_pDlgChr && m_pDlgChr->m_visible;
}

// The content is filled in before the base class makes the dialog visible. Hiding recomputes
// nothing.
void DlgGuildMatchResult::Show(bool show)
{
    if (show)
        ShowMatchResult();
    DlgBase::Show(show);
}

void DlgGuildMatchResult::ShowMatchResult()
{
    PlayGround* ground = MatchPlayGround();
    // Covers a call before Init as well: the loops below index m_sides by side number without a
    // further check.
    if (!ground || m_sides.size() < size_t(kSides))
        return;
    // Each showing names the sides from its own board: the dialog outlives a match.
    for (_st_guild_match_result& side : m_sides) {
        side.rows = 0;
        side.guildName.clear();
    }
    // Each side takes its name from its first row whose user has a guild name; later rows of that
    // side are skipped. With rows "no guild, guild, guild" the search stops at the second, and the
    // side's rows ends at 2.
    for (const ScoreBoardMember& row : ground->m_scoreBoard) {
        const int s = SideOf(row);
        if (s < 0 || !m_sides[size_t(s)].guildName.empty())
            continue;
        _st_guild_match_result& side = m_sides[size_t(s)];
        const vkrn::User* user = GuildUser(row.userId);
        if (InGuild(user)) {
            // A null or empty guild name leaves guildName empty, so the search goes on with the
            // side's next row.
            const std::string name = SanitizePlayerText(user->GetGuildName() ? user->GetGuildName() : "");
            // The limit is 31 bytes. With three-byte characters ten fit in 30 bytes; an eleventh
            // would end at 33 and is dropped whole.
            side.guildName.assign(name.c_str(), Utf8FitLength(name.c_str(), kNameBytes - 1));
        }
        SetText(side.name, side.guildName.c_str());
        ++side.rows;
    }
    for (int s = 0; s < kSides; ++s) {
        _st_guild_match_result& side = m_sides[size_t(s)];
        // A side wins when its counter 1 is zero and it had at least one row. A side without rows
        // gets the loss look even though its counter may be zero.
        const bool won = MatchTeamCounter(*ground, s, 1) == 0 && side.rows >= 1;
        SetClipFrame(side.winLose, won ? kWinFrame : kLossFrame);
    }
    GetMatchInfo();
}

void DlgGuildMatchResult::GetMatchInfo()
{
    // Looked up at every showing: the lobby reads its contest list anew between matches, and a
    // record kept from an earlier one would point into a list that is gone.
    Game* game = Game::getInstance();
    // Cleared before the lookup, so that without a game or an integer room attribute no earlier
    // contest remains, and the honour panels are hidden.
    m_pMatch = nullptr;
    if (game) {
        bool isInt = false;
        const int id = RoomIntAttr(game->m_gameInfo.m_attrs, 13, &isInt);
        m_pMatch = isInt ? Game::GameMatchCost(id) : nullptr;
    }
    PlayGround* ground = MatchPlayGround();
    // The second bound matters because this method is public and m_sides is empty until Init has
    // run.
    for (int s = 0; s < kSides && s < int(m_sides.size()); ++s) {
        _st_guild_match_result& side = m_sides[size_t(s)];
        const bool lost = ground && MatchTeamCounter(*ground, s, 1) != 0;
        // The lost set starts ten places after the won set, at 19 against 9. Without a contest
        // record the value is 0, which the next test rejects.
        const int value = m_pMatch ? m_pMatch->round.values[lost ? kLostFirstValue : kWonFirstValue] : 0;
        const bool shown = m_pMatch && m_pMatch->Kind() == kHonourType && value >= 1;
        if (shown)
            SetText(side.honour, FillText("%d", {value}).c_str());
        SetClipVisible(side.honourPanel, shown);
    }
}

void DlgGuildMatchResult::Update(int ms)
{
    DlgBase::Update(ms);
    PlayGround* ground = MatchPlayGround();
    const int remaining = _default_result_wait_time - (ground ? ground->m_sinceGameOver : 0);
    // Integer division rounds toward zero, so -999 to 999 ms all show "0". From -1000 on the text
    // is left alone; otherwise it would count on to -1. With 4999 ms left it shows 4.
    if (remaining >= -999)
        SetText(m_pCount, FillText("%d", {remaining / 1000}).c_str());
}

// ---- touches ----

bool DlgGuildMatchResult::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    // The null test comes before the comparison because m_pNext is itself null when the button is
    // missing, and two nulls would match.
    if (EffectRunning() || !ch || ch != m_pNext)
        return false;
    SetClipFrame(m_pNextFrame, 1);
    return true;
}

// Also reached through onButtonReleasedOutside, so the pressed frame is taken back when the finger
// lifts off the button.
bool DlgGuildMatchResult::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (EffectRunning() || !ch || ch != m_pNext)
        return false;
    SetClipFrame(m_pNextFrame, 0);
    return true;
}

bool DlgGuildMatchResult::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (EffectRunning() || !ch || ch != m_pNext)
        return false;
    IGM* igm = IGM::s_instance.get();
    DlgBase* next = igm ? igm->GetDlg(IsGameObserver() ? IGM::DLG_OBSERVER_RESULT : IGM::DLG_GAME_RESULT) : nullptr;
    // This dialog hides only when there is a successor to show; otherwise it stays up. The click
    // returns true in both cases.
    if (next) {
        Show(false);
        next->Show(true);
    }
    return true;
}

void DlgGuildMatchResult::PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor)
{
    if (ch && ch == m_pNext)
        DlgBase::PlayClickSfx(ch, controller, cursor);
}

// ---- pictures ----

void DlgGuildMatchResult::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    if (!callback)
        return;
    // Side 1's third head gets id 1 * 4 + 2 = 6. displayCallback reverses this numbering, so the
    // two must change together.
    for (int s = 0; s < int(m_sides.size()); ++s)
        for (int h = 0; h < kHeads && h < int(m_sides[size_t(s)].heads.size()); ++h)
            AddDisplayCallback(callback, m_sides[size_t(s)].heads[size_t(h)], s * kHeads + h);
    for (int s = 0; s < int(m_sides.size()); ++s)
        AddDisplayCallback(callback, m_sides[size_t(s)].logo, kLogoIds + s);
}

void DlgGuildMatchResult::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    PlayGround* ground = MatchPlayGround();
    if (!ground || id < 0)
        return;
    if (id < kLogoIds) {
        // Rows are numbered per side: side 0 from 0, side 1 from kHeads.
        int numbers[kSides] = {0, kHeads};
        // The counter advances for each row of a side, matching or not. Id 5 is thus side 1's
        // second row, its rows being numbered 4, 5 and so on. Rows of neither side get -1, which
        // cannot match because negative ids were turned away above.
        for (const ScoreBoardMember& row : ground->m_scoreBoard) {
            const int s = SideOf(row);
            const int number = s < 0 ? -1 : numbers[s]++;
            // A side's fifth row has no slot of its own; it must not take the other side's.
            if (number != id || number >= (s + 1) * kHeads)
                continue;
            ShowUserIcon(row.userId, x, y, w, h, nullptr, false, nullptr);
            // Drawn second, into the same rectangle, so that the trophy lies over the head.
            ShowUserTrophyIcon(row.userId, x, y, w, h, nullptr, false);
            return;
        }
        return;
    }
    // Ids 8 and 9 are the logos of sides 0 and 1; higher ids are refused.
    const int side = id - kLogoIds;
    if (side >= kSides)
        return;
    // Rows whose user is unknown or in no guild are passed over, so a side without guild members
    // gets no logo.
    for (const ScoreBoardMember& row : ground->m_scoreBoard)
        if (SideOf(row) == side && InGuild(GuildUser(row.userId)))
            ShowUserGuildIcon(row.userId, x, y, w, h, nullptr);
}
