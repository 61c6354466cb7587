// One mode ball: its clips, and what the mode choice shows on it for a mode (name, lock and its
// reason, energy cost, challenges left, new mark, rank medal).
#include "Game/menu/DlgNewGameMode.h"

#include "Game/Network/CGameSession.h"
#include "Game/data/AchievementRecord.h"
#include "Game/game/Game.h"
#include "Game/game/GameModeRules.h"
#include "Game/game/GameModes.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/NewModeTips.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <cstdlib>
#include <string>

namespace {

// Ids handed to CStringManager::GetString. The lock level, passport, cost, checkpoint and rank
// texts then go through FillText, which puts the value into them.
constexpr int kClosedLockText = 344;
constexpr int kLevelLockText = 213;
constexpr int kPassportGoldText = 943;
constexpr int kPassportText = 942;
constexpr int kChallengeLabelText = 2052;
constexpr int kCostText = 2061;
constexpr int kCheckpointText = 1217;
constexpr int kRankTitleTab3Text = 1908;
constexpr int kRankTitleText = 1885;
constexpr int kRankText = 641;
constexpr int kUnrankedText = 650;

// A null root gives null without a search, so init can look up a child of a clip the movie lacks
// and just get null back.
fplayer::character* ModeBallChild(fplayer::character* root, const char* path)
{
    return root ? RoradeVO::Find(path, root) : nullptr;
}

// The user-count badge's frame and text by bucket of the count.
struct ModeCountBucket {
    // Inclusive upper bound: a count equal to it still belongs to this bucket.
    unsigned upTo;
    int frame;
    int text;
    bool counted;
};
// SetCount takes the first bucket whose bound is not below the count, so the rows must stay in
// ascending order; the last bound is the largest unsigned value, so every count finds a row. A
// count of 10 takes frame 2 with the number filled in, 11 takes frame 2 with a fixed text, and 61
// takes frame 0.
const ModeCountBucket kModeCountBuckets[] = {
    {10, 2, 1482, true},
    {30, 2, 1442, false},
    {60, 1, 1443, false},
    {~0u, 0, 1444, false},
};

// The achievement's name that unlocks a mode.
std::string ModeAchievementName(int modeId)
{
    // Gives an empty string when there is no game or the mode has no entry in the achievement map,
    // which leaves the lock's text blank.
    Game* game = Game::getInstance();
    if (!game)
        return "";
    auto it = game->m_mapModeAchievement.find(unsigned(modeId));
    if (it == game->m_mapModeAchievement.end())
        return "";
    return AchievementNameText(it->second);
}

} // namespace

// Only forgets the clip pointers and goes back to the defaults (locked, -1 challenges); the clips
// themselves are not hidden or cleared.
void _st_new_mode::reset()
{
    *this = _st_new_mode();
}

// Does nothing until init has set the menu; a null text clears the clip.
void _st_new_mode::Text(fplayer::character* ch, const char* text) const
{
    if (ch && menu)
        menu->SetSWFText(ch, text ? text : "", eng::video::SColor(0));
}

// A null ball leaves the earlier state untouched. Otherwise it looks up the clips by path and puts
// them into the blank state that a later SetPerModeInfo builds on.
void _st_new_mode::init(BaseMenu* owner, fplayer::character* ball)
{
    if (!ball)
        return;
    // Must come before the Text calls at the end, which draw nothing without a menu.
    menu = owner;
    root = ball;
    btnMode = ModeBallChild(root, "btnmode");
    light = ModeBallChild(root, "bglight");
    displayCallback = ModeBallChild(root, "displaycallback");
    lock = ModeBallChild(root, "bglock");
    bigLock = ModeBallChild(root, "bgbiglock");
    // Searched inside the lock clip, so the lock has to be looked up first; the badge's text
    // depends on its badge in the same way.
    lockText = ModeBallChild(lock, "txtlock");
    name = ModeBallChild(root, "txtgamemodename");
    gray = ModeBallChild(root, "bggray");
    light2 = ModeBallChild(root, "bglight01");
    name2 = ModeBallChild(root, "txtgamemodename01");
    shadow = ModeBallChild(root, "bgshadow");
    power = ModeBallChild(root, "bgpower");
    costText = ModeBallChild(root, "txtFrequency01");
    countBadge = ModeBallChild(root, "bgplayernumber");
    countText = ModeBallChild(countBadge, "txtnumber");
    newMark = ModeBallChild(root, "bgnews");
    rankButton = ModeBallChild(root, "bg01.btnrank");
    rankTitle = ModeBallChild(root, "txtrank01");
    rankValue = ModeBallChild(root, "txtrank02");
    rankMedal = ModeBallChild(root, "bgstar");
    checkpoint = ModeBallChild(root, "bgcheckpoint");
    checkpointText = ModeBallChild(root, "bgcheckpoint.text");
    rankPanel = ModeBallChild(root, "bg01");
    subtitlePanel = ModeBallChild(root, "bg02");
    subtitleBack = ModeBallChild(root, "bg02.bg");
    subtitle = ModeBallChild(root, "txtgamemodename_subtitle");
    black = ModeBallChild(root, "bgblack");
    rankFrame = ModeBallChild(root, "bg02.bg01");
    wood = ModeBallChild(root, "bgwood");
    countBadge2 = ModeBallChild(root, "bgcishunumber");
    countBadge2Text = ModeBallChild(root, "bgcishunumber.text");
    challengeLabel = ModeBallChild(root, "txtFrequency");
    challengeCount = ModeBallChild(root, "txtnumber01");
    // These stay hidden until a fill or SetCount shows them. The battery clip is not kept in a
    // field, so it is looked up here just to be hidden.
    for (fplayer::character* ch : {light, gray, ModeBallChild(root, "bgBattery"), power, newMark, rankPanel, countBadge2,
                                   challengeLabel, challengeCount})
        SetClipVisible(ch, false);
    for (fplayer::character* ch : {countBadge, rankMedal}) {
        SetClipFrame(ch, 0);
        SetClipVisible(ch, false);
    }
    SetClipFrame(rankButton, 0);
    for (fplayer::character* ch : {lockText, name, name2, costText})
        Text(ch, "");
}

// Wipes the previous mode's texts, since a ball is filled again for other modes; the challenge
// label gets its fixed wording here and is shown or hidden later.
void _st_new_mode::InitModeTxt()
{
    for (fplayer::character* ch : {name2, name, rankTitle, rankValue, subtitle, countBadge2Text, challengeCount})
        Text(ch, "");
    Text(challengeLabel, CStringManager::GetString(kChallengeLabelText));
}

// Uses the menu stored by init, not the argument. A count of zero hides the badge, and nothing
// happens unless both the badge and its text exist.
void _st_new_mode::SetCount(BaseMenu*, unsigned n)
{
    if (!countBadge || !countText)
        return;
    SetClipVisible(countBadge, true);
    if (n == 0) {
        SetClipVisible(countBadge, false);
        Text(countText, "");
        return;
    }
    for (const ModeCountBucket& b : kModeCountBuckets) {
        if (n > b.upTo)
            continue;
        SetClipFrame(countBadge, b.frame);
        const char* text = CStringManager::GetString(b.text);
        Text(countText, b.counted ? FillText(text, {n}).c_str() : text);
        return;
    }
}

// Reads the locked flag, so the lock state must be worked out first. A locked ball shows no rank
// at all, and a rank below 1 reads as unranked.
void _st_new_mode::SetRankInfo(int rank, bool rankTab)
{
    if (locked) {
        Text(rankTitle, "");
        Text(rankValue, "");
        return;
    }
    Text(rankTitle, CStringManager::GetString(rankTab ? kRankTitleTab3Text : kRankTitleText));
    if (rank >= 1)
        Text(rankValue, FillText(CStringManager::GetString(kRankText), {rank}).c_str());
    else
        Text(rankValue, CStringManager::GetString(kUnrankedText));
}

// The name has two alternative clips; filling one clears the other so that both never show at
// once.
void _st_new_mode::setText(const char* text, bool second)
{
    Text(second ? name2 : name, text);
    Text(second ? name : name2, "");
}

void _st_new_mode::setLightEffectVisible(bool visible)
{
    SetClipVisible(light2, visible);
    SetClipVisible(shadow, visible);
}

// Applies one value to all of these without looking at the mode, so true also shows the locks, the
// new mark and the medal until SetPerModeInfo sets them again.
void _st_new_mode::SetElementsVisibleForCreatMap(bool visible)
{
    for (fplayer::character* ch : {rankButton, newMark, checkpoint, rankMedal, subtitle, rankTitle, rankValue, bigLock,
                                   lock, countBadge, power, wood, black})
        SetClipVisible(ch, visible);
}

// ---- the screen's side of a ball ----

void DlgNewGameMode::SetPerModeInfo(int position, int slot)
{
    Game* game = Game::getInstance();
    const std::vector<_st_game_mode_data>* list = ModeList();
    if (slot < 0 || slot >= kBalls || !list || !game)
        return;
    // The -1 asks for the current tab. With no record at this position the ball keeps what it
    // showed before.
    const int index = GetVecModeIndex(position, -1);
    if (index < 0)
        return;
    const _st_game_mode_data& record = (*list)[size_t(index)];
    _st_new_mode& ball = m_balls[slot];
    // Drops the entry of the mode this ball showed before. If it held mode 9 and now gets mode 32,
    // mode 9 must no longer lead to this clip. The loop stops right after the erase because the
    // iterator is no longer valid.
    for (auto it = m_modeBalls.begin(); it != m_modeBalls.end(); ++it)
        if (it->second == ball.root) {
            m_modeBalls.erase(it);
            break;
        }
    m_modeBalls[int(record.modeId)] = ball.root;
    ball.InitModeTxt();

    const int chapter = game->m_selectedChapter;
    // Shown only for a mode that has levels in the selected chapter and still has some unfinished.
    const bool checkpoint =
        game->HasGameLevel(chapter, int(record.modeId)) && !game->IsFinishAllGameLevel(chapter, int(record.modeId));
    // The level index counts from zero, so index 4 is shown as 5.
    if (checkpoint)
        ball.Text(ball.checkpointText,
                  FillText(CStringManager::GetString(kCheckpointText),
                           {game->GetUnlockGameLevelIndex(chapter, int(record.modeId)) + 1})
                      .c_str());
    const char* name = CStringManager::GetString(record.text5.c_str());
    const bool hasSubtitle = !record.text6.empty();
    const char* subtitle = hasSubtitle ? CStringManager::GetString(record.text6.c_str()) : "";
    SetClipVisible(ball.subtitleBack, hasSubtitle);
    SetClipVisible(ball.checkpoint, checkpoint);

    // This call also draws the lock clips. It must precede the black cover and the challenge count
    // below, which both read the locked flag.
    ball.locked = IsModeLocked(position, slot);
    ball.rankBoard = record.value56;
    SetPerModeRankInfo(ball.rankBoard, 0, slot);
    SetClipVisible(ball.black, ball.locked);
    ball.Text(ball.name2, "");
    ball.Text(ball.name, name);
    ball.Text(ball.subtitle, subtitle);

    // Energy cost, while no room is being created.
    auto cost = game->m_userPower.modeCosts.find(int(record.modeId));
    // The energy flag is only raised here, never lowered, so one costly mode is enough to set it.
    // The text also needs the entry's costs flag: a cost of 5 without it raises the flag but
    // leaves the text empty.
    if (!g_isCreateMap && cost != game->m_userPower.modeCosts.end()) {
        if (cost->second.cost >= 1)
            m_energyFlag = true;
        if (cost->second.cost >= 1 && cost->second.costs) {
            // The literals are split after the escapes because a hex escape swallows every hex
            // digit that follows, and the f of "font" is one.
            const std::string green = "\x12" "font color='#00ff00'" "\x13" + std::to_string(cost->second.cost) +
                                      "\x12" "/font" "\x13";
            ball.Text(ball.costText, FillText(CStringManager::GetString(kCostText), {green}).c_str());
        } else {
            ball.Text(ball.costText, "");
        }
    } else {
        ball.Text(ball.costText, "");
    }

    // New mark.
    const GameRoomUser* user = game->GetCurUser();
    // A mode can be new only if its required level lies above the starting threshold and the user
    // has reached that level but is still below the tip's maximum level.
    bool isNew = false;
    if (user && record.requiredLevel > unlock_new_mode_orig_level && user->m_level < show_new_mode_tip_max_level &&
        user->m_level >= record.requiredLevel) {
        kqv::string_t<64> key;
        GetNewModeTipConfigStr(&record, key);
        char value[16];
        // The mark needs a stored value that reads as 0; when the lookup fails the mode does not
        // count as new.
        isNew = LGM::GetLocalConfig(key.c_str(), value) && std::atoi(value) == 0;
    }
    SetClipVisible(ball.newMark, isNew);

    // Challenges left.
    ball.remainingChallenges = -1;
    // A locked mode, or one without an entry, keeps -1 and hides both clips. Use beyond the limit
    // counts as none left: 3 used of 5 leaves 2, and 7 of 5 leaves 0.
    auto challenge = game->m_mapChalngTimes.find(record.modeId);
    const bool showChallenges = !ball.locked && challenge != game->m_mapChalngTimes.end();
    if (showChallenges) {
        const auto& c = challenge->second;
        ball.remainingChallenges = c.used > c.limit ? 0 : int32_t(c.limit - c.used);
        ball.Text(ball.challengeCount, std::to_string(unsigned(ball.remainingChallenges)).c_str());
    }
    SetClipVisible(ball.challengeLabel, showChallenges);
    SetClipVisible(ball.challengeCount, showChallenges);
}

bool DlgNewGameMode::IsModeLocked(int position, int slot)
{
    // Returns the lock state and draws its reason on the ball as well. A bad slot or position
    // returns false and leaves the clips alone.
    const std::vector<_st_game_mode_data>* list = ModeList();
    if (!list || slot < 0 || slot >= kBalls)
        return false;
    const int index = GetVecModeIndex(position, -1);
    if (index < 0)
        return false;
    const _st_game_mode_data& record = (*list)[size_t(index)];
    const int modeId = int(record.modeId);
    // The leading colons pick the free function, which takes an index in the mode list; the plain
    // name would find this member, which takes a position and a slot.
    const bool locked = ::IsModeLocked(index);
    const bool tutorial = IsTuitionLocked(modeId);
    _st_new_mode& ball = m_balls[slot];
    // A tutorial lock uses the big lock alone: the small lock's text and colours are skipped here
    // and the clip is hidden at the end.
    SetClipVisible(ball.bigLock, tutorial);
    if (ball.lock && !tutorial && ball.lockText) {
        fplayer::character* blue = RoradeVO::Find("bgblue", ball.lock);
        fplayer::character* red = RoradeVO::Find("bgred", ball.lock);
        fplayer::character* green = RoradeVO::Find("bggreen", ball.lock);
        // A required level of -1 marks a closed mode, shown in blue with a fixed text and no
        // further reason.
        if (record.requiredLevel == -1) {
            ball.Text(ball.lockText, CStringManager::GetString(kClosedLockText));
            SetClipVisible(blue, true);
            SetClipVisible(red, false);
            SetClipVisible(green, false);
        } else {
            // Only the first reason that applies is shown: level, then achievement, then passport
            // price.
            const bool levelLocked = IsLevelLocked(index);
            const bool achieveLocked = !levelLocked && IsAchieveLocked(modeId);
            std::string text;
            Game* game = Game::getInstance();
            // Without a game this is an empty iterator, so it may be compared only after the check
            // of game below.
            auto passport = game ? game->m_mapPassport.find(modeId) : std::map<int, _st_passport_info>::iterator();
            if (levelLocked) {
                text = FillText(CStringManager::GetString(kLevelLockText), {record.requiredLevel});
            } else if (achieveLocked) {
                text = ModeAchievementName(modeId);
            } else if (game && passport != game->m_mapPassport.end() && passport->second.needsPassport) {
                const int id = passport->second.currency ? kPassportGoldText : kPassportText;
                text = FillText(CStringManager::GetString(id), {passport->second.price});
            }
            ball.Text(ball.lockText, text.c_str());
            SetClipVisible(blue, false);
            // Level and achievement locks are green. Otherwise red means the passport is still
            // lacking, and green is the remaining case.
            if (levelLocked || achieveLocked) {
                SetClipVisible(red, false);
                SetClipVisible(green, true);
            } else {
                const bool passportLocked = IsPassportLocked(modeId);
                SetClipVisible(red, passportLocked);
                SetClipVisible(green, !passportLocked);
            }
        }
    }
    // The text and colours above are set even for an open mode; this line decides whether they are
    // seen.
    SetClipVisible(ball.lock, locked && !tutorial);
    return locked;
}

// Expects ascending thresholds, each inclusive. With 3, 10 and 50, rank 3 gives frame 0, rank 10
// gives 1, rank 50 gives 2, and rank 51 or 0 gives -1.
int DlgNewGameMode::RankMedalFrame(int rank, int t1, int t2, int t3)
{
    if (rank >= 1 && rank <= t1)
        return 0;
    if (rank > t1 && rank <= t2)
        return 1;
    if (rank > t2 && rank <= t3)
        return 2;
    return -1;
}

void DlgNewGameMode::SetPerModeRankInfo(int board, int, int slot)
{
    if (slot < 0 || slot >= kBalls)
        return;
    _st_new_mode& ball = m_balls[slot];
    // The game keeps no leaderboard groups yet, so no board has a medal to show: the medal and
    // the rank frame stay hidden, as for a board of no group.
    (void)board;
    // The medal is already hidden by init, but the rank frame is not, so this call is what hides
    // it.
    SetClipVisible(ball.rankMedal, false);
    SetClipVisible(ball.rankFrame, false);
}
