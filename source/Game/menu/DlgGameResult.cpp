/*
 * Plays the settlement after a match: it reveals score, gold and experience in turn, fills the
 * experience bar level by level and then shows the buttons. Init finds the clips and clears the
 * progress flags, Show loads the values to start from, and Update drives the steps with one shared
 * timer, m_stepTimer. Counting waits until g_bRefreshExpValue is true. In each update the roll
 * ranges are prepared first, then the win is decided along with the contest rewards, and only then
 * are the numbers written. Clicking a button jumps over the remaining counting through
 * EndCounting.
 */
#include "Game/menu/DlgGameResult.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/data/GameMatch.h"
#include "Game/data/ShopRows.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/GameConfig.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/GameModes.h"
#include "Game/game/MoneyChecks.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgGamePodium.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/ShopItemNames.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/http/ParamList.h"
#include "base/thread/System.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "vkrn_client/ClientSettings.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>
#include <cstdio>

namespace {

// The frame is also the state: SetResultButtonState puts a button on it and ButtonEnabled reads it
// back, so a press look must not replace it.
constexpr int kResultDisabledFrame = 3;
// This table and the next are indexed by the BTN_ values, so the order of their entries must match
// that enum.
constexpr const char* kResultButtonNames[] = {"btnnextgame05", "btnnextgame02", "btnnextgame01", "btnnextgame03"};
constexpr int kResultButtonTexts[] = {148, 166, 134, 155};
// The settlement's tutorial and the steps that point at it.
constexpr int kSettlementTutorial = 9;

Game* ResultGame()
{
    return Game::IsHaveInstance() ? Game::getInstance() : nullptr;
}

int ResultMode()
{
    Game* game = ResultGame();
    return game ? game->GetGameModeID() : 0;
}

GameRoomUser* ResultUser()
{
    Game* game = ResultGame();
    return game ? game->GetCurUser() : nullptr;
}

bool ResultBossMode(int mode)
{
    return mode >= 38 && mode <= 41;
}

bool ResultInContest()
{
    Game* game = ResultGame();
    return game && game->IsInContest();
}

// The current user's deduction in the boss results (boss modes only).
int ResultBossDeduction()
{
    Game* game = ResultGame();
    const GameRoomUser* user = ResultUser();
    // Outside the boss modes, 38 to 41, the deduction is 0 and WriteGold leaves the amount as it
    // is.
    if (!game || !user || !ResultBossMode(ResultMode()))
        return 0;
    for (const Game::_st_boss_result& r : game->m_vecBossResult)
        if (r.player == user->m_userId)
            return r.valueA;
    return 0;
}

// The game's double-experience and double-gold records among its owned auras.
constexpr int kDoubleExpAura = 3;
// Both aura numbers are used as indexes into m_auraOwned.
constexpr int kDoubleGoldAura = 4;
// The share tip's text and the key that keeps it hidden once a photo was shared.
constexpr int kShareTipText = 162;
constexpr const char* kShareTipKey = "hide_share_weibo_tip";
// Names of the contest reward kinds 1 .. 3 and the money type each amount is written in.
constexpr int kRewardNameText[] = {0, 211, 1390, 1483};
// Indexed by reward kind like the names above, so a new currency needs an entry in both tables.
// RewardAmountText reads it only from REWARD_REEFGEM to REWARD_MEDALS; an item's amount is written
// as a plain number.
constexpr int kRewardMoneyType[] = {2, 3, 4, 6};

// The contest the room is for (its attribute 13), or null.
const GameMatch* ResultContest()
{
    Game* game = ResultGame();
    if (!game)
        return nullptr;
    bool present = false;
    const int id = RoomIntAttr(game->m_gameInfo.m_attrs, 13, &present);
    // A room without the attribute asks for contest 0.
    return Game::GameMatchCost(present ? id : 0);
}

std::string RewardAmountText(const DlgGameResult::_st_contest_reward& reward)
{
    if (reward.kind >= DlgGameResult::REWARD_REEFGEM && reward.kind <= DlgGameResult::REWARD_MEDALS)
        return GetMoneyTextOrAvatarName(kRewardMoneyType[reward.kind], reward.count).c_str();
    return DlgBase::GetNumTxtWest(reward.count);
}

bool ResultClipDone(fplayer::character* clip)
{
    // Frames count from 0, so a clip of 20 frames is done on frame 19. A missing clip is not done,
    // which keeps callers from acting on null.
    return clip && clip->get_current_frame() >= clip->get_frame_count() - 1;
}

void ResultPlayFromStart(fplayer::character* clip)
{
    if (!clip)
        return;
    clip->m_visible = true;
    RoradeVO::GotoFrame(clip, 0, true, -1);
}

void ResultSetShown(fplayer::character* clip, bool shown)
{
    if (clip)
        clip->m_visible = shown;
}

int ResultMoneyOf(const GameRoomUser* user, int which)
{
    if (!user)
        return 0;
    // Any value other than COUNT_GOLD gives the experience; a missing user gives 0 for both.
    return which == DlgGameResult::COUNT_GOLD ? user->m_money : user->m_exp;
}

// The score: the board row of the watched player (observers) or of the hero.
int ResultBoardScore()
{
    PlayGround* ground = MatchPlayGround();
    CGameSession* session = CGameSession::s_instance.get();
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    if (!ground || !session || !objects)
        return 0;
    const uint64_t guid = IsGameObserver() ? objects->GetFocusHeroGuid() : objects->GetHeroGuid();
    // The board knows players by user id and the object manager knows them by guid, so each row is
    // matched through its room member. Rows whose user the room does not find are skipped, and 0
    // is returned when none matches.
    for (const ScoreBoardMember& row : ground->m_scoreBoard) {
        const GameRoomUser* member = session->m_gameRoom.GetGameRoomUser(row.userId);
        if (member && member->m_guid == guid)
            return row.score;
    }
    return 0;
}

int ResultBarFrame(int frames, int exp, int expNext)
{
    if (frames <= 1)
        return 0;
    // A level without a next step fills the bar instead of dividing by nothing.
    if (expNext <= 0)
        return frames - 1;
    // The half rounds to the nearest frame, and the minimum holds the bar at its end when exp
    // exceeds expNext. With 101 frames, 30 of 120 gives 25 + 0.5, cut to frame 25.
    return std::min(frames - 1, int(double(frames - 1) * double(exp) / double(expNext) + 0.5));
}

} // namespace

// ---- the result group ----

void DlgGameResult::st_result_group::init(BaseMenu* owner, fplayer::character* bg)
{
    // Clears the clips and mode data of an earlier init. The menu has to be stored after this,
    // because reset replaces the whole group, menu included.
    reset();
    menu = owner;
    // Without the background the clips stay null, which is why the group's other methods test each
    // clip before using it.
    if (!bg)
        return;
    const auto find = [bg](const char* name) { return RoradeVO::Find(name, bg); };
    txtscore = find("txtscore");
    txtmode = find("txtmode");
    txtscore01 = find("txtscore01");
    txtrank = find("txtrank");
    txtrank01 = find("txtrank01");
    bgnewrecord[0] = find("bgnewrecord01");
    bgnewrecord[1] = find("bgnewrecord02");
    bgtime = find("bgtime");
    txttime = bgtime ? RoradeVO::Find("txttime", bgtime) : nullptr;
    animtwoexp = find("animtwoexp");
    animtwogold = find("animtwogold");
    txttitle01 = find("txttitle01");
    txtinfo01 = find("txtinfo01");
    txtinfo05 = find("txtinfo05");
    animlvup = find("animlvup");
    animlv = find("animlv");
    txtnowlv = find("txtnowlv");
    bgexp = find("bgexp");
    bghead = find("bghead");
    displaycallback_mode = find("displaycallback_mode");
    displaycallback02 = find("displaycallback02");
    txttitle02 = find("txttitle02");
    txtinfo02 = find("txtinfo02");
    displaycallback01 = find("displaycallback01");
    displaycallback03 = find("displaycallback03");
    txttitle03 = find("txttitle03");
    txttitle04 = find("txttitle04");
    txtinfo03 = find("txtinfo03");
    txtinfo04 = find("txtinfo04");
    btncamera = find("btncamera");
    chatbubble = find("chatbubble");
    for (fplayer::character* clip : {bgnewrecord[0], bgnewrecord[1], animtwoexp, animtwogold})
        ResultSetShown(clip, false);
    shareTip.root = chatbubble;
    shareTip.init(owner, kShareTipKey);
    Game* game = ResultGame();
    if (!game)
        return;
    // UpdateRankRecord plays the new record mark when this flag is true, so one left from an
    // earlier match has to go.
    game->m_bRankImproved = false;
    game->IsRankListObtained();
    // The current mode's record; the one for the room's user number wins.
    const int mode = game->GetGameModeID();
    for (const _st_game_mode_data& record : game->GetGameModeInfo()) {
        if (int(record.modeId) != mode)
            continue;
        modeName = CStringManager::GetString(record.nameKey.c_str());
        modeIcon = record.text3;
        leaderBoardId = record.value56;
        typeAboveTwo = record.value24 > 2;
        // If no record fits the player number, the loop runs to its end and the last record of
        // this mode stands.
        if (record.maxUsers == g_waitingroom_max_player_num)
            break;
    }
}

void DlgGameResult::st_result_group::reset()
{
    *this = st_result_group();
}

void DlgGameResult::st_result_group::initText(BaseMenu& menu)
{
    const eng::video::SColor plain(0);
    if (txtmode)
        menu.SetSWFText(txtmode, modeName.c_str(), plain);
    if (txtrank)
        menu.SetSWFText(txtrank, CStringManager::GetString(typeAboveTwo ? 1908 : 1885), plain);
    if (txtscore)
        menu.SetSWFText(txtscore, CStringManager::GetString(161), plain);
    if (txttitle01)
        menu.SetSWFText(txttitle01, CStringManager::GetString(183), plain);
    for (fplayer::character* value : {txtinfo01, txtinfo05})
        if (value)
            menu.SetSWFText(value, "", plain);
}

void DlgGameResult::st_result_group::UpdateRankRecord(BaseMenu& menu)
{
    // A mode without a leader board, a contest or a hidden rank label leaves the rank alone.
    // WriteFinalTexts and UpdateScore show that label under the same conditions.
    if (!leaderBoardId || ResultInContest() || !txtrank || !txtrank->m_visible)
        return;
    Game* game = ResultGame();
    const bool improved = game && game->m_bRankImproved;
    // Only a difference between the mark and the flag is acted on; otherwise the animation would
    // start again on each update.
    if (fplayer::character* mark = bgnewrecord[1]; mark && mark->m_visible != improved) {
        if (improved)
            ResultPlayFromStart(mark);
        else
            mark->m_visible = false;
    }
    if (!txtrank01)
        return;
    // Asked again on each update, so a rank that changes while the screen is open is shown.
    // Anything below 1 counts as no rank and gets text 650 instead of a number.
    const int32_t rank = game ? game->GetMyRank(uint32_t(leaderBoardId), 0) : 0;
    const std::string text =
        rank >= 1 ? FillText(CStringManager::GetString(641), {rank}) : CStringManager::GetString(650);
    menu.SetSWFText(txtrank01, text.c_str(), eng::video::SColor(0));
}

void DlgGameResult::st_result_group::SetIncreaseItemVisible(bool visible)
{
    const GameRoomUser* user = ResultUser();
    // The match's item message: its id, then its count.
    const int id = user ? user->m_itemCount1 : 0;
    const int count = user ? user->m_itemCount2 : 0;
    // Asking for the item to be visible is not enough: without a user or with a count of 0 the
    // line is hidden and the icon cleared, just as if false had been passed.
    if (!visible || !user || count == 0) {
        itemIcon.clear();
        ResultSetShown(txttitle02, false);
        ResultSetShown(txtinfo02, false);
        return;
    }
    const bool pearl = id == int(g_pearl_item_id);
    // An empty icon name makes displayCallback draw nothing, so items other than pearls show text
    // only.
    itemIcon = pearl ? "shell.png" : "";
    kqv::string_t<512> itemName;
    GetItemAttriName(id, itemName);
    const std::string name = itemName.c_str();
    const eng::video::SColor plain(0);
    if (menu && txttitle02)
        menu->SetSWFText(txttitle02, FillText(CStringManager::GetString(1894), {name}).c_str(), plain);
    if (menu && txtinfo02) {
        // Pearls get their number followed by an inline picture; other items get number and name
        // without a space between them. The escape \x12 ends at the i of img because that is no
        // hex digit; a letter from a to f in that place would become part of the escape.
        const std::string amount = pearl ? FillText("%d\x12img src='texture/2d/symbol/pearl.png'/\x13", {count})
                                         : FillText("%d%s", {count, name});
        menu->SetSWFText(txtinfo02, amount.c_str(), plain);
    }
    ResultSetShown(txttitle02, true);
    ResultSetShown(txtinfo02, true);
}

void DlgGameResult::st_result_group::ShowContestClips(bool shown)
{
    for (fplayer::character* clip :
         {displaycallback01, displaycallback03, txttitle03, txttitle04, txtinfo03, txtinfo04})
        ResultSetShown(clip, shown);
}

void DlgGameResult::st_result_group::UpdateRecordAnim()
{
    // A visible mark is caught one frame before its end and held on the last one: with 20 frames,
    // reaching frame 18 parks it on 19. Without this the animation could run past its end between
    // two updates.
    for (fplayer::character* mark : bgnewrecord)
        if (mark && mark->m_visible && mark->get_current_frame() >= mark->get_frame_count() - 2)
            RoradeVO::GotoFrame(mark, mark->get_frame_count() - 1, false, -1);
}

// ---- the dialog ----

DlgGameResult::DlgGameResult(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent)
{
}

bool DlgGameResult::Init()
{
    DlgBase::Init();
    ResultSetShown(FindUnder("animeresult.bg01"), false);
    m_group.init(m_pMenu, FindUnder("animeresult.bg"));
    // Has to follow the group's init, which finds the clips this call hides.
    m_group.SetIncreaseItemVisible(false);
    ResultSetShown(m_group.bghead ? FindUnder("bgvip", m_group.bghead) : nullptr, false);
    m_animResult = FindUnder("animeresult");
    m_bgResult = FindUnder("bgresult");
    fplayer::character* result = FindUnder("result");
    ResultSetShown(result ? FindUnder("bggroup", result) : nullptr, false);
    if (result)
        RoradeVO::GotoFrame(result, 0, false, -1);
    FindButtons(result);
    m_trophyHelp.panel = result ? FindUnder("bgtrophyexplain", result) : nullptr;
    m_trophyHelp.init(m_pMenu);
    m_bgtime = result ? FindUnder("bgtime", result) : FindUnder("bgtime");
    ResultSetShown(m_bgtime, false);
    m_txttime = m_bgtime ? FindUnder("txttime", m_bgtime) : nullptr;
    fplayer::character* stars = FindUnder("animetstar03");
    for (int i = 0; i < 2; ++i) {
        m_stars[i] = stars ? FindUnder(i == 0 ? "bgstar01" : "bgstar02", stars) : nullptr;
        ResultSetShown(m_stars[i], false);
    }
    // These flags hold the progress of the settlement. Show does not clear them, so a dialog that
    // is hidden and shown again goes on from where it was instead of counting anew.
    m_begun = m_levelAnimBegun = m_levelAnimDone = false;
    m_countingDone = m_countingPrepared = false;
    m_scoreShown = m_goldShown = m_expShown = m_buttonsShown = false;
    m_resultDecided = m_contestShown = false;
    m_contest = nullptr;
    m_contestGold = 0;
    m_contestRewards.clear();
    // Update holds its timer at zero until this turns true, so the numbers do not start on values
    // from before the refresh.
    g_bRefreshExpValue = false;
    RegisterChNewPos(FindUnder("bgcamera"), ADJUST_TOP_RIGHT);
    RegisterChNewPos(FindUnder("bgopen01"), ADJUST_TOP_RIGHT);
    ResultSetShown(FindUnder("bgblue"), false);
    ResultSetShown(FindUnder("bgtop"), false);
    ShowScoreLabels(false);
    // On this sale channel the camera clips are hidden, and with them the way to share a photo.
    if (fplayer::character* groupBg = FindUnder("animeresult.bg"); groupBg && _app_sale_channel == "android_tencent") {
        ResultSetShown(FindUnder("bgcameragroup", groupBg), false);
        ResultSetShown(FindUnder("bgcamera", groupBg), false);
    }
    _InitText();
    Show(false);
    // Comes after the clips have been found, because it hands the score text and the main menu
    // button to the tutorial and skips those that are null.
    RegisterTutorialClips();
    return true;
}

void DlgGameResult::RegisterTutorialClips()
{
    TuitionMgr* tuition = TuitionMgr::s_instance.get();
    if (!tuition)
        return;
    const eng::core::vector2d<float> none(0, 0);
    // The same empty vector serves as each position argument below. Step 11 points at the score
    // and step 12 at the main menu button; ShowResultButton moves the tutorial to step 11.
    const struct {
        int step;
        fplayer::character* clip;
    } targets[] = {{11, m_group.txtscore01}, {12, m_buttons[BTN_MAIN_MENU]}};
    for (const auto& t : targets) {
        if (!t.clip)
            continue;
        std::vector<fplayer::character*> responding = {t.clip};
        tuition->InitResponseCh(kSettlementTutorial, t.step, this, t.clip, &responding, none, false, false, false, none,
                                false, false, none);
    }
}

void DlgGameResult::FindButtons(fplayer::character* result)
{
    for (int b = 0; b < BTN_NUM; ++b) {
        // A missing parent leaves the button, its look and its text null together, and each later
        // use tests for that.
        m_buttons[b] = result ? FindUnder(kResultButtonNames[b], result) : nullptr;
        m_buttonFrames[b] = m_buttons[b] ? FindUnder("bg", m_buttons[b]) : nullptr;
        m_buttonTexts[b] = m_buttons[b] ? FindUnder("txtnextgame", m_buttons[b]) : nullptr;
    }
    // Stays hidden unless ShowResultButton picks the compact layout, where it is the one button
    // offered.
    ResultSetShown(m_buttons[BTN_SCORE_TABLE], false);
    if (m_buttonFrames[BTN_SCORE_TABLE])
        RoradeVO::GotoFrame(m_buttonFrames[BTN_SCORE_TABLE], 0, false, -1);
}

void DlgGameResult::_InitText()
{
    const eng::video::SColor plain(0);
    if (fplayer::character* title = FindUnder("bgtop.text"))
        m_pMenu->SetSWFText(title, CStringManager::GetString(1396), plain);
    for (int b = 0; b < BTN_NUM; ++b)
        if (m_buttonTexts[b])
            m_pMenu->SetSWFText(m_buttonTexts[b], CStringManager::GetString(kResultButtonTexts[b]), plain);
    if (fplayer::character* share = FindUnder("bgcamera.text"))
        m_pMenu->SetSWFText(share, CStringManager::GetString(54), plain);
    for (fplayer::character* mark : m_group.bgnewrecord)
        if (fplayer::character* text = mark ? FindUnder("txtNicework01", mark) : nullptr)
            m_pMenu->SetSWFText(text, CStringManager::GetString(163), plain);
    // Empties the gold and experience texts too, so Show writes both again after calling
    // _InitText.
    m_group.initText(*m_pMenu);
    // The gold value is empty again: the next gold is written whatever it was before.
    m_lastGold = -1;
}

void DlgGameResult::ShowScoreLabels(bool shown)
{
    for (fplayer::character* clip : {m_group.txtscore, m_group.txtscore01, m_group.txtrank, m_group.txtrank01})
        ResultSetShown(clip, shown);
}

void DlgGameResult::SetExpBar(int exp, int expNext)
{
    // Sets the bar at once, without playing it; UpdateLevelAnim is what moves it gradually.
    if (m_group.animlv)
        RoradeVO::GotoFrame(m_group.animlv, ResultBarFrame(m_group.animlv->get_frame_count(), exp, expNext), false, -1);
}

void DlgGameResult::Show(bool show)
{
    // Has to be read before DlgBase::Show changes the shown state. Showing a dialog that is
    // already open therefore skips the whole setup below.
    const bool opening = show && !IsShow();
    // The screen's own frames first: opening puts its clips back on their first frames.
    DlgBase::Show(show);
    if (opening) {
        _InitText();
        // A fresh settlement starts without rewards; one shown again keeps what it built.
        if (!m_begun)
            m_contestRewards.clear();
        // Before the result is decided m_contestShown has no meaning yet, so the contest clips are
        // left alone until UpdateResultSound has run.
        if (m_resultDecided)
            m_group.ShowContestClips(m_contestShown);
        const eng::video::SColor plain(0);
        fplayer::character* result = FindUnder("result");
        // A settlement that has begun is put straight into its final look, with the background on
        // its last frame. A fresh one starts the result animation and keeps the background hidden
        // until the first Update plays it.
        if (m_begun) {
            for (const char* path : {"bggold", "bg.bgexp", "bg.bghead"})
                ResultSetShown(result ? FindUnder(path, result) : nullptr, true);
            ResultSetShown(FindUnder("bgtop"), true);
            if (m_bgResult) {
                m_bgResult->m_visible = true;
                RoradeVO::GotoFrame(m_bgResult, m_bgResult->get_frame_count() - 1, false, -1);
            }
            PlayGround* ground = MatchPlayGround();
            if (ground && ground->BreakRecord())
                ResultSetShown(m_group.bgnewrecord[0], true);
        } else {
            ResultPlayFromStart(m_animResult);
            if (m_bgResult) {
                RoradeVO::GotoFrame(m_bgResult, 0, false, -1);
                m_bgResult->m_visible = false;
            }
        }
        Hero* hero = ObjectMgr::FindHero();
        // With the level animation over, the bar and level come from the hero's current values: 70
        // is the experience, 72 the amount for the next level and 3 the level.
        if (m_levelAnimDone && hero) {
            SetExpBar(hero->GetInt32Value(70), hero->GetInt32Value(72));
            if (m_group.txtnowlv)
                m_pMenu->SetSWFText(m_group.txtnowlv, GetNumTxtWest(hero->GetInt32Value(3)).c_str(), plain);
        }
        if (m_countingDone)
            ShowResultButton(true);
        const GameRoomUser* user = ResultUser();
        // Until then the values saved in m_lastExp are shown, because they are where
        // UpdateLevelAnim starts its rise towards the hero's current ones. Opened without a hero
        // or a user, the screen keeps its old values.
        if (!m_levelAnimDone && hero && user) {
            m_levelShown = user->m_lastExp[SAVED_LEVEL];
            m_savedExp = user->m_lastExp[SAVED_EXP];
            m_savedExpNext = user->m_lastExp[SAVED_EXP_NEXT];
            if (m_group.txtnowlv)
                m_pMenu->SetSWFText(m_group.txtnowlv, GetNumTxtWest(m_levelShown).c_str(), plain);
            WriteExp(user->m_exp);
            WriteGold(user->m_lastExp[SAVED_GOLD]);
            SetExpBar(m_savedExp, m_savedExpNext);
        }
        // Taken on each opening. UpdateCalculate derives the digits of the rolling score from it,
        // and UpdateScore writes it as the final number.
        m_score = ResultBoardScore();
        // Kept until the next opening: ButtonEnabled and ClickNextGame use this stored answer
        // rather than asking the game again.
        m_canPlayAgain = CanPlayModeAgain();
        if (m_buttonFrames[BTN_NEXT_GAME])
            RoradeVO::GotoFrame(m_buttonFrames[BTN_NEXT_GAME], m_canPlayAgain ? 0 : kResultDisabledFrame, false, -1);
    }
}

void DlgGameResult::WriteGold(int gold)
{
    // The boss deduction cannot push the amount below zero: 100 gold less 30 is written as 70, and
    // less 150 as 0.
    gold = std::max(0, gold - ResultBossDeduction());
    // Called on each update, so an unchanged amount is not written again. Since amounts are at
    // least 0, the -1 set by _InitText matches none of them and forces the next write.
    if (!m_group.txtinfo01 || gold == m_lastGold)
        return;
    m_lastGold = gold;
    m_pMenu->SetSWFText(m_group.txtinfo01, GetMoneyTextOrAvatarName(2, gold).c_str(), eng::video::SColor(0));
}

void DlgGameResult::WriteExp(int exp)
{
    if (!m_group.txtinfo05)
        return;
    const std::string text = FillText("+%s", {GetMoneyTextOrAvatarName(1, exp).c_str()});
    m_pMenu->SetSWFText(m_group.txtinfo05, text.c_str(), eng::video::SColor(0));
}

void DlgGameResult::Update(int ms)
{
    DlgBase::Update(ms);
    if (!m_begun) {
        if (fplayer::character* over = FindUnder("animeresult.animetgameover.txtgameover"))
            m_pMenu->SetSWFText(over, CStringManager::GetString(272), eng::video::SColor(0));
        ResultSetShown(FindUnder("bgtop"), true);
        m_begun = true;
        // The result animation stays: its group holds every number the screen counts, and hiding
        // it would leave the player a screen without score, gold or experience.
        ResultPlayFromStart(m_bgResult);
    } else if (m_bgResult && m_bgResult->get_play_state() == fplayer::character::PLAY && ResultClipDone(m_bgResult)) {
        RoradeVO::GotoFrame(m_bgResult, m_bgResult->get_current_frame(), false, -1);
        m_stepTimer = 0;
        UpdateShareTip();
    }
    PlayGround* ground = MatchPlayGround();
    const int remaining = _default_result_wait_time - (ground ? ground->m_sinceGameOver : 0);
    // Whole seconds are shown, so 4999 ms reads 4. Division cuts towards zero, which turns
    // everything down to -999 into 0; beyond that the text is left as it was instead of turning
    // negative.
    if (remaining >= -999) {
        char text[16];
        std::snprintf(text, sizeof(text), "%d", remaining / 1000);
        // ShowResultButton shows one of the two clock clips depending on the layout, and only a
        // visible one is written, the dialog's own first.
        if (m_bgtime && m_bgtime->m_visible && m_txttime)
            m_pMenu->SetSWFText(m_txttime, text, eng::video::SColor(0));
        else if (m_group.bgtime && m_group.bgtime->m_visible && m_group.txttime)
            m_pMenu->SetSWFText(m_group.txttime, text, eng::video::SColor(0));
    }
    // Holding the timer at zero here makes the reveal times count from the update in which the new
    // values are ready, not from when the screen opened.
    if (!g_bRefreshExpValue) {
        m_stepTimer = 0;
        return;
    }
    // Each star plays once; it is hidden on its last frame so that it does not start over.
    for (fplayer::character* star : m_stars)
        if (star && star->m_visible && star->get_play_state() == fplayer::character::PLAY && ResultClipDone(star))
            star->m_visible = false;
    UpdateCalculate();
    m_stepTimer += ms;
    UpdateResultSound();
    // Without a play ground the result cannot be decided yet. The timer goes back to zero, so the
    // wait does not use up the time before the score.
    if (!m_resultDecided) {
        m_stepTimer = 0;
        return;
    }
    UpdateScore(ms);
    m_group.UpdateRankRecord(*m_pMenu);
    m_group.UpdateRecordAnim();
    if (m_scoreShown && m_goldShown && m_expShown)
        WriteFinalTexts();
}

void DlgGameResult::WriteFinalTexts()
{
    if (m_group.txtscore01)
        m_pMenu->SetSWFText(m_group.txtscore01, std::to_string(m_score).c_str(), eng::video::SColor(0));
    const bool contest = ResultInContest();
    ResultSetShown(m_group.txtscore, !contest);
    ResultSetShown(m_group.txtscore01, !contest);
    ResultSetShown(m_group.txtrank, m_group.leaderBoardId && !contest);
    ResultSetShown(m_group.txtrank01, m_group.leaderBoardId && !contest);
    const GameRoomUser* user = ResultUser();
    // The contest's gold is added only here: with 200 from the match and 50 from the contest,
    // UpdateScore writes 200 while counting and this line then writes 250.
    WriteGold(ResultMoneyOf(user, COUNT_GOLD) + m_contestGold);
    // Tried again on each update while the line is hidden, so an item message that arrives late
    // still gets shown.
    if (!m_group.txttitle02 || !m_group.txttitle02->m_visible)
        m_group.SetIncreaseItemVisible(true);
    WriteExp(ResultMoneyOf(user, COUNT_EXP));
    Game* game = ResultGame();
    const struct {
        fplayer::character* mark;
        int aura;
    } doubles[] = {{m_group.animtwoexp, kDoubleExpAura}, {m_group.animtwogold, kDoubleGoldAura}};
    // A double mark that is owned and has stopped is started over, which keeps it running for as
    // long as the final texts are refreshed.
    for (const auto& d : doubles)
        if (d.mark && game && game->m_auraOwned[d.aura] && d.mark->get_play_state() != fplayer::character::PLAY)
            ResultPlayFromStart(d.mark);
    if (CGameSession* session = CGameSession::s_instance.get())
        session->m_client.GetCurUserGuild();
}

void DlgGameResult::UpdateCalculate()
{
    const GameRoomUser* user = ResultUser();
    // Runs once, and only when a user is known, because the ranges for gold and experience come
    // from that user's values.
    if (m_countingPrepared || !user)
        return;
    m_countingPrepared = true;
    const int values[COUNT_NUM] = {m_score, ResultMoneyOf(user, COUNT_GOLD), ResultMoneyOf(user, COUNT_EXP)};
    for (int i = 0; i < COUNT_NUM; ++i) {
        // The random numbers get as many digits as the true value: 357 has three, so the range
        // runs from 100 up to but not including 1000. A value of 0 has one digit and rolls from 1
        // to 9.
        m_digits[i] = DigitCount(values[i]);
        m_rollLow[i] = int(std::pow(10.0, m_digits[i] - 1));
        // Ten digits reach past what an int holds: their roll ends at the largest int.
        m_rollHigh[i] = int(std::min(std::pow(10.0, m_digits[i]), double(std::numeric_limits<int>::max())));
    }
}

int DlgGameResult::DigitCount(int value)
{
    int n = 1;
    // Dividing towards zero works for both signs, so -45 has two digits. Taking the absolute value
    // first would overflow for the smallest int.
    while (value > 9 || value < -9) {
        value /= 10;
        ++n;
    }
    return n;
}

void DlgGameResult::UpdateResultSound()
{
    PlayGround* ground = MatchPlayGround();
    // The result is decided once, in the first counting update that has a play ground; later calls
    // return here.
    if (m_resultDecided || !ground)
        return;
    m_resultDecided = true;
    if (PlayGround::IsTeamMode()) {
        Hero* hero = ObjectMgr::FindHero();
        const int team = hero ? hero->GetTeamId() : 0;
        // Ranks count from 0, so 0 is the winning team. The range test has to come before the
        // array is read.
        m_won = team >= 0 && team < PlayGround::kSeats && ground->m_seatRanks[size_t(team)] == 0;
    } else {
        m_won = ground->m_scoreBoard.size() == 1;
        // The rank is read only at a seat inside the counters; otherwise none shows.
        const GameRoomUser* user = ResultUser();
        const int seat = user ? user->m_accountValue4 : -1;
        m_rank = seat >= 0 && seat < PlayGround::kSeats ? ground->m_seatRanks[size_t(seat)] + 1 : 0;
    }
    m_contestShown = ResultInContest();
    m_group.ShowContestClips(m_contestShown);
    if (m_contestShown) {
        ShowScoreLabels(false);
        // Must follow the decision above, since m_won chooses between the winner's and the loser's
        // rewards.
        BuildContestRewards();
    }
    if (ground->BreakRecord())
        ResultPlayFromStart(m_group.bgnewrecord[0]);
}

int DlgGameResult::RollValue(int which) const
{
    // A range without any width returns its lower end, because the remainder of a division by zero
    // is undefined.
    const int span = m_rollHigh[which] - m_rollLow[which];
    return m_rollLow[which] + (span > 0 ? System::Rand() % span : 0);
}

void DlgGameResult::UpdateScore(int ms)
{
    // Once counted, the numbers stay: showing the screen again does not roll them anew.
    if (m_countingDone) {
        UpdateLevelAnim(ms);
        return;
    }
    const eng::video::SColor plain(0);
    const GameRoomUser* user = ResultUser();
    // Score, gold and experience each have their own time on the shared timer. Before it the
    // labels are hidden and random numbers written; from then on the true value is written on each
    // update, while the flag lets the sound play only once.
    if (m_stepTimer < kScoreAt) {
        ShowScoreLabels(false);
        if (m_group.txtscore01)
            m_pMenu->SetSWFText(m_group.txtscore01, std::to_string(RollValue(COUNT_SCORE)).c_str(), plain);
    } else {
        if (m_group.txtscore01)
            m_pMenu->SetSWFText(m_group.txtscore01, std::to_string(m_score).c_str(), plain);
        if (!m_scoreShown) {
            m_scoreShown = true;
            SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(75), nullptr, 0);
        }
        const bool contest = ResultInContest();
        ResultSetShown(m_group.txtscore, !contest);
        ResultSetShown(m_group.txtscore01, !contest);
        ResultSetShown(m_group.txtrank, m_group.leaderBoardId && !contest);
        ResultSetShown(m_group.txtrank01, m_group.leaderBoardId && !contest);
    }
    fplayer::character* result = FindUnder("result");
    if (m_stepTimer < kGoldAt) {
        ResultSetShown(m_group.txtinfo01, false);
        ResultSetShown(m_group.txttitle01, false);
        WriteGold(RollValue(COUNT_GOLD));
        // The item line belongs to the gold step: it is hidden before that step and shown together
        // with the gold.
        if (m_group.txttitle02 && m_group.txttitle02->m_visible)
            m_group.SetIncreaseItemVisible(false);
    } else {
        WriteGold(ResultMoneyOf(user, COUNT_GOLD));
        ResultSetShown(m_group.txtinfo01, true);
        ResultSetShown(m_group.txttitle01, true);
        ResultSetShown(result ? FindUnder("bggold", result) : nullptr, true);
        if (!m_goldShown) {
            m_goldShown = true;
            m_group.SetIncreaseItemVisible(true);
            SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(76), nullptr, 0);
        }
    }
    if (m_stepTimer < kExpAt) {
        ResultSetShown(m_group.txtinfo05, false);
        WriteExp(RollValue(COUNT_EXP));
    } else {
        WriteExp(ResultMoneyOf(user, COUNT_EXP));
        for (fplayer::character* clip : {m_group.bgexp, m_group.bghead, m_group.txtinfo05})
            ResultSetShown(clip, true);
        if (!m_expShown) {
            m_expShown = true;
            Game* game = ResultGame();
            if (game && game->m_auraOwned[kDoubleExpAura])
                ResultPlayFromStart(FindUnder("animetlvtwo"));
            SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(77), nullptr, 0);
            // The stars are started here and hidden by Update once they have played through.
            for (fplayer::character* star : m_stars)
                ResultPlayFromStart(star);
        }
    }
    // Counting ends when gold and experience are both out. Resetting the timer makes the waits in
    // UpdateLevelAnim count from this moment.
    if (m_goldShown && m_expShown && !m_countingDone) {
        m_countingDone = true;
        m_stepTimer = 0;
        ResultSetShown(m_group.animlv, true);
        ResultSetShown(m_group.txtnowlv, true);
    }
    if (m_countingDone)
        UpdateLevelAnim(ms);
}

void DlgGameResult::UpdateLevelAnim(int ms)
{
    (void)ms;
    fplayer::character* burst = m_group.animlvup;
    // A finished burst is stopped on its first frame so that it does not go on repeating.
    if (burst && burst->m_visible && ResultClipDone(burst))
        RoradeVO::GotoFrame(burst, 0, false, -1);
    Hero* hero = ObjectMgr::FindHero();
    fplayer::character* bar = m_group.animlv;
    // Half a second passes before the bar moves. The animation also needs the hero, whose current
    // values are its goal, and the bar clip itself.
    if (!m_levelAnimDone && m_stepTimer >= 500 && hero && bar) {
        const int level = hero->GetInt32Value(3);
        const int exp = hero->GetInt32Value(70);
        const int expNext = hero->GetInt32Value(72);
        const int frames = bar->get_frame_count();
        if (!m_levelAnimBegun) {
            // Levels below 1, saved or current, are treated as unchanged, because no count of
            // levels to climb can be taken from them.
            const bool sameLevel = level == m_levelShown || m_levelShown < 1 || level <= 0;
            // When nothing was gained the animation is skipped, and only the one-second wait
            // before the buttons remains.
            if (exp == m_savedExp && sameLevel) {
                m_levelAnimDone = true;
                m_stepTimer = 0;
                return;
            }
            RoradeVO::GotoFrame(bar, bar->get_current_frame(), true, -1);
            m_levelAnimBegun = true;
            m_rearm = true;
        }
        // Only a rise is played: a level below the one shown has no bar to fill towards it.
        if (level > m_levelShown) {
            // Each full run of the bar raises the shown level by one and starts it again from
            // empty. From level 4 to 6 it fills twice, then the branch below stops the third run
            // at the current experience, for example at frame 25 of 101 for 30 of 120.
            if (ResultClipDone(bar) && m_rearm) {
                m_rearm = false;
                RoradeVO::GotoFrame(bar, 0, true, -1);
                if (burst && !burst->m_visible)
                    ResultPlayFromStart(burst);
                ++m_levelShown;
                if (burst)
                    SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(74), nullptr, 0);
                if (m_group.txtnowlv)
                    m_pMenu->SetSWFText(m_group.txtnowlv, GetNumTxtWest(m_levelShown).c_str(), eng::video::SColor(0));
            } else if (bar->get_play_state() == fplayer::character::PLAY &&
                       bar->get_current_frame() >= (frames - 1) / 2) {
                // Only past the middle may the next full bar count. Without this, an update that
                // still finds the bar on its last frame after the restart would add a second level
                // for the same run.
                m_rearm = true;
            }
        } else if (bar->get_current_frame() >= ResultBarFrame(frames, exp, expNext)) {
            RoradeVO::GotoFrame(bar, bar->get_current_frame(), false, -1);
            m_levelAnimDone = true;
            m_stepTimer = 0;
        }
    }
    // The buttons follow one second after the animation, or after EndCounting reset the timer; the
    // flag keeps the sound from playing again.
    if (m_levelAnimDone && !m_buttonsShown && m_stepTimer >= 1000) {
        m_buttonsShown = true;
        ShowResultButton(true);
        SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(83), nullptr, 0);
    }
}

bool DlgGameResult::CanPlayModeAgain()
{
    Game* game = ResultGame();
    const int mode = ResultMode();
    // Replay needs enough power and attempts left, and is refused on a tutorial level of a mode
    // that has its own tuition. Without a game the answer is no.
    return game && game->CheckHasEnoughPower(mode, false, nullptr) && game->CheckHasChalngTimes(mode, nullptr) &&
           !(game->m_bTutorialLevel && IsModeHasTuition());
}

int DlgGameResult::GetNextGameStrIdForPve()
{
    Game* game = ResultGame();
    GameLevelMgr* levels = game ? game->GetGameLevelMgr() : nullptr;
    GameLevelRecord* current = levels ? levels->GetCurGameLevel() : nullptr;
    const int chapter = game ? game->m_selectedChapter : 0;
    const int mode = ResultMode();
    // Text 1389 appears only when the current level is completed and the chapter still has
    // unfinished ones. These are largely the conditions under which ClickNextGame moves on to
    // another level; otherwise the button keeps its usual text 155.
    if (game && game->HasGameLevel(chapter, mode) && !game->IsFinishAllGameLevel(chapter, mode) && current &&
        current->IsCompleted())
        return 1389;
    return 155;
}

void DlgGameResult::ShowResultButton(bool show)
{
    // Result type 2 offers just the score table button and the dialog's own clock. The argument
    // matters only for that type; the others take the full layout even when it is false.
    const bool compact = m_resultType == 2 && show;
    fplayer::character* result = FindUnder("result");
    ResultSetShown(result ? FindUnder("bggroup", result) : nullptr, !compact);
    ResultSetShown(m_group.bgtime, !compact);
    ResultSetShown(m_bgtime, compact);
    ResultSetShown(m_buttons[BTN_SCORE_TABLE], compact);
    if (compact) {
        AddACtl(m_buttons[BTN_SCORE_TABLE], nullptr);
        return;
    }
    CompAllCtlRAuto(true);
    if (m_resultType == 1) {
        const eng::video::SColor plain(0);
        // Indexed by button; the first entry is a filler, as the loop starts at BTN_HALL and
        // leaves the score table button alone.
        const int texts[] = {0, 166, 134, GetNextGameStrIdForPve()};
        for (int b = BTN_HALL; b < BTN_NUM; ++b)
            if (m_buttonTexts[b])
                m_pMenu->SetSWFText(m_buttonTexts[b], CStringManager::GetString(texts[b]), plain);
    }
    SetResultButtonState();
    TuitionMgr* tuition = TuitionMgr::s_instance.get();
    // The tutorial is only moved forward: a step of 10 or less becomes 11, while a player already
    // further on is not sent back.
    if (m_resultType == 1 && tuition && tuition->IsCurTuitionType(kSettlementTutorial) &&
        tuition->GetCurTuitionStep() <= 10)
        tuition->SetStep(11);
}

void DlgGameResult::SetResultButtonState()
{
    int hall = 0, next = 0;
    Game* game = ResultGame();
    const int mode = ResultMode();
    // On tutorial levels and in mode 9 the state depends on the progress in the chapter, not on
    // m_canPlayAgain. ButtonEnabled still asks m_canPlayAgain for the next game button, so looking
    // usable does not make it react.
    if (game && (game->m_bTutorialLevel || mode == 9)) {
        const int chapter = game->m_selectedChapter;
        if (game->IsFinishAllGameLevel(chapter, mode)) {
            hall = next = kResultDisabledFrame;
        } else if (mode == 16) {
            GameLevelMgr* levels = game->GetGameLevelMgr();
            GameLevelRecord* current = levels ? levels->GetCurGameLevel() : nullptr;
            GameLevelRecord* following = levels && current ? levels->GetNextGameLevel(current) : nullptr;
            // A following level with an index of 5 disables the button and one with 6 leaves it
            // usable; so does having no following level.
            next = following && following->SequenceIdx() < 6 ? kResultDisabledFrame : 0;
        }
    } else {
        next = m_canPlayAgain ? 0 : kResultDisabledFrame;
    }
    const GameRoomUser* user = ResultUser();
    // Comes last so that it overrides the choices above: at level 9 or lower, or without a user,
    // both buttons are disabled, and from level 10 they follow the mode.
    if (!user || user->m_level <= 9)
        hall = next = kResultDisabledFrame;
    const int frames[BTN_NUM] = {0, hall, 0, next};
    for (int b = BTN_HALL; b < BTN_NUM; ++b)
        if (m_buttonFrames[b])
            RoradeVO::GotoFrame(m_buttonFrames[b], frames[b], false, -1);
}

int DlgGameResult::ButtonOf(const fplayer::character* ch) const
{
    // The test of ch keeps a null clip from matching a button that was not found.
    for (int b = 0; b < BTN_NUM; ++b)
        if (ch && ch == m_buttons[b])
            return b;
    return -1;
}

bool DlgGameResult::ButtonEnabled(int button) const
{
    // Callers must rule out -1 themselves: it has no frame to check and would come back as
    // enabled.
    fplayer::character* frame = button >= 0 ? m_buttonFrames[button] : nullptr;
    if (frame && frame->get_current_frame() == kResultDisabledFrame)
        return false;
    return button != BTN_NEXT_GAME || m_canPlayAgain;
}

bool DlgGameResult::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    // While the trophy help is open it takes the touches, and the buttons beneath it do not react;
    // release and click follow the same rule.
    if (m_trophyHelp.IsVisible())
        return m_trophyHelp.onPressed(const_cast<fplayer::character*>(ch));
    const int b = ButtonOf(ch);
    if (b < 0 || !ButtonEnabled(b))
        return false;
    // Only enabled buttons get here, so the disabled frame is kept.
    if (m_buttonFrames[b])
        RoradeVO::GotoFrame(m_buttonFrames[b], 1, false, -1);
    return true;
}

bool DlgGameResult::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (m_trophyHelp.IsVisible())
        return m_trophyHelp.onReleased(const_cast<fplayer::character*>(ch));
    const int b = ButtonOf(ch);
    // The same test as for the press: a disabled button would otherwise be put on frame 0 and look
    // usable.
    if (b < 0 || !ButtonEnabled(b))
        return false;
    if (m_buttonFrames[b])
        RoradeVO::GotoFrame(m_buttonFrames[b], 0, false, -1);
    return true;
}

void DlgGameResult::PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor)
{
    if (ButtonOf(ch) >= 0 || (ch && ch == m_group.btncamera))
        DlgBase::PlayClickSfx(ch, controller, cursor);
}

void DlgGameResult::EndCounting()
{
    // The timer restarts only if the level animation was still open; a second click does not
    // postpone the buttons again.
    if (!m_levelAnimDone)
        m_stepTimer = 0;
    m_levelAnimDone = true;
    // UpdateScore now goes straight to UpdateLevelAnim, and since the result counts as decided,
    // UpdateResultSound does not decide it again afterwards.
    m_resultDecided = m_goldShown = m_expShown = m_countingDone = true;
}

bool DlgGameResult::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (m_trophyHelp.IsVisible())
        return m_trophyHelp.onClicked(const_cast<fplayer::character*>(ch));
    if (ch && ch == m_group.btncamera) {
        ClickShare();
        return true;
    }
    const int b = ButtonOf(ch);
    if (b < 0)
        return false;
    // Any of the buttons ends the counting, even a disabled one, so the screen does not go on
    // rolling when the player comes back to it.
    EndCounting();
    g_bJoinRoomFromHall = false;
    Game* game = ResultGame();
    if (game)
        game->ResetSpecialTurnParam();
    if (b == BTN_HALL)
        g_bToGameHallDirectly = true;
    switch (b) {
    case BTN_SCORE_TABLE:
        Show(false);
        if (IGM* igm = IGM::s_instance.get())
            if (DlgBase* table = igm->GetDlg(IGM::DLG_IG_RANK)) {
                // Stored before the table is shown, so that the table can lead back here; Show
                // then restores the final look because m_begun is set.
                table->SetLastDlg(this);
                table->Show(true);
            }
        break;
    case BTN_MAIN_MENU:
    case BTN_HALL:
        if (ButtonEnabled(b) && game) {
            Show(false);
            game->ShowBackToMMDlg(this, true);
        }
        break;
    case BTN_NEXT_GAME:
        if (ButtonEnabled(b))
            ClickNextGame();
        break;
    }
    return true;
}

void DlgGameResult::ClickNextGame()
{
    Game* game = ResultGame();
    if (!game)
        return;
    const int mode = ResultMode();
    GameLevelMgr* levels = game->GetGameLevelMgr();
    GameLevelRecord* current = levels ? levels->GetCurGameLevel() : nullptr;
    const int chapter = game->m_selectedChapter;
    GameLevelRecord* next = nullptr;
    // A next level is looked up only for a player, not an observer, who has completed the current
    // one in a chapter that still has unfinished levels.
    if (levels && game->HasGameLevel(chapter, mode) && !IsGameObserver() && current && current->IsCompleted() &&
        !game->IsFinishAllGameLevel(chapter, mode))
        next = levels->GetNextGameLevel(current);
    if (!m_canPlayAgain) {
        if (!game->CheckHasChalngTimes(mode, nullptr))
            game->TipChalngTimesNotEnough(mode, this);
        else
            game->TipPowerShortage();
        return;
    }
    // With a next level the story position is set and a room for it is searched or created.
    // Without one only the flag is set to false and no room is sought here.
    game->SetReturnToRoom(next != nullptr);
    if (next) {
        levels->SetGameLevelStoryTypeAndIdx(next->StoryType(), next->SequenceIdx());
        game->SearchOrCreateGameRoom(nullptr, true, 0, 0, next, 1);
    }
}

// ---- contest rewards ----

void DlgGameResult::BuildContestRewards()
{
    m_contest = ResultContest();
    m_contestGold = 0;
    if (!m_contest)
        return;
    // The round's values hold one block for winners and one for losers; the offsets below apply to
    // either block.
    const int32_t* set = m_contest->round.values + (m_won ? GameMatchRound::kWonSet : GameMatchRound::kLostSet);
    // Gold is not added to the reward list; WriteFinalTexts adds it to the gold line instead.
    m_contestGold = set[GameMatchRound::kSetGold];
    for (int i = 0; i < GameMatchRound::kSetCurrencyCount; ++i) {
        const int32_t amount = set[GameMatchRound::kSetCurrencies + i];
        if (amount == 0)
            continue;
        _st_contest_reward reward;
        // The kind follows from the position, so the currencies in the block must be in the order
        // of the REWARD_ values. Amounts of 0 are skipped and leave no gap in the list.
        reward.kind = REWARD_REEFGEM + i;
        reward.count = amount;
        reward.name = CStringManager::GetString(kRewardNameText[reward.kind]);
        m_contestRewards.push_back(std::move(reward));
    }
    // An id of 0 marks an empty slot. Items come after the currencies, so they reach the two
    // visible lines only if currencies leave room.
    for (int i = 0; i < GameMatchRound::kSetItems; ++i)
        if (const int32_t id = set[GameMatchRound::kSetItemIds + i]; id != 0)
            SetContestReward(unsigned(id), unsigned(set[GameMatchRound::kSetItemCounts + i]));
    ShowContestRewardTexts();
}

void DlgGameResult::ShowContestRewardTexts()
{
    const eng::video::SColor plain(0);
    const struct {
        fplayer::character* title;
        fplayer::character* amount;
    } lines[] = {{m_group.txttitle04, m_group.txtinfo04}, {m_group.txttitle03, m_group.txtinfo03}};
    // There are two lines: the first reward goes to the texts ending in 04, the second to those
    // ending in 03. Further rewards stay in the list without a line, and a single reward leaves
    // the second line untouched.
    for (size_t i = 0; i < std::size(lines) && i < m_contestRewards.size(); ++i) {
        if (lines[i].title)
            m_pMenu->SetSWFText(lines[i].title, m_contestRewards[i].name.c_str(), plain);
        if (lines[i].amount)
            m_pMenu->SetSWFText(lines[i].amount, RewardAmountText(m_contestRewards[i]).c_str(), plain);
    }
}

void DlgGameResult::SetContestReward(unsigned storeId, unsigned count)
{
    _st_contest_reward reward;
    reward.kind = REWARD_ITEM;
    reward.count = int32_t(count);
    CTableCache<Store>* table = DatabaseMgr::GetTable<Store>();
    // An id missing from the table still adds a reward, with its count but without name or
    // preview, so the rewards after it keep their places.
    if (const Store* row = table ? table->GetEntry(storeId) : nullptr) {
        reward.name = StoreName(*row);
        // The goods as the player's first home fish would wear them.
        Aquarium* tank = Aquarium::s_instance.get();
        ObjectMgr* objects = ObjectMgr::s_instance.get();
        // Without a tank, an object manager or the fish, the reward keeps its name but gets no
        // preview.
        if (Unit* unit = tank && objects ? objects->GetUnit(tank->GetFirstFish()) : nullptr)
            DlgChestShop::SetStoreModel(row, reward.preview, dynamic_cast<Player*>(unit), false);
    }
    m_contestRewards.push_back(std::move(reward));
}

// ---- share ----

void DlgGameResult::UpdateShareTip()
{
    _tip_pop& tip = m_group.shareTip;
    // The tip is left out when its clip is missing or its setting is already saved.
    if (tip.root && !tip.hadConfigSaved())
        tip.Show(true, m_group.btncamera, CStringManager::GetString(kShareTipText), true);
}

void DlgGameResult::ClickShare()
{
    SaveCameraTipConfig(1);
    m_group.shareTip.Show(false, nullptr, nullptr, true);
    if (Game* game = ResultGame())
        game->PhotoAndShare(MatchShareParams(&m_score), nullptr);
}

// ---- pictures ----

void DlgGameResult::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // Runs even for a null callback; the registrations below are then skipped.
    RegisterBgMask(callback, 0);
    if (!callback)
        return;
    AddDisplayCallback(callback, FindUnder("result.bg.bghead.displaycallbackicon"), CB_HEAD);
    if (m_pMenu && m_pMenu->GetMovie()) {
        const std::string path =
            m_pMenu->GetName() + ".animetresult.result.bgresult.animeresult.bggameresult.displaycallback";
        AddDisplayCallback(callback, m_pMenu->GetMovie()->Find(path.c_str()), CB_GAME_RESULT);
    }
    AddDisplayCallback(callback, m_group.displaycallback03, CB_FIRST_REWARD);
    AddDisplayCallback(callback, m_group.displaycallback01, CB_SECOND_REWARD);
    AddDisplayCallback(callback, m_group.displaycallback_mode, CB_MODE_ICON);
    AddDisplayCallback(callback, m_group.displaycallback02, CB_EXTRA_ITEM);
    // The help gets the ids from CB_TROPHY upward, as displayCallback passes all of those on to
    // it, so a new picture of this dialog needs a lower id.
    m_trophyHelp.RegisterDisplayCallback(callback, m_displayCallbacks, CB_TROPHY);
}

void DlgGameResult::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    switch (id) {
    case CB_HEAD:
        if (const GameRoomUser* user = ResultUser()) {
            ShowUserIcon(user->m_userId, x, y, w, h, nullptr, false, colour);
            // The VIP mark is refreshed along with the head picture.
            ShowUserVIP(user->m_userId, FindUnder("result.bg.bghead.bgvip"));
        }
        return;
    case CB_FIRST_REWARD:
    case CB_SECOND_REWARD:
        // The two reward ids must follow each other, because their difference is the index into
        // the list. With fewer rewards than pictures the test of the size leaves the picture
        // empty.
        if (const size_t i = size_t(id - CB_FIRST_REWARD); i < m_contestRewards.size())
            DlgChestShop::RenderModel(m_contestRewards[i].preview, x, y, w, h, colour, nullptr, 1.0f, 0.8f, nullptr,
                                      false, 1.0f, false);
        return;
    case CB_MODE_ICON:
        if (!m_group.modeIcon.empty())
            DrawImage(m_group.modeIcon.c_str(), x, y, w, h, colour);
        return;
    case CB_EXTRA_ITEM:
        // The group stores only the file name, such as shell.png, and the folder is added here.
        if (!m_group.itemIcon.empty())
            DrawImage(("texture/2d/symbol/" + m_group.itemIcon).c_str(), x, y, w, h, colour);
        return;
    default:
        if (id >= CB_TROPHY)
            m_trophyHelp.displayCallback(x, y, w, h, id, colour);
    }
}
