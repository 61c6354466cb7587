/*
 * Runs the screen on which the player picks a game mode: tabs of modes shown as balls in a
 * scrolled list, a story tab with chapter pages, and an energy panel. Show settles on a tab and
 * hands it to ShowMode, which refills the list; the book then calls back into SetModeItem for each
 * slot. A ball stands for the book's first item plus its slot number, and that position is looked
 * up in the game's mode list whenever a picture, count or record is needed. The current tab is
 * held in m_curTab and copied to a global each time it changes. Init must have bound the clips
 * before the first Show, and Update keeps the player counts, energy display and page arrows
 * current.
 */
#include "Game/menu/DlgNewGameMode.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/menu/ScreenBoxes.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/GameModes.h"
#include "Game/game/MoneyChecks.h"
#include "Game/game/PreviewModels.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DataFromServer.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/TuitionMgr.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/StringManager.h"
#include "eng/os/Timer.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// The global copy of m_curTab, to be written together with it; -1 means that no tab has been
// chosen yet.
int cur_game_mode_type = -1;

namespace {

// Titles of tabs 0 to 4.
const int kModeTabTitle[5] = {2005, 347, 349, 352, 1994};
constexpr int kModeTipInfoText = 653;
constexpr int kEnergyFullText = 877;
// The battery: the limited store good it offers and the text when today's share is sold.
constexpr uint32_t kModeBatteryStore = 2025;
constexpr int kModeBatterySoldOutText = 1868;
// The list: one ball a line, three lines a page, seven item slots, eight fills.
constexpr int kModeListSlotRows = 7;
constexpr int kModeListFills = 8;
constexpr int kModeListScrollMode = 1;
// Show tries the types 0 to 39 when it looks for a running tutorial.
constexpr int kModeTutorialTypes = 40;
constexpr int kModeBallTutorial = 15;
constexpr int kSoloTeachTutorial = 5;
// Display callbacks 9 and 10: the chapter pictures of the two story pages.
constexpr int kStoryPictureCallback = 9;
// Balls are registered under their slot numbers, so this id and the two story ids must stay clear
// of the range that displayCallback is to treat as balls. It tests these three first.
constexpr int kFocusCallback = 8;
constexpr float kFocusRadius = 5.0f;

// The group a tab lists (tab 0 looks its positions up in group 1).
int ModeTabGroup(int tab)
{
    // The result is compared with a record's value24: tab 4, for example, lists the records whose
    // value24 is 2. Tab 3 takes the default, group 8.
    switch (tab) {
    case 0:
    case 1: return 1;
    case 2: return 0;
    case 4: return 2;
    default: return 8;
    }
}

void ModeText(BaseMenu* menu, fplayer::character* ch, const char* text)
{
    if (ch && menu)
        menu->SetSWFText(ch, text ? text : "", eng::video::SColor(0));
}

fplayer::character* ModeFind(const char* path, fplayer::character* under)
{
    // A missing parent gives null instead of a search, so a whole subtree may be absent and its
    // members simply stay null.
    return under ? RoradeVO::Find(path, under) : nullptr;
}

// The solo teaching tutorial's pointers on this page: the tab bar's second button, the solo tab
// the teaching mode sits on, then the ball the page pressed for it.
void RegisterSoloTeachTargets(DlgNewGameMode& page, const std::vector<fplayer::character*>& tabs)
{
    TuitionMgr* tuition = TuitionMgr::s_instance.get();
    if (!tuition)
        return;
    using point = eng::core::vector2d<float>;
    // The table keeps null entries for clips it didn't find, so the entry is tested as well as the
    // size.
    if (tabs.size() > 1 && tabs[1]) {
        std::vector<fplayer::character*> responding = {tabs[1]};
        tuition->InitResponseCh(kSoloTeachTutorial, 1, &page, tabs[1], &responding, point(6.0f, 3.3f), true, false,
                                false, point(0, 0), true, false, point(0, 0));
    }
    // The second pointer needs a ball that was pressed before. With an index out of range, such as
    // -1, just the first pointer is registered.
    const int pressed = page.GetPressedBall();
    fplayer::character* ball = pressed >= 0 && pressed < DlgNewGameMode::kBalls ? page.GetBall(pressed).btnMode : nullptr;
    if (!ball)
        return;
    std::vector<fplayer::character*> responding = {ball};
    tuition->InitResponseCh(kSoloTeachTutorial, 2, &page, ball, &responding, point(7.0f, 7.0f), true, true, false,
                            point(0, 0), true, false, point(0, 0));
}

// The mode list follows the finger unless a tutorial that is not a task's runs: the running
// client always has a tutorial manager, mostly with no tutorial in it.
bool ModeListTakesTouches()
{
    const TuitionMgr* tuition = TuitionMgr::s_instance.get();
    // No manager and no running tutorial both come out as a negative type, and both leave the list
    // free to move.
    const int running = tuition ? tuition->GetCurTuitionType() : -1;
    return running < 0 || TuitionMgr::IsTaskTuition(running);
}

} // namespace

// Clips that aren't found are still pushed as null. This keeps index i on button i + 1 and the
// three vectors equally long, which ShowMode relies on when it indexes the labels by the number of
// buttons.
void _st_sub_table::init(int count, const char* name, fplayer::character* parent)
{
    root = ModeFind(name, parent);
    buttons.clear();
    labels.clear();
    labels2.clear();
    for (int i = 1; i <= count; ++i) {
        buttons.push_back(ModeFind(NumberedName("bgmodechoosegroup_%02d.btntab01", i).c_str(), root));
        SetClipFrame(buttons.back(), 0);
        labels.push_back(ModeFind(NumberedName("bgmodechoosegroup_%02d.text", i).c_str(), root));
        labels2.push_back(ModeFind(NumberedName("bgmodechoosegroup_%02d.text02", i).c_str(), root));
    }
}

void _st_energyandstar::init(BaseMenu* menu, fplayer::character* panel)
{
    root = panel;
    energyGroup = ModeFind("bgForcegroup", root);
    starGroup = ModeFind("bgstargroup", root);
    starText = ModeFind("text", root);
    timeText = ModeFind("text01", root);
    amountText = ModeFind("text02", root);
    bar = ModeFind("bgline", root);
    for (fplayer::character* ch : {starText, timeText, amountText})
        ModeText(menu, ch, "");
    SetClipFrame(bar, 0);
}

void _st_energyandstar::update(BaseMenu* menu, int)
{
    // The test for a maximum of 0 also protects the division further down, besides skipping the
    // work while the panel is hidden or no power data is there.
    Game* game = Game::getInstance();
    if (!root || !root->m_visible || !game || game->m_userPower.maxPower == 0)
        return;
    const _st_user_power& power = game->m_userPower;
    char text[32];
    // At full power there is no wait to show. Otherwise the remaining milliseconds are an unsigned
    // 32-bit difference read as signed, which holds across a wrap of the timer: a recovery at 4000
    // with the timer 1000 short of its wrap gives 5000, shown as "00:05". A time already past
    // comes out negative and is raised to 0.
    if (power.curPower == power.maxPower) {
        ModeText(menu, timeText, "MAX");
    } else {
        // Whole minutes: a wait of 75 minutes reads "75:00".
        const int32_t left = std::max<int32_t>(0, int32_t(power.nextRecoverTime - uint32_t(eng::os::Timer::getRealTime())));
        const int32_t seconds = left / 1000;
        std::snprintf(text, sizeof text, "%02d:%02d", int(seconds / 60), int(seconds % 60));
        ModeText(menu, timeText, text);
    }
    std::snprintf(text, sizeof text, "%d/%d", int(power.curPower), int(power.maxPower));
    ModeText(menu, amountText, text);
    // Whole percent, rounded down: 7 of 30 is 23, and on a bar of 51 frames that is 23 * 50 / 100,
    // frame 11. Power above the maximum exceeds 100 percent and leaves the bar where it stands.
    const unsigned p = power.curPower * 100u / power.maxPower;
    if (bar && p <= 100) {
        const int frames = int(bar->get_frame_count());
        bar->goto_frame(int(p) * (frames - 1) / 100);
    }
}

DlgNewGameMode::DlgNewGameMode(BaseMenu* menu, const char* clipName) : DlgBase(menu, clipName) {}

// Binds the clips and hides the groups that are shown on demand. The order matters towards the
// end: the balls must be bound before SaveModePosition notes their places and before SetupModeList
// takes the first two as the book's slot clips.
bool DlgNewGameMode::Init()
{
    DlgBase::Init();
    fplayer::character* root = m_pDlgChr;
    m_bar2.init(2, "bgchoosemode02", root);
    m_bar3.init(3, "bgchoosemode01", root);
    SetClipVisible(m_bar2.root, false);
    SetClipVisible(m_bar3.root, false);
    SetClipVisible(FindUnder("bgBatterygroup"), false);
    SetClipVisible(FindUnder("txttip"), false);
    m_pBattery = FindUnder("bgBatterygroup01");
    if (m_pBattery) {
        RegisterChNewPos(m_pBattery, ADJUST_TOP_RIGHT);
        m_pBatteryBtn = FindUnder("btn", m_pBattery);
    }
    SetClipVisible(m_pBattery, false);
    m_pTip = FindUnder("bgmodetip");
    for (int i = 0; i < 2; ++i) {
        m_pTipBtn[i] = FindUnder(i == 0 ? "btn01" : "btn02", m_pTip);
        m_pTipAnim[i] = FindUnder("anim", m_pTipBtn[i]);
        SetClipFrame(m_pTipAnim[i], 0);
    }
    SetClipVisible(m_pTip, false);
    for (int i = 1; i <= 5; ++i) {
        SetClipVisible(FindUnder(NumberedName("bgmodechoosegrouptab%02d", i).c_str()), false);
    }
    m_pBomb = FindUnder("bgbomb");
    SetClipVisible(m_pBomb, false);
    m_pPagePrev = FindUnder("btnpage03");
    m_pPageNext = FindUnder("btnpage04");
    SetClipFrame(m_pPagePrev, 0);
    SetClipFrame(m_pPageNext, 0);
    m_pList = FindUnder("bgmodegroup");
    m_pMask = FindUnder("mask");
    m_pListTouch = FindUnder("bgnormalmode.btnscroll");
    if (m_pList)
        for (int i = 0; i < kBalls; ++i) {
            m_balls[i].reset();
            m_balls[i].init(m_pMenu, FindUnder(NumberedName("bgchoosemodel%02d", i + 1).c_str()));
        }
    InitButtonChr(m_pBombLeft, "bgbomb.btnleft", nullptr, true, ADJUST_NONE);
    InitButtonChr(m_pBombRight, "bgbomb.btnright", nullptr, true, ADJUST_NONE);
    InitButtonChr(m_pHallBtn, "btnhall", nullptr, true, ADJUST_NONE);
    InitButtonChr(m_pEnergyAdd, "bgstar.bgForcegroup.btnadd01", nullptr, true, ADJUST_NONE);
    if (fplayer::character* panel = FindUnder("bgstar")) {
        m_energy.init(m_pMenu, panel);
        RegisterChNewPos(panel, ADJUST_TOP_RIGHT);
    }
    _InitGameModeSum();
    _InitText();
    // The focus ring sits in the middle of the screen unless the solo mode clip exists, in which
    // case it takes the centre of that clip: edges at 100 and 300 give 200.
    m_focusX = float(SCREEN_WIDTH) / 2;
    m_focusY = float(SCREEN_HEIGHT) / 2;
    if (fplayer::character* solo = FindUnder("solomode")) {
        const eng::core::rect<int> at = ClipScreenRect(solo);
        m_focusX = float(at.UpperLeftCorner.X + at.LowerRightCorner.X) / 2;
        m_focusY = float(at.UpperLeftCorner.Y + at.LowerRightCorner.Y) / 2;
    }
    m_pSingleMode = FindUnder("bgsinglemode");
    m_pNormalMode = FindUnder("bgnormalmode");
    InitStoryPages();
    m_pRankBtn = FindUnder("btnrank");
    if (m_pRankBtn) {
        SetClipFrame(m_pRankBtn, 0);
        RegisterChNewPos(m_pRankBtn, ADJUST_TOP_LEFT);
    }
    m_pScrollBar = FindUnder("bgScrollbargroup");
    m_pScrollBarBtn = FindUnder("bgScrollbargroup.btnBar");
    if (m_pDlgChr)
        m_pDlgChr->m_visible = false;
    // The home places have to be noted before ShowMode first shifts a ball, since
    // ResetModePosition returns to exactly these values.
    SaveModePosition();
    SetupModeList(0);
    // Tutorial 15 starts by having the player touch the first ball.
    if (TuitionMgr* tuition = TuitionMgr::s_instance.get(); tuition && m_balls[0].btnMode) {
        using point = eng::core::vector2d<float>;
        std::vector<fplayer::character*> responding = {m_balls[0].btnMode};
        tuition->InitResponseCh(kModeBallTutorial, 1, this, m_balls[0].btnMode, &responding, point(6.0f, 3.3f), true,
                                false, true, point(6.0f, 55.0f), true, false, point(0, 0));
    }
    return true;
}

void DlgNewGameMode::_InitText()
{
    // A tab out of range reads as the story tab; the unset tab before the first show stays
    // unset, so that a first show can land on its own default tab.
    if (m_curTab < -1 || m_curTab > 4) {
        m_curTab = 0;
        cur_game_mode_type = 0;
    }
    // While the tab is still unset, the title of tab 0 stands in, because -1 can't index the
    // table.
    m_title = CStringManager::GetString(kModeTabTitle[m_curTab < 0 ? 0 : m_curTab]);
    DlgBase::_InitText();
    for (const char* tipText : {"txtinfo", "txtinfo01"})
        SetText(FindUnder(tipText, m_pTip), CStringManager::GetString(kModeTipInfoText));
    SetText(FindUnder("text", m_pTipBtn[0]), CStringManager::GetString(135));
    SetText(FindUnder("text", m_pTipBtn[1]), CStringManager::GetString(136));
    SetText(FindUnder("text", m_pBattery), "");
    SetText(FindUnder("text01", m_pBattery), "");
    SetText(FindUnder("text", m_pBombLeft), CStringManager::GetString(1166));
    SetText(FindUnder("text", m_pBombRight), CStringManager::GetString(1165));
    SetText(FindUnder("text", m_pBomb), CStringManager::GetString(1234));
}

// Counts the modes by group. The index into m_tabCounts is not the tab number: a record with
// value24 of 2 raises m_tabCounts[1], which TabModeCount then reports for tab 4. Use that method
// to read a tab's count.
void DlgNewGameMode::_InitGameModeSum()
{
    for (int& count : m_tabCounts)
        count = 0;
    const std::vector<_st_game_mode_data>* list = ModeList();
    if (!list)
        return;
    for (const _st_game_mode_data& mode : *list) {
        switch (mode.value24) {
        case 1: ++m_tabCounts[0]; break;
        case 2: ++m_tabCounts[1]; break;
        case 0: ++m_tabCounts[2]; break;
        default:
            // The mode with id 24 is left out of the remaining group's count.
            if (mode.modeId != 24)
                ++m_tabCounts[3];
            break;
        }
    }
}

// Translates a tab to its counter. The story tab has no ball list and so reports 0, while tab 1
// and an unset tab fall to the default.
int DlgNewGameMode::TabModeCount(int tab) const
{
    switch (tab) {
    case 0: return 0;
    case 2: return m_tabCounts[2];
    case 3: return m_tabCounts[3];
    case 4: return m_tabCounts[1];
    default: return m_tabCounts[0];
    }
}

const std::vector<_st_game_mode_data>* DlgNewGameMode::ModeList() const
{
    Game* game = Game::getInstance();
    if (!game)
        return nullptr;
    // An empty list is reported as null, so callers have one condition to test.
    const std::vector<_st_game_mode_data>& list = game->GetGameModeInfo();
    return list.empty() ? nullptr : &list;
}

// Finds the record for a place in a tab's list, where a negative tab means the current one. The
// place is matched against the record's modeKind, not its order in the list: position 2 on tab 4
// is the first record with value24 2 and modeKind 2. A gap in the modeKind numbers gives -1.
int DlgNewGameMode::GetVecModeIndex(int position, int tab) const
{
    const std::vector<_st_game_mode_data>* list = ModeList();
    if (!list || position < 0)
        return -1;
    const int group = ModeTabGroup(tab < 0 ? m_curTab : tab);
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].value24 == group && int((*list)[i].modeKind) == position)
            return int(i);
    return -1;
}

const _st_game_mode_data* DlgNewGameMode::RecordAt(int position, int tab) const
{
    const int index = GetVecModeIndex(position, tab);
    // ModeList can't be null here, because an index of 0 or more was just found in it.
    return index < 0 ? nullptr : &(*ModeList())[size_t(index)];
}

// Opens or closes the screen. Closing drops the flags that tell how it was opened, so the next
// opening starts from the remembered tab. Opening prepares the data, chooses the tab and fills the
// list, and only then calls the base; m_opening is set for the length of that work.
void DlgNewGameMode::Show(bool show)
{
    if (!show) {
        m_fromWaitingRoom = false;
        m_openedOnPage = false;
        // A mode's how-to-play card belongs to this screen: it goes with it.
        if (CGM* overlay = CGM::s_instance.get())
            if (DlgBase* card = overlay->GetDlg(CGM::DLG_MODE_INSTRUCTION); card && card->IsShow())
                card->Show(false);
        DlgBase::Show(false);
        return;
    }
    // The game's info is copied just when the screen goes from hidden to shown; a repeated Show on
    // an open screen keeps the copy it has.
    if (Game* game = Game::getInstance(); game && !IsShow())
        m_teamMode = game->m_gameInfo;
    // The balls are filled before the base shows the screen: the game's lookups must already
    // use the screen's page lists, whose positions the balls are numbered by.
    m_opening = true;
    Game* game = Game::getInstance();
    if (game)
        game->m_selectedChapter = 0;
    CGameSession* session = CGameSession::s_instance.get();
    // The power store is requested once and then found in the session's map, so later openings
    // send nothing.
    if (session && !session->GetStoreInMap(g_power_store_id))
        session->SendGetSpecificStore(unsigned(g_power_store_id));
    m_modeBalls.clear();
    _InitGameModeSum();
    // With no dialog set to return to, the aquarium becomes the target of the way back.
    if (!m_pLastDlg)
        if (LGM* lgm = LGM::s_instance.get())
            m_pLastDlg = lgm->GetDlg(LGM::DLG_AQUARIUM);
    _InitText();
    m_focus = false;
    HideBallCounts();
    if (!m_tutorial)
        QueryUserCounts();

    TuitionMgr* tuition = TuitionMgr::s_instance.get();
    int tutorialType = -1;
    // The loop ends at the first type that answers, and tutorialType stays -1 if none does.
    for (int type = 0; tuition && type < kModeTutorialTypes && tutorialType < 0; ++type)
        if (tuition->IsCurTuitionType(type))
            tutorialType = type;
    const GameRoomUser* user = game ? game->GetCurUser() : nullptr;
    // The cases are in order of precedence. A running tutorial decides the page by itself; next
    // comes a page asked for through ShowThisPage; then a missing user or one below level 2 gets
    // tab 1 from its first item, unless g_isCreateMap is set; everyone else returns to the last
    // tab at its last scroll place, or to tab 3 on a first visit.
    if (tutorialType >= 0) {
        ShowTuitionMode(tutorialType);
        if (tutorialType == kSoloTeachTutorial)
            RegisterSoloTeachTargets(*this, m_bar2.buttons);
    } else if (m_openedOnPage) {
        ShowMode(m_curTab, -1);
    } else if (!g_isCreateMap && (!user || user->m_level < 2)) {
        ShowMode(1, 0);
    } else {
        if (m_curTab == -1) {
            m_curTab = 3;
            cur_game_mode_type = 3;
        }
        ShowMode(m_curTab, m_book.m_firstItemIdx);
    }
    SetClipVisible(m_pBombLeft, true);
    SetClipVisible(m_pBombRight, true);
    // Asks for the leaderboard list when it is not there yet: the balls' ranks come from it.
    if (game)
        game->IsRankListObtained();
    BuildChapterList();
    DlgBase::Show(true);
    m_opening = false;
}

// Opens the screen on a given tab, unless a running tutorial takes precedence in Show. Since
// m_curTab is written directly, SetTab inside ShowMode sees no change and skips the title;
// _InitText, which Show calls earlier, has set it by then.
void DlgNewGameMode::ShowThisPage(int tab)
{
    if (tab == 0) {
        ShowStoryModeFailTip();
        if (IconMgr* icons = IconMgr::s_instance.get())
            icons->RemovedAllCacheIcons();
    }
    m_openedOnPage = true;
    SetClipVisible(m_pRankBtn, tab >= 1 && tab <= 3);
    SetClipVisible(m_pSingleMode, tab == 0);
    SetClipVisible(m_pNormalMode, tab >= 1 && tab <= 4);
    m_curTab = tab;
    cur_game_mode_type = tab;
    Show(true);
}

void DlgNewGameMode::SetTab(int tab)
{
    // An unchanged tab returns early and leaves the title untouched, so whoever writes m_curTab
    // directly must see to the title as well.
    if (tab == m_curTab)
        return;
    m_curTab = tab;
    cur_game_mode_type = tab;
    ApplyTitle();
}

void DlgNewGameMode::ApplyTitle()
{
    if (m_curTab >= 0 && m_curTab <= 4)
        m_title = CStringManager::GetString(kModeTabTitle[m_curTab]);
    DlgBase::_InitText();
}

// Switches the page to a tab and refills its list from firstItem. Tab 3 has the bar with three
// buttons and the other tabs share the one with two. The player counts are written after the
// refill, because they depend on which balls are visible and on the book's first item.
void DlgNewGameMode::ShowMode(int tab, int firstItem)
{
    SetTab(tab);
    SetClipVisible(m_bar2.root, tab != 3);
    SetClipVisible(m_bar3.root, tab == 3);
    HideBallCounts();
    SetClipVisible(m_pRankBtn, tab >= 1 && tab <= 3);
    SetClipVisible(m_pSingleMode, tab == 0);
    SetClipVisible(m_pNormalMode, tab != 0);
    if (tab == 1) {
        for (size_t i = 0; i < m_bar2.buttons.size(); ++i) {
            const char* label = CStringManager::GetString(i == 0 ? 346 : 347);
            SetText(m_bar2.labels[i], label);
            SetText(m_bar2.labels2[i], label);
        }
    } else {
        static const int kLabels[3] = {353, 354, 352};
        for (size_t i = 0; i < m_bar3.buttons.size() && i < 3; ++i) {
            SetText(m_bar3.labels[i], CStringManager::GetString(kLabels[i]));
            SetText(m_bar3.labels2[i], CStringManager::GetString(kLabels[i]));
        }
    }
    // Cleared before the list is filled and read after it, so outside tab 0 the energy group
    // appears only if the flag is set in between.
    m_energyFlag = false;
    // Balls that were centred for a short tab have to go home first, or a ball moved for a tab
    // with one mode would stay out of line on a tab with three.
    ResetModePosition();
    const int count = TabModeCount(tab);
    // One or two balls are centred as a group; a count of 2 moves slots 0 and 1. Larger counts
    // keep the home places.
    if (tab != 0 && (count == 1 || count == 2))
        SetGameModeNewPos(0, count - 1);
    RefreshModeList(firstItem);
    ShowPlayerCount();
    SetClipVisible(m_energy.energyGroup, tab == 0 || m_energyFlag);
    SetClipVisible(m_energy.starGroup, tab == 0);
}

void DlgNewGameMode::HideBallCounts()
{
    for (_st_new_mode& ball : m_balls) {
        SetClipVisible(ball.countBadge, false);
        ball.Text(ball.countText, "");
    }
}

void DlgNewGameMode::QueryUserCounts()
{
    if (CGameSession* session = CGameSession::s_instance.get())
        session->m_client.QueryGameModeUserCount();
    // The countdown restarts even when there is no session, so Update waits a full interval
    // instead of trying again on the next frame.
    m_countCountdown = kCountQueryMs;
}

// ---- the list ----

void DlgNewGameMode::SetupModeList(int firstItem)
{
    m_modeBalls.clear();
    // Taken before ResetBook and put back after it, so that a bar button already bound survives;
    // otherwise the clip found in Init is used.
    fplayer::character* bar = m_book.m_pBarButton;
    m_book.ResetBook();
    // The list's touches are not handed over by the base: the screen passes them on itself,
    // by the tutorial rules (a guided tutorial keeps the list where it points).
    m_book.m_pTouchArea = nullptr;
    m_book.m_pBarButton = bar ? bar : m_pScrollBarBtn;
    m_book.SetCommonInfo(m_pMenu, this, &DlgNewGameMode::SetModeItem, &DlgNewGameMode::ClearModeList, true);
    // Init calls this while the tab may still be unset, and tab 1 then supplies the count.
    const int count = TabModeCount(m_curTab < 0 ? 1 : m_curTab);
    m_book.m_itemCount = count;
    m_book.m_bEnabled = 1;
    m_book.SetAxis(1);
    m_book.m_pListClip = m_pList;
    m_book.m_pSlotClip0 = m_balls[0].root;
    m_book.m_pSlotClip1 = m_balls[1].root;
    m_book.m_pScrollBarClip = m_pScrollBar;
    m_book.m_perRow = 1;
    m_book.m_visibleRows = kBallsPerPage;
    m_book.m_slotRows = kModeListSlotRows;
    m_book.m_slotCount = kModeListFills;
    // The layout needs the list clip and the first two balls as slot clips. Without any one of
    // them the book has its counts but is neither laid out nor bound here.
    if (m_pList && m_balls[0].root && m_balls[1].root) {
        m_book.UpdateAnimstartAndItemwidth();
        m_book.InitAnimStart();
        m_book.InitFirstItemIdx();
        m_book.SetFirstItemIdx(firstItem, true);
        m_book.UpdateMoveScope();
        m_book.Rebind();
        m_book.m_scrollBar.Init(kModeListScrollMode, m_pMenu, m_pScrollBar, float(kBallsPerPage), float(count));
        m_pList->goto_frame(0);
        m_pList->m_visible = true;
    }
    SetClipVisible(m_pScrollBar, count > kBallsPerPage);
}

// Refills the list for the current tab on the book that SetupModeList prepared, without setting up
// its clips again. A new item count goes in before the first item and the move scope are worked
// out.
void DlgNewGameMode::RefreshModeList(int firstItem)
{
    m_modeBalls.clear();
    // This is the item asked for. If the book settles on another one, Update notices the
    // difference on tabs 2 to 4 and writes the counts again.
    m_countedFirstItem = firstItem;
    m_book.m_bNeedsRebind = 1;
    const int count = TabModeCount(m_curTab);
    m_book.m_itemCount = count;
    SetClipVisible(m_pList, true);
    SetClipVisible(m_pScrollBar, count > kBallsPerPage);
    m_book.SetFirstItemIdx(firstItem, false);
    m_book.UpdateMoveScope();
    // A first item beyond the last means there is nothing to bind, so the balls of the previous
    // tab must be hidden explicitly.
    if (m_book.m_firstItemIdx <= m_book.m_lastItemIdx)
        m_book.Rebind();
    else
        ClearModeList();
    m_book.m_scrollBar.Init(kModeListScrollMode, m_pMenu, m_pScrollBar, float(kBallsPerPage), float(count));
}

// The book's fill callback: puts an item on a ball and returns the next item, one per slot. An
// item outside the list hides its ball, so with four modes item 4 leaves an empty place. A slot
// without a ball still moves the count on, as the book may ask for more fills than there are
// balls.
int DlgNewGameMode::SetModeItem(int slot, int item, int)
{
    if (slot < 0 || slot >= kBalls)
        return item + 1;
    if (item >= 0 && item < m_book.m_itemCount) {
        SetPerModeInfo(item, slot);
        SetClipVisible(m_balls[slot].root, true);
    } else {
        SetClipVisible(m_balls[slot].root, false);
    }
    return item + 1;
}

void DlgNewGameMode::ClearModeList()
{
    for (_st_new_mode& ball : m_balls)
        SetClipVisible(ball.root, false);
}

// Fills the visible balls again from current data and leaves the item count and scroll place
// alone.
void DlgNewGameMode::RefreshGameMode()
{
    m_book.m_bNeedsRebind = 1;
    if (m_book.m_firstItemIdx <= m_book.m_lastItemIdx)
        m_book.Rebind();
}

void DlgNewGameMode::RefreshModeRankShow()
{
    for (int slot = 0; slot < kBalls; ++slot)
        SetPerModeRankInfo(m_balls[slot].rankBoard, 0, slot);
}

void DlgNewGameMode::SaveModePosition()
{
    for (_st_new_mode& ball : m_balls)
        ball.homeX = GetClipMember(ball.root, "_x");
}

void DlgNewGameMode::ResetModePosition()
{
    for (_st_new_mode& ball : m_balls)
        SetClipMember(ball.root, "_x", ball.homeX);
}

// How far the balls from one slot to another must shift to stand in the middle of the layout. On a
// layout 1000 wide, balls at x 100 and 400, each 200 wide, have their midpoint at 250 + 100 = 350,
// so the offset is 150 and they end up covering 250 to 750. A bad slot range gives 0.
float DlgNewGameMode::GetGameModeOffset(int from, int to) const
{
    if (from < 0 || to < from || to >= kBalls)
        return 0;
    const float xFrom = GetClipMember(m_balls[from].root, "_x");
    const float xTo = GetClipMember(m_balls[to].root, "_x");
    return kLayoutWidth / 2 - (xFrom + (xTo - xFrom) / 2 + GetClipMember(m_balls[to].root, "_width") / 2);
}

void DlgNewGameMode::SetGameModeNewPos(int from, int to)
{
    // Worked out once before the loop, because it depends on the very places the loop changes.
    const float offset = GetGameModeOffset(from, to);
    for (int i = std::max(from, 0); i <= to && i < kBalls; ++i)
        SetClipMember(m_balls[i].root, "_x", GetClipMember(m_balls[i].root, "_x") + offset);
}

void DlgNewGameMode::ShowPlayerCount()
{
    DataFromServer* data = DataFromServer::s_instance.get();
    if (m_tutorial || !data)
        return;
    for (int slot = 0; slot < kBalls; ++slot) {
        _st_new_mode& ball = m_balls[slot];
        if (!ball.root || !ball.root->m_visible)
            continue;
        // Slot to position to record: with first item 2, slot 1 stands for position 3 of the
        // current tab. A position without a record leaves the ball's count as it was.
        const int index = GetVecModeIndex(m_book.m_firstItemIdx + slot, -1);
        if (index < 0)
            continue;
        GameInfo info;
        GetGameInfoByIdx(info, index);
        ball.SetCount(m_pMenu, data->FindGetGameModeHotLevel(info));
    }
}

// ---- frames ----

void DlgNewGameMode::Update(int ms)
{
    SetClipVisible(m_pMask, m_focus);
    if (!m_tutorial) {
        m_countCountdown -= ms;
        if (m_countCountdown < 0)
            QueryUserCounts();
        DataFromServer* data = DataFromServer::s_instance.get();
        // The counts are written again when new ones have arrived or when the list has moved,
        // since each ball then stands for another mode.
        if (m_curTab >= 2 && m_curTab <= 4 && data &&
            (data->m_modeCountsChanged || m_book.m_firstItemIdx != m_countedFirstItem)) {
            ShowPlayerCount();
            data->m_modeCountsChanged = false;
            m_countedFirstItem = m_book.m_firstItemIdx;
        }
    }
    m_energy.update(m_pMenu, ms);
    DlgBase::Update(ms);
    UpdateMarkedChapter();
    // Each arrow goes away at its own end of the list, and both do when the list is at both ends
    // at once.
    SetClipVisible(m_pPagePrev, !m_book.IsOnMostLeft());
    SetClipVisible(m_pPageNext, !m_book.IsOnMostRight());
}

bool DlgNewGameMode::BackToLastDlg()
{
    g_bChooseGameMode = false;
    DlgBase::BackToLastDlg();
    g_isCurrentAquarium = true;
    return true;
}

// ---- touches ----

bool DlgNewGameMode::Ignored(const fplayer::character* ch) const
{
    // Asked first by all four touch handlers. While a wait or an effect is running, or when the
    // mask itself is touched, they return false and don't pass the touch to the base.
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    return (waits && waits->IsWaiting()) || EffectRunning() || (ch && ch == m_pMask);
}

int DlgNewGameMode::BallUnder(const RoradeVO::Cursor& cursor, int controller) const
{
    // The list's touch area receives the touch rather than the ball, so the ball is found by
    // testing the cursor against each visible one. The lowest matching slot wins, and -1 means
    // none.
    for (int slot = 0; slot < kBalls; ++slot) {
        const _st_new_mode& ball = m_balls[slot];
        if (ball.root && ball.root->m_visible && ball.btnMode && IsCursorOnChr(ball.btnMode, controller, cursor))
            return slot;
    }
    return -1;
}

void DlgNewGameMode::HideBallLights()
{
    for (_st_new_mode& ball : m_balls)
        SetClipVisible(ball.light, false);
}

bool DlgNewGameMode::onPressed(char* path, const fplayer::character* ch, int controller,
                               const RoradeVO::Cursor& cursor)
{
    if (Ignored(ch))
        return false;
    if (ch && (ch == m_pPagePrev || ch == m_pPageNext || ch == m_pRankBtn))
        const_cast<fplayer::character*>(ch)->goto_frame(1);
    for (int i = 0; i < 2; ++i)
        if (ch && ch == m_pTipBtn[i])
            SetClipFrame(m_pTipAnim[i], 1);
    if (ch && ch == m_pListTouch) {
        if (ModeListTakesTouches())
            m_book.OnPressed(cursor);
        // Remembered even if a tutorial holds the list still, since onClicked compares the ball
        // under the cursor with it. A press beside the balls stores -1 and turns the lights off.
        m_pressedBall = BallUnder(cursor, controller);
        for (int slot = 0; slot < kBalls; ++slot)
            if (m_balls[slot].root && m_balls[slot].root->m_visible)
                SetClipVisible(m_balls[slot].light, slot == m_pressedBall);
    }
    if (ch && ch == m_pSingleTouch)
        m_chapterBook.OnPressed(cursor);
    DlgBase::onPressed(path, ch, controller, cursor);
    return true;
}

bool DlgNewGameMode::onReleased(char* path, const fplayer::character* ch, int controller,
                                const RoradeVO::Cursor& cursor)
{
    if (Ignored(ch))
        return false;
    if (ch && (ch == m_pPagePrev || ch == m_pPageNext || ch == m_pRankBtn))
        const_cast<fplayer::character*>(ch)->goto_frame(0);
    for (int i = 0; i < 2; ++i)
        if (ch && ch == m_pTipBtn[i])
            SetClipFrame(m_pTipAnim[i], 0);
    if (ch && ch == m_pListTouch && ModeListTakesTouches())
        m_book.OnReleased(cursor);
    if (ch && ch == m_pSingleTouch)
        m_chapterBook.OnReleased(cursor);
    // The lights go out on a release anywhere on the screen, but m_pressedBall stays, because
    // onClicked still needs it.
    HideBallLights();
    DlgBase::onReleased(path, ch, controller, cursor);
    return true;
}

bool DlgNewGameMode::onDragged(char* path, const fplayer::character* ch, int controller,
                               const RoradeVO::Cursor& cursor)
{
    if (Ignored(ch))
        return false;
    // Dragging has one condition more than pressing and releasing: it is also refused in tuition
    // mode.
    if (ch && ch == m_pListTouch && !IsTuitionMode() && ModeListTakesTouches())
        m_book.OnDragged(cursor);
    if (ch && ch == m_pSingleTouch)
        m_chapterBook.OnDragged(cursor);
    DlgBase::onDragged(path, ch, controller, cursor);
    return true;
}

bool DlgNewGameMode::onClicked(char* path, const fplayer::character* ch, int controller,
                               const RoradeVO::Cursor& cursor)
{
    if (Ignored(ch))
        return false;
    Game* game = Game::getInstance();
    if (ch && ch == m_pListTouch) {
        m_book.OnClicked(cursor);
        // A mode is entered if the book takes the gesture for a click and it ends on the ball it
        // began on. Sliding from one ball to another therefore enters neither. The book must
        // handle the click first, as its move state is read here.
        if (m_book.m_moveState == BookImpl::MOVE_CLICKED && m_pressedBall >= 0 &&
            BallUnder(cursor, controller) == m_pressedBall)
            EnterModeFromClickingModeBall(controller, cursor);
    } else if (ch && ch == m_pSingleTouch) {
        m_chapterBook.OnClicked(cursor);
        if (m_chapterBook.m_moveState == BookImpl::MOVE_CLICKED)
            OnClickedLevelList(controller, cursor);
    } else if (ch && (ch == m_pPagePrev || ch == m_pPageNext)) {
        // Paging is just started here by setting the book's state: speed 1 goes back, -1 goes
        // forward, and the distance covered begins at 0. An empty list isn't paged.
        if (m_book.m_itemCount > 0) {
            m_book.m_moveState = BookImpl::MOVE_PAGING;
            m_book.m_speed = ch == m_pPagePrev ? 1.0f : -1.0f;
            m_book.m_pagedDistance = 0;
        }
    } else if (ch && (ch == m_pTipBtn[0] || ch == m_pTipBtn[1])) {
        AnswerSoloModeTip(ch == m_pTipBtn[0]);
    } else if (ch && ch == m_pRankBtn) {
        OpenRankHomepage();
    } else if (ch && ch == m_pBatteryBtn && game) {
        // Energy is offered only below the maximum. The battery ignores the click at full power,
        // while the add button further down answers it with a message.
        if (game->m_userPower.curPower < game->m_userPower.maxPower)
            game->BuyLimitStore(kModeBatteryStore, CStringManager::GetString(kModeBatterySoldOutText));
    } else if (ch && ch == m_pEnergyAdd && game) {
        if (game->m_userPower.curPower < game->m_userPower.maxPower) {
            game->GetPowerGoods(false);
        } else if (DlgMsgBox* box = sessionui::OverlayMsgBox()) {
            box->ShowMsg(CStringManager::GetString(kEnergyFullText), nullptr, 10, 2, 1, false, false, true, false,
                         false, "", "", false, false);
        }
    }
    DlgBase::onClicked(path, ch, controller, cursor);
    return true;
}

// The leaderboard home page takes the screen's place and returns to it.
void DlgNewGameMode::OpenRankHomepage()
{
    LGM* lgm = LGM::s_instance.get();
    DlgBase* ranks = lgm ? lgm->GetDlg(LGM::DLG_RANK_HOMEPAGE) : nullptr;
    Show(false);
    if (!ranks)
        return;
    // Set before the page is shown, so that its way back leads here; m_curTab has kept the tab for
    // that return.
    ranks->SetLastDlg(this);
    ranks->Show(true);
}

// ---- drawing ----

void DlgNewGameMode::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // The slot number serves as the callback id, which displayCallback turns back into a mode.
    // Slots without a callback clip are skipped, and the numbers of the others don't shift.
    for (int id = 0; id < kBalls; ++id) {
        if (!m_balls[id].displayCallback)
            continue;
        AddDisplayCallback(callback, m_balls[id].displayCallback, id);
    }
    // The focus ring on the screen's own callback clip (not a ball's).
    if (fplayer::character* own = FindUnder("displaycallback"); own && own->get_parent() == m_pDlgChr) {
        auto* params = new DisplayCallbackParams(kFocusCallback, m_pMenu);
        m_displayCallbacks.push_back(params);
        RoradeVO::RegisterDisplayCallback(own, callback, params);
    }
    // The chapter pictures of the story tab's two pages.
    for (int page = 0; page < 2; ++page) {
        if (!m_storyPages[page].picture)
            continue;
        auto* params = new DisplayCallbackParams(kStoryPictureCallback + page, m_pMenu);
        m_displayCallbacks.push_back(params);
        RoradeVO::RegisterDisplayCallback(m_storyPages[page].picture, callback, params);
    }
}

// Draws whatever belongs to the clip's id: the focus ring while it is on, a story page's chapter
// picture, or a ball's mode picture. Ids 9 and 10 become story pages 0 and 1.
void DlgNewGameMode::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    if (id == kFocusCallback) {
        if (m_focus)
            DrawCircleFocuseMask(m_focusTexture, m_focusX, m_focusY, kFocusRadius);
        return;
    }
    if (id == kStoryPictureCallback || id == kStoryPictureCallback + 1) {
        const std::string& picture = m_storyPages[id - kStoryPictureCallback].pictureName;
        if (!picture.empty())
            ShowIcon(picture.c_str(), false, "", x, y, w, h, nullptr, false, colour);
        return;
    }
    if (id < 0 || id >= kBalls)
        return;
    // Looked up on every draw instead of being stored with the ball, so the picture follows the
    // book's first item as the list scrolls. A slot past the end of the list has no record and
    // draws nothing.
    const _st_game_mode_data* record = RecordAt(m_book.m_firstItemIdx + id);
    if (!record || record->text3.empty())
        return;
    ShowIcon(record->text3.c_str(), false, "", x, y, w, h, m_pMask, false, colour);
}
