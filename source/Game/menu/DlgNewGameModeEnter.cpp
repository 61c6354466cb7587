// Entering the mode of a tapped ball: the lock, energy and challenge checks with their messages,
// then a room search or creation, the room creation screen, or the waiting room's team state.
#include "Game/menu/DlgNewGameMode.h"

#include "Game/Network/CGameSession.h"
#include "Game/menu/ScreenBoxes.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/GameModeRules.h"
#include "Game/game/GameModes.h"
#include "Game/game/MoneyChecks.h"
#include "Game/game/NewbieTasks.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgModeInstruction.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"

#include <algorithm>
#include <cstdint>
#include <string>

// One-shot flag: the first tap that passes the list checks on mode 9 or 32 clears it and, if there
// is a session, sends action log 6001 for mode 9 or 6000 for mode 32. Taps on other modes leave it
// set.
bool g_start_tuition_as_newcomer = false;

namespace {

constexpr int kTutorialLockText = 1407;
constexpr int kDefaultModeNameText = 346;
constexpr int kLevelLockMsgText = 1126;
constexpr int kAchievementLockMsgText = 2051;
constexpr int kPassportMsgText = 944;
constexpr int kPassportMsgGoldText = 874;
constexpr int kPassportMsgPlainText = 873;
constexpr int kModeChoiceNameBytes = 64;
constexpr int kModeChoiceMessageBytes = 128;

// StartEnterMode sends these modes straight to a room search or creation instead of the waiting
// room, and clears the match state first.
const int kRoomModes[] = {8, 9, 14, 15, 16, 17, 18, 19, 23, 27, 32};
// Consulted by StartEnterMode when g_isCreateMap is set: a listed mode creates its room at once,
// while others open the room creation screen unless the level is a tutorial. Modes 8 and 16 are
// room modes but are missing here, so they take the creation screen.
const int kDirectCreationModes[] = {9, 12, 13, 14, 15, 17, 18, 19, 20, 23, 25, 27, 28, 30, 31, 32, 33, 36, 39, 40, 41};

// The mode and tab each tutorial type points to; other types mean mode 9 on tab 1.
struct ModeTutorialTarget {
    int modeId;
    int tab;
};
// Indexed by tutorial type, so the row order matters and the size must agree with the bound of 16
// in ShowTuitionMode. Type 6, for example, gives mode 2 on tab 3.
const ModeTutorialTarget kTutorialTargets[16] = {{32, 1}, {9, 1},  {9, 1}, {9, 1}, {16, 1}, {9, 1}, {2, 3}, {7, 3},
                                             {9, 1},  {16, 1}, {9, 1}, {9, 1}, {9, 1},  {9, 1}, {9, 1}, {16, 1}};

template <size_t N>
bool ModeChoiceSetHas(const int (&set)[N], int modeId)
{
    return std::find(set, set + N, modeId) != set + N;
}

void ModeChoiceMessage(const std::string& text, CallbackFuncBase* callback)
{
    // The callback is handed to the box with the message. Without a box nobody would take it over,
    // so it is deleted here; callers must not use or delete it after this call.
    DlgMsgBox* box = sessionui::OverlayMsgBox();
    if (!box) {
        delete callback;
        return;
    }
    box->ShowMsg(text.c_str(), callback, callback ? 30 : 10, 2, 1, false, false, true, false, false, "", "", false,
                 false);
}

// The mode the game's running tutorial points to; the game keeps none yet.
int ModeChoiceTutorialMode()
{
    // Because of -1, ShowLockMessage keeps its default mode name unless a record really has mode
    // id -1, and CallbackToTuition likewise finds no ball to scroll to.
    return -1;
}

constexpr unsigned kModeChoiceWaitingDlg = 29;
// The mode tutorial that starts again even when its completion is stored.
constexpr int kModeChoiceReplayedTutorial = 5;
constexpr unsigned kModeChoiceCreatRoomDlg = 41;

bool ModeChoiceInTutorial()
{
    return IsTuitionMode();
}

} // namespace

bool IsRoomMode(int modeId)
{
    return ModeChoiceSetHas(kRoomModes, modeId);
}

bool IsDirectCreationMode(int modeId)
{
    return ModeChoiceSetHas(kDirectCreationModes, modeId);
}

// Three numberings meet here: the ball on the page, the position in the tab and the index in
// ModeList. Ball 2 on a page starting at item 6 is position 8, which GetVecModeIndex turns into
// the list index kept in m_selectedMode. StartEnterMode reads that member later, so it has to be
// set before any tutorial or card is started.
void DlgNewGameMode::EnterModeFromClickingModeBall(int cursorIndex, const RoradeVO::Cursor& cursor)
{
    const std::vector<_st_game_mode_data>* list = ModeList();
    if (m_pressedBall < 0 || !list)
        return;
    const int position = m_pressedBall + m_book.m_firstItemIdx;
    m_selectedMode = GetVecModeIndex(position, -1);
    if (m_selectedMode < 0)
        return;
    // The record is copied, so the calls below do not depend on the list staying as it is.
    const _st_game_mode_data record = (*list)[size_t(m_selectedMode)];
    const int modeId = int(record.modeId);
    const bool locked = IsModeLocked(position, m_pressedBall);
    Game* game = Game::getInstance();
    PlayClickSfx(m_balls[m_pressedBall].btnMode, cursorIndex, &cursor);
    // This runs before the lock check, so a tap on a locked mode 9 or 32 also uses up the flag and
    // is logged.
    if (g_start_tuition_as_newcomer && (modeId == 9 || modeId == 32)) {
        g_start_tuition_as_newcomer = false;
        if (CGameSession* session = CGameSession::s_instance.get())
            session->SendActionLog(modeId == 9 ? 6001 : 6000);
    }
    if (locked) {
        ShowLockMessage(record, m_selectedMode);
        return;
    }
    // Energy is tested before challenge times, and the first refusal ends the tap, so the player
    // never gets both refusals at once. Without a game both tests are skipped, but StartEnterMode
    // then returns without doing anything.
    if (game) {
        if (!game->CheckHasEnoughPower(modeId, true, nullptr))
            return;
        if (!game->CheckHasChalngTimes(modeId, nullptr)) {
            game->TipChalngTimesNotEnough(modeId, this);
            return;
        }
    }
    // A tutorial or a how-to-play card started here enters the mode when it ends.
    if (ModeChoiceInTutorial() || !NeedStartModeTuition(modeId))
        StartEnterMode();
}

// Enters with cursor 0 and a default cursor, as there is no real touch. A ball that is already
// pressed wins over the argument, and an argument outside 0 to kBalls - 1 is ignored, in which
// case a negative m_pressedBall makes the entry return at once.
void DlgNewGameMode::EnterTutorialBall(int ball)
{
    // A page opened before the tutorial began holds no ball for it: nothing would be entered.
    if (m_pressedBall < 0 && ball >= 0 && ball < kBalls)
        m_pressedBall = ball;
    EnterModeFromClickingModeBall(0, RoradeVO::Cursor{});
}

// The lock reasons are tested in a fixed order: tutorial, level, achievement, passport. A mode
// locked for several reasons gets the message of the first that applies, so reordering the blocks
// changes what players read.
void DlgNewGameMode::ShowLockMessage(const _st_game_mode_data& record, int index)
{
    const int modeId = int(record.modeId);
    if (IsTuitionLocked(modeId)) {
        // The mode the game's tutorial points to names the message.
        std::string name = CStringManager::GetString(kDefaultModeNameText);
        if (Game* game = Game::getInstance())
            for (const _st_game_mode_data& r : game->GetGameModeInfo())
                if (int(r.modeId) == ModeChoiceTutorialMode()) {
                    name = CStringManager::GetString(r.nameKey.c_str());
                    break;
                }
        name = FillText("%s", {name}, kModeChoiceNameBytes - 1);
        ModeChoiceMessage(FillText(CStringManager::GetString(kTutorialLockText), {name}, kModeChoiceMessageBytes - 1),
                        new CallbackFuncMember<DlgNewGameMode>(&DlgNewGameMode::CallbackToTuition, this));
        return;
    }
    // A required level of -1 gives no message at all: the tap simply ends. A required level of 12
    // is filled into the text.
    if (IsLevelLocked(index)) {
        if (record.requiredLevel != -1)
            ModeChoiceMessage(FillText(CStringManager::GetString(kLevelLockMsgText), {record.requiredLevel}), nullptr);
        return;
    }
    if (IsAchieveLocked(modeId)) {
        ModeChoiceMessage(CStringManager::GetString(kAchievementLockMsgText), nullptr);
        return;
    }
    // The message is built in two steps: the price goes into the gold or plain text, chosen by
    // whether the currency is non-zero, and that result goes into the passport text. The purchase
    // callback needs the home dialog; without it the message still appears, but with no callback.
    if (IsPassportLocked(modeId)) {
        Game* game = Game::getInstance();
        const _st_passport_info passport = game ? game->m_mapPassport[modeId] : _st_passport_info();
        const std::string price = FillText(
            CStringManager::GetString(passport.currency ? kPassportMsgGoldText : kPassportMsgPlainText), {passport.price});
        g_pCallbackBaseDlg = this;
        LGM* lgm = LGM::s_instance.get();
        auto* home = lgm ? dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM)) : nullptr;
        ModeChoiceMessage(FillText(CStringManager::GetString(kPassportMsgText), {price}),
                        home ? new BuyPassportOf(home, modeId) : nullptr);
        return;
    }
    // Reached when the mode counts as locked but none of the four tests above claims it. Here the
    // level text is shown even for a required level of -1.
    ModeChoiceMessage(FillText(CStringManager::GetString(kLevelLockMsgText), {record.requiredLevel}), nullptr);
}

// The game's description becomes the tapped mode's bare one. Only a tap that goes on to enter
// the mode does this: a refused or deferred tap leaves the team's mode as it was.
void DlgNewGameMode::ApplyTappedMode(const _st_game_mode_data& record)
{
    Game* game = Game::getInstance();
    if (!game)
        return;
    // Starting from a fresh GameInfo drops whatever the previous mode had set; the mode id, user
    // limit and search value are the fields filled in.
    GameInfo info;
    info.m_attrs[2].m_type = 1;
    info.m_attrs[2].m_int = int(record.modeId);
    // The cast keeps the low eight bits, so limits above 255 do not fit: 300 would become 44.
    info.m_byte2 = uint8_t(record.maxUsers);
    info.m_extra[17] = ObjAttrValue::Make(ObjAttrValue::T_INT32, int32_t(record.searchValue));
    game->SetGameInfoEx(info, !m_tutorial);
}

// Checks the selection again because it may run well after the tap, once a tutorial or card has
// ended. Ordinary modes go to the waiting room. Room modes and tutorials go on to pick the
// chapter's unlocked level and then create a room, open the creation screen or search.
void DlgNewGameMode::StartEnterMode()
{
    Game* game = Game::getInstance();
    const std::vector<_st_game_mode_data>* list = ModeList();
    if (!game || !list || m_selectedMode < 0 || size_t(m_selectedMode) >= list->size())
        return;
    const _st_game_mode_data record = (*list)[size_t(m_selectedMode)];
    // From the waiting room the team's mode changes only through the lobby's mode change.
    if (!m_fromWaitingRoom)
        ApplyTappedMode(record);
    const int modeId = int(record.modeId);
    const bool tutorial = ModeChoiceInTutorial();
    // A first value that holds when no level is found. A level found below overwrites it with its
    // own HasTuition(), even during a tutorial.
    game->m_bTutorialLevel = tutorial;
    const bool roomMode = IsRoomMode(modeId);
    if (roomMode || tutorial)
        game->SetMatchState(false);
    // The Show(false) in this branch is still needed although EnterMatchInterface can hide the
    // screen itself: when a changed team mode is sent to the session, ChangeGameMode returns
    // without hiding it.
    if (!m_tutorial && !roomMode && !tutorial) {
        EnterMatchInterface(0, nullptr);
        Show(false);
        return;
    }
    GameLevelMgr* levels = game->GetGameLevelMgr();
    // Clears the level noted by an earlier entry. It is set again further down only when a level
    // is entered outside map creation.
    if (levels)
        levels->SetGameLevelStoryTypeAndIdx(-1, -1);
    const int chapter = game->m_selectedChapter;
    GameLevelRecord* level = nullptr;
    // The level stays null when the chapter has no levels for this mode or all of them are
    // finished; the entry then becomes a plain room search.
    if (game->HasGameLevel(chapter, modeId) && !game->IsFinishAllGameLevel(chapter, modeId))
        level = game->GetUnlockGameLevel(chapter, modeId);
    int levelValue = 0;
    if (level) {
        // Negative column values become 0, so -1 is passed on as 0 and 5 stays 5.
        levelValue = std::max(0, level->Col(9));
        game->m_bTutorialLevel = level->HasTuition();
        if (level->HasTuition())
            if (TuitionMgr* tuition = TuitionMgr::s_instance.get())
                tuition->StartTuition(level->Col(GameLevelRecord::COL_TUITION), false);
    }
    if (g_isCreateMap) {
        if (IsDirectCreationMode(modeId) || game->m_bTutorialLevel) {
            game->SearchOrCreateGameRoom(this, true, modeId, levelValue, level, 1);
        } else if (LGM* lgm = LGM::s_instance.get()) {
            if (DlgBase* create = lgm->GetDlg(kModeChoiceCreatRoomDlg)) {
                create->SetLastDlg(this);
                create->Show(true);
            }
        }
    } else if (!level) {
        // With no level there is nothing to create a room for, so the second argument asks for a
        // search. The last argument is 3 in a tutorial and 1 otherwise, as in SearchRoom.
        game->SearchOrCreateGameRoom(this, false, modeId, levelValue, nullptr, game->m_bTutorialLevel ? 3 : 1);
    } else {
        if (levels)
            levels->SetGameLevelStoryTypeAndIdx(level->StoryType(), level->SequenceIdx());
        game->SearchOrCreateGameRoom(this, true, modeId, levelValue, level, 1);
    }
    Show(false);
}

// Prepares the full description of the selected mode. Opened from the waiting room, it leaves the
// rest to ChangeGameMode; otherwise it stores the description before the waiting room enters state
// 1. A null back makes this screen the one to return to.
void DlgNewGameMode::EnterMatchInterface(int, DlgBase* back)
{
    LGM* lgm = LGM::s_instance.get();
    auto* waiting = lgm ? dynamic_cast<DlgWaiting*>(lgm->GetDlg(kModeChoiceWaitingDlg)) : nullptr;
    const std::vector<_st_game_mode_data>* list = ModeList();
    Game* game = Game::getInstance();
    if (!waiting || !list || !game || m_selectedMode < 0 || size_t(m_selectedMode) >= list->size())
        return;
    GameInfo info;
    game->PrepareGameInfo(info, &(*list)[size_t(m_selectedMode)], nullptr);
    if (m_fromWaitingRoom) {
        ChangeGameMode(info);
        return;
    }
    game->SetGameInfoEx(info, true);
    waiting->EnterState(1);
    waiting->SetLastDlg(back ? back : this);
    waiting->Show(true);
    Show(false);
}

// A changed mode is stored in the game first and then sent through the session's client, and this
// screen is left as it is. An unchanged mode sends nothing and just reopens the waiting room.
void DlgNewGameMode::ChangeGameMode(const GameInfo& info)
{
    Game* game = Game::getInstance();
    // Compared with the team's mode as the screen found it on opening.
    if (game && info != m_teamMode) {
        game->SetGameInfoEx(info, true);
        if (CGameSession* session = CGameSession::s_instance.get())
            session->m_client.ChangeGameMode(info);
        return;
    }
    Show(false);
    LGM* lgm = LGM::s_instance.get();
    if (auto* waiting = lgm ? dynamic_cast<DlgWaiting*>(lgm->GetDlg(kModeChoiceWaitingDlg)) : nullptr) {
        waiting->SetLastDlg(this);
        waiting->EnterState(1);
        waiting->Show(true);
    }
}

// The mode comes from the game, not from m_selectedMode, so the game's description must be set
// beforehand, as AnswerSoloModeTip does.
void DlgNewGameMode::SearchRoom(int levelValue)
{
    if (Game* game = Game::getInstance())
        game->SearchOrCreateGameRoom(this, false, game->GetGameModeID(), levelValue, nullptr,
                                     game->m_bTutorialLevel ? 3 : 1);
}

// Agreeing sets up mode 9 and searches for a room with level value 0. Both answers store the
// config entry and hide the tip.
void DlgNewGameMode::AnswerSoloModeTip(bool play)
{
    if (Game* game = Game::getInstance(); play && game) {
        GameInfo info;
        info.m_attrs[2].m_type = 1;
        info.m_attrs[2].m_int = 9;
        info.m_byte2 = 255;
        info.m_extra[17] = ObjAttrValue::Make(ObjAttrValue::T_INT32, int32_t(0));
        game->SetGameInfoEx(info, false);
        SearchRoom(0);
    }
    LGM::SetLocalConfig("has_play_solo_mode", "1");
    LGM::_SaveLocalConfig();
    m_focus = false;
    SetClipVisible(m_pTip, false);
}

// The index counts in ModeList, not in a tab. When it is out of range, or the list or game is
// missing, info keeps what the caller put in it.
void DlgNewGameMode::GetGameInfoByIdx(GameInfo& info, int index) const
{
    const std::vector<_st_game_mode_data>* list = ModeList();
    Game* game = Game::getInstance();
    if (!list || !game || index < 0 || size_t(index) >= list->size())
        return;
    // The lobby counts users per description: the same fields as a prepared room of the mode.
    game->PrepareGameInfo(info, &(*list)[size_t(index)], nullptr);
}

// Returns the position within the tab, not the ModeList index; the first match wins, and -1 means
// the tab does not list the mode.
int DlgNewGameMode::FindModePosition(int tab, int modeId) const
{
    const int count = TabModeCount(tab);
    for (int p = 0; p < count; ++p)
        if (const _st_game_mode_data* record = RecordAt(p, tab); record && int(record->modeId) == modeId)
            return p;
    return -1;
}

// Keeps the last page full. With 10 modes and, say, 6 balls a page, position 3 starts the page at
// 3, but position 8 starts it at 4. When everything fits on one page the answer is 0. Callers
// handle a negative position themselves.
int DlgNewGameMode::FirstItemShowing(int tab, int position) const
{
    const int count = TabModeCount(tab);
    if (position <= count - kBallsPerPage)
        return position;
    return count <= kBallsPerPage ? 0 : count - kBallsPerPage;
}

// Only the first entry of the table is looked at. The result is -1 when its mode differs, its type
// is unset, the tutorial cannot be found, or its completion is stored.
int DlgNewGameMode::GetNeedShowTuition(int modeId) const
{
    const TuitionEntry& entry = _tuition_Array[0];
    TuitionMgr* tuition = TuitionMgr::s_instance.get();
    if (!tuition || modeId != entry.modeId || entry.type == -1)
        return -1;
    BaseTuition* held = tuition->GetTuition(entry.type);
    if (!held)
        return -1;
    // That one tutorial is offered again even when it was completed.
    if (held->hasConfig() && entry.type != kModeChoiceReplayedTutorial)
        return -1;
    return entry.type;
}

// True means a tutorial or card now stands before the mode, so the caller must not enter it yet. A
// tutorial that is already running is not started again; the how-to-play card is considered
// instead.
bool DlgNewGameMode::NeedStartModeTuition(int modeId)
{
    const int type = GetNeedShowTuition(modeId);
    TuitionMgr* tuition = TuitionMgr::s_instance.get();
    if (type == -1 || (tuition && tuition->IsCurTuitionType(type))) {
        CGM* overlay = CGM::s_instance.get();
        auto* card =
            overlay ? dynamic_cast<DlgModeInstruction*>(overlay->GetDlg(CGM::DLG_MODE_INSTRUCTION)) : nullptr;
        if (!card || !card->NeedShowInstruc(modeId) || card->IsThisModeInstructionSaved(modeId))
            return false;
        card->ShowModeInstruction(modeId);
        return true;
    }
    // The pointer needs no test here: GetNeedShowTuition returns -1 without a manager, and that
    // case has already returned. Types 4, 6 and 7 are moved to step 3 and type 5 to step 4; others
    // stay where StartTuition puts them.
    tuition->StartTuition(type, false);
    if (type == 4 || type == 6 || type == 7)
        tuition->SetStep(3);
    else if (type == kModeChoiceReplayedTutorial)
        tuition->SetStep(4);
    return true;
}

void DlgNewGameMode::ShowTuitionMode(int type)
{
    const ModeTutorialTarget target = type >= 0 && type < 16 ? kTutorialTargets[type] : ModeTutorialTarget{9, 1};
    const int position = FindModePosition(target.tab, target.modeId);
    if (position < 0) {
        ShowMode(target.tab, -1);
        // Makes ball plus first item equal -1, meaning no position: with first item 4 this stores
        // -5.
        m_pressedBall = -1 - m_book.m_firstItemIdx;
        return;
    }
    const int first = FirstItemShowing(target.tab, position);
    // ShowMode must come before the subtraction below, which reads the first item it leaves.
    // Position 7 on a page starting at 5 is ball 2. A start of 0 is passed as -1.
    ShowMode(target.tab, first == 0 ? -1 : first);
    m_pressedBall = position - m_book.m_firstItemIdx;
}

// A negative tab searches the current one, while ShowMode still receives the negative value. The
// caller gets -1 in position when the mode is not listed, and the tab then opens at its start.
void DlgNewGameMode::ShowTarMode(int tab, int modeId, int& position)
{
    const int searched = tab < 0 ? m_curTab : tab;
    position = FindModePosition(searched, modeId);
    const int first = position < 0 ? 0 : FirstItemShowing(searched, position);
    ShowMode(tab, first == 0 ? -1 : first);
}

// The box passes its answer as a pointer to int; null or any answer other than 10 leaves the
// screen unchanged.
void DlgNewGameMode::CallbackToTuition(void* code)
{
    if (!code || *static_cast<int*>(code) != 10)
        return;
    const int position = FindModePosition(1, ModeChoiceTutorialMode());
    const int first = position < 0 ? 0 : FirstItemShowing(1, position);
    ShowMode(1, first == 0 ? -1 : first);
}
