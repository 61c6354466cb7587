/*
 * Stores what the server and the portal report about leaderboards and answers questions on ranks,
 * rewards and week trophies. Pages of ranks go into the detail that Game keeps per board and
 * period, where SetDetailCount works out how long the list is; friends' ranks and rewards are held
 * by the manager. Rewards travel from AskRewards through CallbackGetRankReward and OnRewardsReply
 * to SetData, which builds the reward lines from them. The week trophy lookups match a user's rank
 * against the rules FindReward returns, so they need the rewards first. End times and the retry
 * delay read the same clock, s_clock.
 */
#include "Game/menu/CRankMgr.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/AccountRecords.h"
#include "Game/game/Game.h"
#include "Game/game/Honours.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/DlgNewCompetition.h"
#include "Game/menu/DlgOtherAquarium.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/thread/Logger.h"
#include "vkrn_client/User.h"
#include "vkrn_client/vkrn_client.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

constexpr int kTrophyLastWeekAttr = 39;
constexpr int kTrophyThisWeekAttr = 40;
constexpr int kRankCap = 999;
constexpr int kDayText = 2180;
constexpr int kHourText = 2178;
constexpr size_t kEndTextBytes = 63;

time_t WallClock()
{
    return std::time(nullptr);
}

vkrn::vkrn_client* RankClient()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? &session->m_client : nullptr;
}

// The user whose aquarium is shown: the visited owner, else the player.
_UserId ShownTrophyUser()
{
    Game* game = Game::getInstance();
    if (game && game->m_bVisitingOtherAquarium)
        if (LGM* lgm = LGM::s_instance.get())
            if (auto* visit = dynamic_cast<DlgOtherAquarium*>(lgm->GetDlg(LGM::DLG_OTHER_AQUARIUM)))
                return visit->GetOwnerGuid();
    // Also reached during a visit when the visited aquarium's dialog cannot be found.
    vkrn::vkrn_client* client = RankClient();
    return client ? client->GetCurUser().m_userId : _UserId();
}

// Compares boards, week, end time and the number of rules, in order, but not what the rules
// contain. OnRewardsReply uses the answer only to set the retry delay; a good reply is stored
// either way.
bool SameRewards(const std::vector<LBReward>& a, const std::vector<LBReward>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].lb_ids != b[i].lb_ids || a[i].is_last_week != b[i].is_last_week ||
            a[i].lb_end_time != b[i].lb_end_time || a[i].rules.size() != b[i].rules.size())
            return false;
    return true;
}

} // namespace

CRankMgr::Clock CRankMgr::s_clock = &WallClock;

bool SequenceFriendRank(const USER_RANK_SCORE_INFO& a, const USER_RANK_SCORE_INFO& b)
{
    // Compared as unsigned, so a negative rank sorts behind the positive ones.
    return uint32_t(a.rank) < uint32_t(b.rank);
}

rank_detail_info* CRankMgr::GetRankDetailInfo(unsigned board, unsigned period)
{
    Game* game = Game::getInstance();
    return game ? game->GetRankDetailInfo(board, period) : nullptr;
}

// Replaces the board's whole list. Friends with rank 0 are unranked and left out, and equal ranks
// keep the order in which they came.
void CRankMgr::PushbackFriendRank(unsigned board, const std::vector<USER_RANK_SCORE_INFO>& records)
{
    std::vector<USER_RANK_SCORE_INFO> ranked;
    for (const USER_RANK_SCORE_INFO& record : records)
        if (record.rank != 0)
            ranked.push_back(record);
    std::stable_sort(ranked.begin(), ranked.end(), SequenceFriendRank);
    m_friendRank[board] = std::move(ranked);
}

void CRankMgr::PushBackRankDetail(unsigned board, unsigned period, unsigned requested, unsigned start,
                                  const std::vector<USER_RANK_SCORE_INFO>& records)
{
    rank_detail_info* detail = GetRankDetailInfo(board, period);
    if (!detail)
        return;
    // Rows are keyed by rank, so when two records share a rank the later one stays.
    for (const USER_RANK_SCORE_INFO& record : records) {
        st_score_info& row = detail->details[record.rank];
        row.bLoad = true;
        row.info = record;
    }
    // The start goes before the requested number here, the reverse of this method's own
    // parameters; both are unsigned, so a swap would still compile.
    SetDetailCount(board, period, start, requested, records.size());
}

// Clears the load mark on rows that are still blank, so that they can be asked for again after a
// failed request. Rows that already hold a member or a rank keep theirs. Requests above 1000 are
// refused, which bounds the loop.
void CRankMgr::FailRankDetail(unsigned board, unsigned period, unsigned requested, unsigned start)
{
    rank_detail_info* detail = GetRankDetailInfo(board, period);
    if (!detail || requested > unsigned(kRankCap) + 1)
        return;
    for (unsigned rank = start; rank < start + requested; ++rank) {
        auto it = detail->details.find(int(rank));
        if (it != detail->details.end() && it->second.info.members.empty() && it->second.info.rank == 0)
            it->second.bLoad = false;
    }
}

void CRankMgr::SetDetailCount(unsigned board, unsigned period, unsigned start, unsigned requested, size_t received)
{
    rank_detail_info* detail = GetRankDetailInfo(board, period);
    if (!detail)
        return;
    // The server's start and the rows received are counted wide: the last rank of a page may lie
    // past what an int holds, and the count is held to that.
    const int64_t from = start, got = int64_t(received);
    int64_t count = 0;
    // The page around the player's own rank. Starting at 1000 or later, its rows are listed behind
    // the first 999: start 5000 with 8 rows gives 1007. Starting earlier, it counts to its last
    // row, so start 20 with 5 rows gives 24, unless a full page raises that to 999.
    if (requested == unsigned(rank_data_num_close_to_me)) {
        int fillLimit = kRankCap;
        if (from >= kRankCap + 1) {
            count = got + kRankCap;
        } else {
            fillLimit = int(from);
            count = from + got - 1;
            if (got == int64_t(requested) && count < kRankCap)
                count = kRankCap;
        }
        // Adds blank rows for the ranks before the page; try_emplace leaves rows that have already
        // arrived untouched.
        for (int rank = 1; rank <= fillLimit; ++rank)
            detail->details.try_emplace(rank);
    } else {
        // A full page means that more may follow, so the list is taken to reach 999. A short page
        // marks the end: start 17 with 3 rows gives 19.
        count = got == int64_t(requested) ? kRankCap : from + got - 1;
    }
    detail->totalCount = int(std::clamp<int64_t>(count, 0, std::numeric_limits<int32_t>::max()));
}

int CRankMgr::GetRankListIdxBy(int board) const
{
    const Game* game = Game::getInstance();
    if (!game)
        return -1;
    for (size_t i = 0; i < game->m_vecLeaderboardViews.size(); ++i)
        for (const SUB_LEADERBOARD& sub : game->m_vecLeaderboardViews[i].subs)
            if (sub.leaderboard_id == board)
                return int(i);
    return -1;
}

int CRankMgr::GetRankType(int board) const
{
    const int view = GetRankListIdxBy(board);
    const Game* game = Game::getInstance();
    if (view < 0 || !game)
        return -1;
    // A view's number1 holds its class id. The result is the position of that class in the list,
    // not the id itself.
    const int32_t classId = game->m_vecLeaderboardViews[size_t(view)].number1;
    for (size_t i = 0; i < game->m_vecLeaderboardClasses.size(); ++i)
        if (int32_t(game->m_vecLeaderboardClasses[i].class_id) == classId)
            return int(i);
    return -1;
}

// Remembers the shown user's rank on the week trophy board, along with whose rank it is, so
// GetWeekTrophyIdx can tell whether it applies. If the user is not among the records, the earlier
// values stay.
void CRankMgr::RefreshTrophyRank(unsigned board, unsigned period, const std::vector<USER_RANK_SCORE_INFO>& records)
{
    if (board != rank_board_week_trophy)
        return;
    const _UserId shown = ShownTrophyUser();
    for (const USER_RANK_SCORE_INFO& record : records) {
        for (const auto& member : record.members) {
            if (member.first != shown)
                continue;
            if (period == 0) {
                m_myTrophyRank = record.rank;
                m_myTrophyUser = shown;
            } else {
                m_myLastTrophyRank = record.rank;
                m_myLastTrophyUser = shown;
            }
            return;
        }
    }
}

int CRankMgr::GetWeekTrophyIdx(const _UserId& user, bool lastWeek) const
{
    int rank = 0;
    const _UserId& known = lastWeek ? m_myLastTrophyUser : m_myTrophyUser;
    if (!user.empty() && user == known) {
        rank = lastWeek ? m_myLastTrophyRank : m_myTrophyRank;
    } else {
        // For another user the rank comes from the cached user's attributes; without them there is
        // no trophy index.
        vkrn::vkrn_client* client = RankClient();
        vkrn::User* cached = client ? client->GetUser(user, true) : nullptr;
        if (!cached)
            return -1;
        const auto it = cached->m_attrs.find(lastWeek ? kTrophyLastWeekAttr : kTrophyThisWeekAttr);
        if (it == cached->m_attrs.end())
            return -1;
        rank = SessionAttrInt(it->second);
    }
    const LBReward* reward = FindReward(int(rank_board_week_trophy), lastWeek);
    if (!reward || reward->rules.empty() || rank < 1)
        return -1;
    // The first rule that reaches the rank wins: with values 1, 3 and 10, rank 2 gives index 1 and
    // rank 11 gives -1. The rules have to be in rising order.
    for (size_t i = 0; i < reward->rules.size(); ++i)
        if (reward->rules[i].type == 1 && reward->rules[i].value >= rank)
            return int(i);
    return -1;
}

int CRankMgr::GetWeekTrophyId(const _UserId& user, bool lastWeek) const
{
    const int index = GetWeekTrophyIdx(user, lastWeek);
    if (index >= 0 && size_t(index) < m_weekTrophyIds.size())
        return int(m_weekTrophyIds[size_t(index)]);
    return default_week_trophy_npc_id;
}

bool CRankMgr::IsShowWeekTrophyInAquarium(int honour, int week) const
{
    if (!m_bShowWeekTrophy)
        return false;
    if (honour < 1)
        return true;
    if (week < 0)
        return false;
    // The better the trophy, the fewer honours outrank it: index 0 shows over honours up to 26,
    // index 1 up to 21 and index 5 only over 1. From index 6 the limit is negative, so the honour
    // stays.
    return honour <= 26 - 5 * week;
}

int CRankMgr::GetAquaTrophyId(int honour, int week) const
{
    if (!m_bShowWeekTrophy || !IsShowWeekTrophyInAquarium(honour, week))
        return GetHonorId(honour);
    if (week >= 0 && size_t(week) < m_weekTrophyIds.size())
        return int(m_weekTrophyIds[size_t(week)]);
    return default_week_trophy_npc_id;
}

void CRankMgr::SetData(const std::vector<LBReward>& rewards)
{
    // Stored before the reward lines are built, because InitReward reads them back through
    // FindReward.
    m_rewards = rewards;
    m_bRewardsLoaded = true;
    InitPlayerReward();
    InitGuildReward();
    LGM* lgm = LGM::s_instance.get();
    if (auto* contests = lgm ? dynamic_cast<DlgNewCompetition*>(lgm->GetDlg(LGM::DLG_NEW_COMPETITION)) : nullptr)
        contests->SetWeekData();
}

void CRankMgr::OnRewardsReply(bool ok, const std::vector<LBReward>& rewards)
{
    // Compared before SetData overwrites the stored rewards; afterwards the two would be equal.
    const bool unchanged = ok && SameRewards(rewards, m_rewards);
    if (ok)
        SetData(rewards);
    else
        LOG_W("leaderboard rewards: the portal's reply failed; the stored rewards stay");
    // A failed or unchanged reply starts the delay, so an end time already passed does not cause a
    // request on each check. New rewards set it to 0, which lets the next request go at once.
    m_rewardRetryAt = !ok || unchanged ? s_clock() + kRewardRetrySeconds : 0;
}

void CRankMgr::CallbackGetRankReward(KQP_ERROR_CODE code, const std::vector<LBReward>& rewards, void*)
{
    if (CRankMgr* ranks = CRankMgr::s_instance.get())
        ranks->OnRewardsReply(code == KQP_SUCCESS, rewards);
}

bool CRankMgr::AskRewards()
{
    ReefgemPlusWebService* portal = ReefgemPlusWebService::s_instance.get();
    if (!portal || !MayAskRewardsAgain())
        return false;
    return portal->getLBRewardsAsync(&CRankMgr::CallbackGetRankReward, nullptr);
}

bool CRankMgr::MayAskRewardsAgain() const
{
    return m_rewardRetryAt == 0 || s_clock() >= m_rewardRetryAt;
}

void CRankMgr::InitPlayerReward()
{
    InitReward(int(rank_board_week_trophy), m_playerReward);
}

void CRankMgr::InitGuildReward()
{
    InitReward(int(rank_board_guild_week_trophy), m_guildReward);
}

void CRankMgr::InitReward(int board, std::vector<st_rank_reward>& out)
{
    // A list already filled is kept, so repeated calls do not append the same lines again.
    if (!out.empty())
        return;
    const LBReward* reward = FindReward(board, false);
    if (!reward)
        return;
    CTableCache<Store>* store = DatabaseMgr::GetTable<Store>();
    for (const RewardRule& rule : reward->rules) {
        if (rule.type != 1)
            continue;
        // Each reward becomes a line of its own carrying the rule's last rank; the stable sort
        // below keeps a rule's rewards in their given order.
        for (const Reward& r : rule.rewards) {
            st_rank_reward line;
            line.type = r.type;
            line.rankLimit = rule.value;
            line.id = r.id;
            line.quantity = r.quantity;
            if (r.type == 3 && store)
                if (const Store* row = store->GetEntry(uint32_t(r.id)))
                    line.goods = *row;
            out.push_back(line);
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const st_rank_reward& a, const st_rank_reward& b) { return a.rankLimit < b.rankLimit; });
}

const LBReward* CRankMgr::FindReward(int board, bool lastWeek) const
{
    for (const LBReward& reward : m_rewards)
        if (reward.lb_ids.count(board) && reward.is_last_week == lastWeek)
            return &reward;
    return nullptr;
}

std::string CRankMgr::RankEndTimeText(long remaining)
{
    if (remaining < 0)
        remaining = 0;
    long days = remaining / 86400;
    long hours = (remaining % 86400) / 3600;
    // Rounds up to the next hour once a full minute is left over: 3660 seconds give 2 hours and
    // 3659 give 1. Under a minute the text is empty.
    if (remaining % 3600 > 59)
        ++hours;
    bool showDays = remaining >= 86400;
    // Rounding can reach 24 hours, which becomes a day: 86399 seconds read as 1 day and 0 hours.
    if (hours > 23) {
        hours -= 24;
        ++days;
        showDays = true;
    }
    const bool spaces = CStringManager::m_nLanguage != 8 && CStringManager::m_nLanguage != 9;
    std::string text;
    if (showDays) {
        text += FillText(MenuText(kDayText), {int(days)}, 63);
        if (spaces)
            text += ' ';
    }
    if (hours > 0 || showDays) {
        text += FillText(MenuText(kHourText), {int(hours)}, 63);
        if (spaces)
            text += ' ';
    }
    return FillText("%s", {text}, kEndTextBytes);
}

void CRankMgr::SetRankEndTime(long endTime, fplayer::character* text, BaseMenu* menu)
{
    if (!menu || !text)
        return;
    // An end time of 0 means there is none and blanks the text. One that has passed is held at 0
    // seconds left, which also comes out empty.
    if (endTime == 0) {
        menu->SetSWFText(text, "", eng::video::SColor(0), false);
        return;
    }
    const std::string shown = RankEndTimeText(endTime - long(s_clock()));
    menu->SetSWFText(text, shown.c_str(), eng::video::SColor(0), false);
}

// Only reports, and counts last week's rewards too, unlike the rank page's method of the same
// name, which skips them and sends a request.
bool CRankMgr::IsRankReachedEndTime() const
{
    const time_t now = s_clock();
    for (const LBReward& reward : m_rewards)
        if (reward.lb_end_time >= 1 && time_t(reward.lb_end_time) <= now)
            return true;
    return false;
}
