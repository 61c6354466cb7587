// One panel of the contest page: its contests by time, the scrolled list and its current contest,
// the countdown and the way in.
#include "Game/menu/DlgNewCompetition.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/menu/ScreenBoxes.h"
#include "Game/app/ConsoleFlags.h"
#include "Game/data/GameMatch.h"
#include "Game/game/Game.h"
#include "Game/game/GameModeRules.h"
#include "Game/game/GameModes.h"
#include "Game/menu/BaseMenu.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgRankHonor.h"
#include "Game/menu/DlgWaiting.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ShopPrices.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/User.h"
#include "vkrn_client/vkrn_client.h"

#include <algorithm>
#include <cstdio>

namespace {

// Ids passed to MenuText; several of the texts are templates that FillText completes with a time,
// a price or another text.
enum {
    kPanelTextSlotFirst = 2151,
    kPanelTextWinnerMedals = 2152,
    kPanelTextLoserMedals = 2153,
    kPanelTextRewardsHeading = 2154,
    kPanelTextStartsIn = 2156,
    kPanelTextEndsIn = 2200,
    kPanelTextNoContest = 2197,
    kPanelTextNoPersonalContest = 2162,
    kPanelTextNoGuildContest = 2168,
    kPanelTextEnter = 2166,
    kPanelTextNoGuild = 994,
    kPanelTextGuildTooRecent = 1480,
    kPanelTextLevelTooLow = 1126,
    kPanelTextPassPlain = 873,
    kPanelTextPassGold = 874,
    kPanelTextPass = 944,
};
// Frames of the enter button's look clip. The frame also serves as state: the touch handlers and
// UpdateList read it back to tell a disabled button from a usable one.
enum { kPanelLookNormal = 0, kPanelLookPressed = 1, kPanelLookDisabled = 2 };
enum { kPanelDotCurrent = 0, kPanelDotNormal = 1 };
// Puts a medal picture behind the amount that replaces %s.
constexpr char kPanelMedalFormat[] = "%s\x12img src='texture/2d/symbol/medal.png'/\x13";

// SWF measures in twips, 20 to a pixel, so a width of 4000 gives 200. A missing clip counts as
// zero wide.
int PanelClipWidth(fplayer::character* clip)
{
    return clip ? int(clip->get_width() / 20) : 0;
}

} // namespace

One_Competition_Type::One_Competition_Type(BaseMenu* menu, const char* clip, DlgBase* parent)
    : DlgBase(menu, clip, parent)
{
}

// Finds the panel's clips once and keeps the pointers that the other methods work on. It fails
// only when the base class has no clip for the panel. No contest is read here; SetCMPData does
// that.
bool One_Competition_Type::Init()
{
    DlgBase::Init();
    if (!m_pDlgChr)
        return false;
    m_pTitle = FindUnder("txt01");
    m_pTime = FindUnder("txt02");
    m_pRewardHeading = FindUnder("Reward.txt01");
    m_pOwnRank = FindUnder("Reward.txt02");
    InitButtonChr(m_pBtnEnter, "btnanniu", nullptr, true, ADJUST_NONE);
    m_pEnterLabel = FindUnder("btnanniu.txt");
    m_pEnterLook = FindUnder("btnanniu.btnanniu");
    SetClipFrame(m_pEnterLook, kPanelLookNormal);
    m_pListArea = FindUnder("huadongquyu.btnscroll");
    m_pBtnBoard = FindUnder("btnpaihang");
    m_pBtnLeft = FindUnder("btn01");
    m_pBtnRight = FindUnder("btn02");
    for (fplayer::character* button : {m_pBtnBoard, m_pBtnLeft, m_pBtnRight})
        SetClipFrame(button, 0);
    // Clip names count from 1 and the arrays from 0, so Project01 is m_slots[0]. A card whose clip
    // is missing keeps a null slot, which GetCurrentChoose passes over.
    for (int n = 1; n <= kSlots; ++n) {
        ListSlot& s = m_slots[n - 1];
        s.slot = FindUnder(NumberedName("huadongquyu.donghuazhuti.Project%02d", n).c_str());
        if (!s.slot)
            continue;
        s.callback = FindUnder("callback", s.slot);
        s.txt01 = FindUnder("txt01", s.slot);
        s.txt02 = FindUnder("txt02", s.slot);
        s.txt03 = FindUnder("txt03", s.slot);
        // -1 means that the card carries no contest yet; FillContestTypeSlot sets the real index.
        s.item = -1;
    }
    for (int n = 1; n <= kDots; ++n)
        if ((m_pDots[n - 1] = FindUnder(NumberedName("hechengdian%02d", n).c_str())))
            SetClipFrame(m_pDots[n - 1], kPanelDotNormal);
    for (int n = 1; n <= kRewardRows; ++n) {
        RewardRow& r = m_rewardRows[n - 1];
        r.row = FindUnder(NumberedName("Reward.Rewardnei%02d", n).c_str());
        if (!r.row)
            continue;
        r.callback = FindUnder("callback", r.row);
        r.name = FindUnder("txt01", r.row);
        r.band = FindUnder("txt02", r.row);
    }
    _InitText();
    return true;
}

void One_Competition_Type::_InitText()
{
    for (fplayer::character* text : {m_pTitle, m_pTime, m_pRewardHeading, m_pOwnRank, m_pEnterLabel})
        SetText(text, "");
    for (RewardRow& r : m_rewardRows) {
        SetText(r.name, "");
        SetText(r.band, "");
    }
    for (ListSlot& s : m_slots)
        for (fplayer::character* text : {s.txt01, s.txt02, s.txt03})
            SetText(text, "");
    // Has to come after the loops above, since the enter label is among the texts they blank.
    SetText(m_pEnterLabel, MenuText(kPanelTextEnter));
}

// ---- the contests and the list ----

void One_Competition_Type::SetContests()
{
    // Both lists are rebuilt from g_vecGameMatch, so positions and pointers taken from them
    // earlier no longer hold.
    m_upcoming.clear();
    m_running.clear();
    m_bHasRunning = false;
    const int64_t now = Game::SecondsNow();
    for (const GameMatch& m : g_vecGameMatch) {
        // A personal panel takes the matches of kind 0, a guild panel those that IsGuildMatch
        // accepts.
        if (IsPersonal() ? m.Kind() != 0 : !IsGuildMatch(m))
            continue;
        newContest c;
        c.m_name = MatchName(m);
        c.m_reward = std::to_string(m.round.values[GameMatchRound::kWonSet + 3]);
        c.m_loserReward = std::to_string(m.round.values[GameMatchRound::kLostSet + 3]);
        FillContestValues(c, m);
        c.m_start = m.time1;
        c.m_end = m.time2;
        // The start counts as running and the end does not: a contest from 100 to 200 runs at 100
        // and at 199, but not at 200.
        if (c.m_start <= now && now < c.m_end) {
            m_running.push_back(std::move(c));
            m_bHasRunning = true;
        } else {
            m_upcoming.push_back(std::move(c));
        }
    }
}

// A single contest needs no dot, as there is nothing to page through: counts of 0 and 1 show none,
// 3 shows three, and a count above kDots shows them all.
void One_Competition_Type::ShowDots(int count)
{
    const int shown = count == 1 ? 0 : std::min(count, kDots);
    for (int k = 0; k < kDots; ++k)
        SetClipVisible(m_pDots[k], k < shown);
}

void One_Competition_Type::SetEnterLook(int frame)
{
    SetClipFrame(m_pEnterLook, frame);
}

// Loads the panel. SetContests goes first, because the arrows, the enter look, the dots and the
// scrolled list all depend on how many contests it found.
void One_Competition_Type::SetCMPData()
{
    SetContests();
    const int n = int(Shown().size());
    SetClipVisible(m_pBtnLeft, n >= 2);
    SetClipVisible(m_pBtnRight, n >= 2);
    SetEnterLook(n == 0 ? kPanelLookDisabled : kPanelLookNormal);
    ShowDots(n);
    InitContestTypeBook();
    SetText(m_pRewardHeading, MenuText(kPanelTextRewardsHeading));
}

// Binds the scrolled list to the contests now shown. SetCMPData calls it on loading and UpdateList
// whenever a contest starts or ends, so it must cope with being run again on a list already in
// use.
void One_Competition_Type::InitContestTypeBook()
{
    m_book.ResetBook();
    // The last argument is true on the first call only; m_bBookRegistered remembers that across
    // later rebuilds.
    m_book.SetCommonInfo(m_pMenu, this, &One_Competition_Type::FillContestTypeSlot,
                         &One_Competition_Type::ClearContestTypeSlot, !m_bBookRegistered);
    m_bBookRegistered = true;
    m_book.m_pTouchArea = m_pListArea;
    m_book.SetItemCount(int(Shown().size()));
    fplayer::character* group = FindUnder("huadongquyu.donghuazhuti");
    if (m_book.m_itemCount == 0) {
        // No contest left: the cards of the last list go, none can be current.
        SetClipVisible(group, false);
        for (ListSlot& s : m_slots)
            s.item = -1;
        return;
    }
    SetClipVisible(group, true);
    m_book.m_pListClip = group;
    m_book.m_pSlotClip0 = group ? FindUnder("Project01", group) : nullptr;
    m_book.m_pSlotClip1 = group ? FindUnder("Project02", group) : nullptr;
    m_book.SetAxis(1);
    m_book.m_scrollBar.SetMovemode(1);
    m_book.m_slotCount = kSlots;
    m_book.m_slotRows = kSlots;
    // One card makes up the visible part, although kSlots clips exist to scroll through.
    m_book.m_visibleRows = 1;
    m_book.m_perRow = 1;
    // Without the group there is nothing to scroll. The book then has a null list clip, which
    // Update checks before it asks for the scroll position.
    if (!group)
        return;
    m_book.UpdateAnimstartAndItemwidth();
    m_book.InitAnimStart();
    m_book.InitFirstItemIdx();
    m_book.UpdateMoveScope();
    m_book.ShowResItem();
}

// The list's callback that puts contest number item on card number slot. It returns item + 1 on
// every path, also when nothing was filled. The index stored in s.item is what GetCurrentChoose
// later reads back to find the current contest.
int One_Competition_Type::FillContestTypeSlot(int slot, int item, int)
{
    const std::vector<newContest>& shown = Shown();
    if (slot < 0 || slot >= kSlots)
        return item + 1;
    ListSlot& s = m_slots[slot];
    // A card past the list keeps what it showed, out of sight.
    SetClipVisible(s.slot, item >= 0 && item < int(shown.size()));
    if (item < 0 || item >= int(shown.size()))
        return item + 1;
    const newContest& c = shown[size_t(item)];
    SetText(s.txt01, FillText(MenuText(kPanelTextSlotFirst), {""}, 511).c_str());
    // Filled in two steps: the reward is first joined with the medal picture, then that piece goes
    // into the winner's sentence. The loser's text is built the same way.
    const std::string winner = FillText(MenuText(kPanelTextWinnerMedals), {FillText(kPanelMedalFormat, {c.m_reward}, 511)}, 511);
    const std::string loser = FillText(MenuText(kPanelTextLoserMedals), {FillText(kPanelMedalFormat, {c.m_loserReward}, 511)}, 511);
    SetText(s.txt03, (winner + "  " + loser).c_str());
    // A mode without a record is named by the contest itself rather than left blank.
    std::string modeText = c.m_name;
    // Several records can share a mode id, and the loop does not stop at the first, so the last
    // match gives both the name and the icon.
    if (Game* game = Game::getInstance())
        for (const _st_game_mode_data& r : game->GetGameModeInfo())
            if (int32_t(r.modeId) == c.m_modeId) {
                modeText = FillText("%s", {CStringManager::GetString(r.nameKey.c_str())}, 511);
                s.icon = r.text3;
            }
    SetText(s.txt02, modeText.c_str());
    s.item = item;
    return item + 1;
}

// Tells how much of the view x0..x1 a card at s0..s1 fills, from 0 to 1. For a view of 100..300, a
// card at 200..400 gives 100 / 200 = 0.5 and one at 350..550 gives 0. A card lying wholly inside
// the view counts as 1 even when it is narrower.
float One_Competition_Type::Coverage(int x0, int x1, int s0, int s1)
{
    if (s0 > x1 || s1 < x0)
        return 0.0f;
    if ((s0 <= x0 && s1 >= x1) || (x0 <= s0 && x1 >= s1))
        return 1.0f;
    const int w = x1 - x0;
    return w > 0 ? float(std::min(x1, s1) - std::max(x0, s0)) / float(w) : 0.0f;
}

// Finds the current contest from where the cards stand on the screen, so it follows a drag without
// being told. The first card that fills the view wins at once, otherwise the one that fills most
// of it. The result is the contest index on the card, not the card's number; it is -1 for a card
// without a contest, and 0 when no card is in view.
int One_Competition_Type::GetCurrentChoose()
{
    const int x0 = GetCharacterWorldPosX(m_pListArea);
    const int x1 = x0 + PanelClipWidth(m_pListArea);
    int best = -1;
    float bestCoverage = 0.0f;
    for (int i = 0; i < kSlots; ++i) {
        fplayer::character* slot = m_slots[i].slot;
        if (!slot)
            continue;
        const int s0 = GetCharacterWorldPosX(slot);
        const float c = Coverage(x0, x1, s0, s0 + PanelClipWidth(slot));
        if (c >= 1.0f)
            return m_slots[i].item;
        // Strictly greater, so of two cards that fill the view equally the earlier one stays
        // chosen.
        if (c > bestCoverage) {
            bestCoverage = c;
            best = i;
        }
    }
    return best < 0 ? 0 : m_slots[best].item;
}

// Hours are not folded into days: 90061 seconds give "25:01:01". Negative input gives "00:00:00".
std::string One_Competition_Type::TimeText(int64_t seconds)
{
    if (seconds < 0)
        seconds = 0;
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds % 3600 / 60), static_cast<long long>(seconds % 60));
    return text;
}

// The sentence for the panel's kind is itself put into a common frame text.
std::string One_Competition_Type::NoContestText() const
{
    const int none = IsPersonal() ? kPanelTextNoPersonalContest : kPanelTextNoGuildContest;
    return FillText(MenuText(kPanelTextNoContest), {MenuText(none)}, 511);
}

// m_current counts within the running contests while there are any, otherwise within the upcoming
// ones. Null when it is negative or past the end. The pointer refers into the vector, so use it
// before the lists change again.
const newContest* One_Competition_Type::CurrentContest() const
{
    if (m_current < 0)
        return nullptr;
    if (m_bHasRunning)
        return m_current < int(m_running.size()) ? &m_running[size_t(m_current)] : nullptr;
    return m_current < int(m_upcoming.size()) ? &m_upcoming[size_t(m_current)] : nullptr;
}

// ---- per frame ----

void One_Competition_Type::Update(int ms)
{
    DlgBase::Update(ms);
    UpdateList(ms);
    // Done after UpdateList, which may have rebuilt the list. With no contests the arrows stay as
    // they were set before.
    if (m_book.m_pListClip && m_book.m_itemCount > 0) {
        SetClipVisible(m_pBtnLeft, !m_book.IsOnMostLeft());
        SetClipVisible(m_pBtnRight, !m_book.IsOnMostRight());
    }
}

// Runs each frame in a fixed order: move contests between the lists by the clock, find the current
// card, then set the countdown and the enter button for it. m_bCanEnter is decided anew on every
// call, and EnterCurrentContest relies on it.
void One_Competition_Type::UpdateList(int)
{
    const int64_t now = Game::SecondsNow();
    bool changed = false;
    const auto ended = [now](const newContest& c) { return c.m_end <= now; };
    if (std::any_of(m_running.begin(), m_running.end(), ended)) {
        m_running.erase(std::remove_if(m_running.begin(), m_running.end(), ended), m_running.end());
        changed = true;
    }
    // A contest that starts now goes to the end of the running list. Erasing already yields the
    // next element, so the iterator advances only in the other branch.
    for (auto it = m_upcoming.begin(); it != m_upcoming.end();) {
        if (it->m_start <= now && now < it->m_end) {
            m_running.push_back(std::move(*it));
            it = m_upcoming.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    // CurrentContest picks its list by this flag, so it must be brought up to date before anything
    // below uses it.
    m_bHasRunning = !m_running.empty();
    if (changed) {
        ShowDots(int(Shown().size()));
        InitContestTypeBook();
        // Written here because the branch for m_current == -1 below returns without touching the
        // time text, which would leave the old countdown standing.
        if (Shown().empty())
            SetText(m_pTime, NoContestText().c_str());
    }
    // Asked only after a possible rebuild, since that changes which contest each card carries.
    const int chosen = GetCurrentChoose();
    if (chosen != m_current) {
        for (fplayer::character* dot : m_pDots)
            SetClipFrame(dot, kPanelDotNormal);
        // Every contest can be current (the one shown is the one entered); only four have a dot.
        m_current = chosen;
        if (chosen >= 0 && chosen < kDots)
            SetClipFrame(m_pDots[chosen], kPanelDotCurrent);
    }
    // The chosen card carries no contest, so there are no times to count down to.
    if (m_current == -1) {
        m_bCanEnter = false;
        SetEnterLook(kPanelLookDisabled);
        return;
    }
    const newContest* c = CurrentContest();
    // CurrentContest gives null when the chosen index lies outside its list, which is handled like
    // a contest that is over.
    if (!c || now >= c->m_end) {
        m_bCanEnter = false;
        SetEnterLook(kPanelLookDisabled);
        SetText(m_pTime, NoContestText().c_str());
    } else if (now < c->m_start) {
        m_bCanEnter = false;
        SetEnterLook(kPanelLookDisabled);
        SetText(m_pTime, FillText(MenuText(kPanelTextStartsIn), {TimeText(c->m_start - now)}, 511).c_str());
    } else {
        m_bCanEnter = true;
        // Only the disabled look is replaced. Setting the normal look on every frame would wipe
        // out the pressed look while a finger is still down.
        if (m_pEnterLook && m_pEnterLook->get_current_frame() == kPanelLookDisabled)
            SetEnterLook(kPanelLookNormal);
        SetText(m_pTime, FillText(MenuText(kPanelTextEndsIn), {TimeText(c->m_end - now)}, 511).c_str());
    }
}

// ---- touches ----

bool One_Competition_Type::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (!ch)
        return false;
    // A disabled enter button shows no reaction to the press.
    if (ch == m_pBtnBoard)
        SetClipFrame(m_pBtnBoard, 1);
    else if (ch == m_pBtnEnter && m_pEnterLook && m_pEnterLook->get_current_frame() != kPanelLookDisabled)
        SetEnterLook(kPanelLookPressed);
    return false;
}

bool One_Competition_Type::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (!ch)
        return false;
    // The contest can end while the button is held. UpdateList has then set the disabled look, and
    // the release must not turn it back to normal.
    if (ch == m_pBtnBoard)
        SetClipFrame(m_pBtnBoard, 0);
    else if (ch == m_pBtnEnter && m_pEnterLook && m_pEnterLook->get_current_frame() != kPanelLookDisabled)
        SetEnterLook(kPanelLookNormal);
    return false;
}

bool One_Competition_Type::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (!ch)
        return false;
    if (ch == m_pBtnBoard) {
        OpenWeekBoard();
        return true;
    }
    // Passed on whatever the button looks like; EnterCurrentContest itself checks whether entering
    // is possible.
    if (ch == m_pBtnEnter) {
        EnterCurrentContest();
        return true;
    }
    return false;
}

void One_Competition_Type::OpenWeekBoard()
{
    if (m_pParentDlg)
        m_pParentDlg->Show(false);
    LGM* lgm = LGM::s_instance.get();
    // The cast gives null for a missing dialog as well as for one of another type, so the one test
    // below covers both.
    auto* honour = lgm ? dynamic_cast<DlgRankHonor*>(lgm->GetDlg(LGM::DLG_RANK_HONOR)) : nullptr;
    if (honour)
        honour->ShowTarRankDetail(IsPersonal() ? 42 : 43, lgm->GetDlg(LGM::DLG_AQUARIUM), 0);
}

// Returns true with the reason in message when the player may not enter a guild contest. When
// entry is allowed, message is left untouched.
bool One_Competition_Type::GuildRefusal(std::string& message) const
{
    CGameSession* session = CGameSession::s_instance.get();
    vkrn::vkrn_client* client = session ? &session->m_client : nullptr;
    const GUILD* guild = client ? client->GetCurUserGuild() : nullptr;
    // A missing session ends up here too, as it leaves guild null. Past this return client is
    // known to be set, which the use of it below depends on.
    if (!guild || guild->id == 0) {
        message = FillText(MenuText(kPanelTextNoGuild), {}, 127);
        return true;
    }
    // The flag lifts only the rule on length of membership; being in a guild is still required.
    if (g_disable_judge_guild_member_days)
        return false;
    const long days = GetTimeIntervalDays(long(client->GetCurUser().GetJoinTime()), Game::SecondsNow());
    // The limit itself is enough: with a limit of 3, two days are refused and three are accepted.
    if (days < g_days_judge_guild_member) {
        message = FillText(MenuText(kPanelTextGuildTooRecent), {g_days_judge_guild_member}, 127);
        return true;
    }
    return false;
}

// Checks from the cheapest to the last question: a running contest, the guild, the level, the
// passport. Each refusal shows its box and returns, so only a player who passes them all reaches
// the waiting dialog.
void One_Competition_Type::EnterCurrentContest()
{
    // m_current may index m_running only while contests are running, so the flag and the range are
    // tested together before the access below.
    if (!m_bCanEnter || m_current == -1 || !m_bHasRunning || m_current >= int(m_running.size()))
        return;
    std::string message;
    if (!IsPersonal() && GuildRefusal(message)) {
        sessionui::ShowBoxForm(10, message, nullptr);
        return;
    }
    const newContest& c = m_running[size_t(m_current)];
    Game* game = Game::getInstance();
    if (!game)
        return;
    const _st_game_mode_data* mode = game->GetGameModeInfoInMax(uint32_t(c.m_modeId));
    const int level = game->GetCurUser() ? game->GetCurUser()->m_level : 0;
    // A mode without a record sets no level limit. A missing user counts as level 0 and fails any
    // limit above that.
    if (mode && level < mode->requiredLevel) {
        sessionui::ShowBoxForm(10, FillText(MenuText(kPanelTextLevelTooLow), {mode->requiredLevel}, 127), nullptr);
        return;
    }
    // Stored before the passport question, so the contest's settings are already in place when the
    // purchase box opens.
    game->SetGameInfoEx(ContestGameInfo(c, mode, true), true);
    LGM* lgm = LGM::s_instance.get();
    if (IsPassportLocked(c.m_modeId)) {
        const _st_passport_info& pass = game->m_mapPassport[c.m_modeId];
        // The price is first put into the text for its currency, and that piece then goes into the
        // question shown in the box.
        const std::string passText =
            FillText(MenuText(pass.currency ? kPanelTextPassGold : kPanelTextPassPlain), {pass.price}, 127);
        auto* home = lgm ? dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM)) : nullptr;
        sessionui::ShowBoxForm(30, FillText(MenuText(kPanelTextPass), {passText}, 511),
                               home ? new CallbackFuncMember<DlgAquarium>(&DlgAquarium::CallbackBuyModePassport, home)
                                    : nullptr);
        return;
    }
    auto* waiting = lgm ? dynamic_cast<DlgWaiting*>(lgm->GetDlg(LGM::DLG_WAITING)) : nullptr;
    // Leaves before the parent is hidden, so the player keeps the contest page when there is no
    // waiting dialog.
    if (!waiting)
        return;
    waiting->EnterState(1);
    waiting->SetLastDlg(m_pParentDlg);
    waiting->Show(true);
    if (m_pParentDlg)
        m_pParentDlg->Show(false);
}

// ---- pictures ----

void One_Competition_Type::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // Reward rows take the ids from 0 and cards those from kSlotAreaIds. The two ranges must not
    // overlap, because displayCallback tells the areas apart by id alone.
    for (int k = 0; k < kRewardRows; ++k)
        AddDisplayCallback(callback, m_rewardRows[k].callback, k);
    for (int k = 0; k < kSlots; ++k)
        AddDisplayCallback(callback, m_slots[k].callback, kSlotAreaIds + k);
}

// Undoes the numbering of RegisterDisplayCallback: kSlotAreaIds + 2 draws the icon of m_slots[2],
// which FillContestTypeSlot stored. An id outside both ranges draws nothing.
void One_Competition_Type::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    if (id >= 0 && id < kRewardRows) {
        DrawReward(x, y, w, h, id, colour);
        return;
    }
    if (id < kSlotAreaIds || id >= kSlotAreaIds + kSlots)
        return;
    DrawImage(m_slots[id - kSlotAreaIds].icon.c_str(), x, y, w, h, nullptr);
}
