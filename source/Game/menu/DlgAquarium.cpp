/*
 * Runs the home screen drawn over the player's tank: finds its clips once, decides which of them
 * show, and drives its per-frame work. Init binds clips and creates the child widgets, Show
 * applies the entry or exit steps, and Update passes through two gates, so announcements,
 * tutorials and the guild list wait until nothing else covers the screen. The global
 * g_bChooseAquarium selects between the free-swimming tank, with its menus, and the line-up, with
 * its back and page buttons. Several visibility methods write the same clips, so the last call in
 * a sequence decides what is seen.
 */
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/UnlockFunctionMgr.h"
#include "Game/menu/DlgGuildHomepage.h"
#include "Game/menu/DlgGuildList.h"
#include "Game/menu/DlgGuildCreat.h"

#include "Game/menu/DlgAcountConfig.h"
#include "Game/menu/DlgFirstConsume.h"
#include "Game/game/GameModeRules.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/app/AppBridges.h"
#include "Game/data/GameMatch.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/CRankMgr.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/DlgMessageBoard.h"
#include "Game/menu/DlgUnlockAchievement.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/ServerSignal.h"
#include "Game/menu/TaskRules.h"
#include "Game/menu/TuitionMgr.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/menu/VisitInfoModel/WebServiceData.h"
#include "base/thread/Logger.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/ClientSettings.h"

#include <cstring>
#include <utility>
#include "Game/menu/DlgChatText.h"

// Gates the bg_main clip: it shows only when this is true and the caller also asks for the
// screen's elements to be visible.
bool s_is_show_main_menu = true;
bool g_bShowBtnGroup = false;

namespace {

// Clips under the screen that stay hidden for the whole run.
const char* const kAquaHiddenClips[] = {"btnback",       "btntopupgroup", "btntaskgroup",
                                        "btnshopchest",  "bghelpgroup",   "btnshop3D",
                                        "btntoybox3D",   "btnchest3D",    "btnset",
                                        "bghallbar.bgplayerinfor.bgkey", "btnbackground",
                                        "bgreefgem.bgtipgroup"};

// Groups of the button set that are always hidden.
const char* const kAquaAlwaysHiddenGroups[] = {"bgplaygroup",  "bgtaskgroup", "bgmoregroup", "bgfriendgroup",
                                               "bgnewgroup",   "bghallgroup", "bglottogroup", "bgmailgroup",
                                               "bgtopupgroup", "bglvupgroup", "bgxiaomigroup"};

// The message board's function and feature kind (open from level 8).
constexpr int kAquaMessageBoardFunction = 4;

// The VIP tutorial's step that waits for the home screen.
constexpr int kAquaVipTuition = 9;
// UpdateAfterWaitGate looks for exactly this step and moves the tutorial from 13 to 14.
constexpr int kAquaVipTuitionStep = 13;

// Button 5, the flexible menu's play button, is where a newcomer tutorial begins: the solo
// teaching and the guide point at it first, the player-versus-creature lesson at its step 1.
constexpr int kAquaMenuBtn = 5;
constexpr struct {
    int type;
    int step;
} kAquaMenuBtnTutorials[] = {{5, 0}, {15, 0}, {9, 1}};

// A null dialog counts as not shown, so lookups that find nothing can be passed straight in.
bool AquaShown(DlgBase* dlg) { return dlg && dlg->IsShow(); }

// Must run after BindButtons, because get_Btn finds the button only once add_Btn has registered it
// under the same index.
void RegisterMenuButtonForTuition(DlgAquarium& home)
{
    TuitionMgr* tuition = TuitionMgr::s_instance.get();
    fplayer::character* button = home.get_Btn(kAquaMenuBtn);
    if (!tuition || !button)
        return;
    using point = eng::core::vector2d<float>;
    // One list serves all the table's registrations; it lives only until this function returns.
    std::vector<fplayer::character*> responding = {button};
    for (const auto& [type, step] : kAquaMenuBtnTutorials)
        tuition->InitResponseCh(type, step, &home, button, &responding, point(7.0f, 7.0f), true, true, false,
                                point(0, 0), true, false, point(0, 0));
}

// Gives null when the manager does not exist yet. Callers usually wrap the result in dynamic_cast,
// which turns null or a dialog of another type into null, so one check covers all three cases.
DlgBase* AquaCgmDlg(unsigned slot)
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? cgm->GetDlg(slot) : nullptr;
}

DlgBase* AquaLgmDlg(unsigned slot)
{
    LGM* lgm = LGM::s_instance.get();
    return lgm ? lgm->GetDlg(slot) : nullptr;
}

// Chooses which of two entries of the "more" menu ShowSteps leaves visible; an exact,
// case-sensitive match on the channel name.
bool AquaSaleChannelShowsUc()
{
    return _app_sale_channel == "android_91" || _app_sale_channel == "android_uc";
}

} // namespace

DlgAquarium::DlgAquarium(BaseMenu* menu, const char* clip) : DlgBase(menu, clip)
{
    // The back button belongs to the line-up alone (CheckPageInfo), never to a plain showing.
    m_bAutoBackCloseVisible = false;
}

// The menu bar is created with new in Init and released here; deleting it is harmless when the
// bar's clip was not found and the pointer stayed null.
DlgAquarium::~DlgAquarium() { delete m_pMenuBar; }

fplayer::character* DlgAquarium::Find(const char* path)
{
    return FindUnder(path);
}

// A null parent gives null instead of searching from the root. A missing group therefore leaves
// its children null too, rather than binding a clip of the same name elsewhere on the screen.
fplayer::character* DlgAquarium::Find(const char* path, fplayer::character* parent)
{
    return parent ? FindUnder(path, parent) : nullptr;
}

// Binds everything the other methods use. The order matters: buttons before the tutorial
// registration, the column and "more" menu before Show(false), and the root clip hidden last.
bool DlgAquarium::Init()
{
    DlgBase::Init();
    // The null check keeps a second Init from creating another menu; the online reward and the
    // menu bar are guarded the same way.
    if (!m_pFlexibleMenu && Find("bgmenugroup")) {
        m_pFlexibleMenu = new CFlexibleMenu(m_pMenu, "bgmenugroup", this);
        m_pFlexibleMenu->Init();
        m_pFlexibleMenu->Show(true);
        RegisterChNewPos(m_pFlexibleMenu->GetDlgCharacter(), ADJUST_RIGHT);
    }
    m_pTrophyTip = Find("dialogue");
    m_pTrophyTipText = m_pTrophyTip ? Find("txt", m_pTrophyTip) : nullptr;
    SetClipVisible(m_pTrophyTip, false);
    if (!m_pOnlineReward && Find("bgrewardgroup")) {
        m_pOnlineReward = new COnlineRewardSingle(m_pMenu, "bgrewardgroup", this);
        m_pOnlineReward->Init();
        m_pOnlineReward->Show(false);
    }
    BindButtons();
    RegisterMenuButtonForTuition(*this);
    // Frames count from zero, so a gift animation of 10 frames is parked on frame 9; the count
    // check keeps an empty clip from being sent to frame -1.
    if (fplayer::character* gift = Find("bggifegroup.animgift"); gift && gift->get_frame_count() > 0)
        gift->goto_frame(gift->get_frame_count() - 1);
    m_pChangeName = Find("bgchangename");
    SetClipVisible(m_pChangeName, false);
    m_pNoticePanel = Find("bgnotice");
    SetClipVisible(m_pNoticePanel, false);
    m_tipPop.root = Find("bgpop");
    m_tipPop.init(m_pMenu, "hide_buy_fish_tip");
    BindColumn();
    BindMoreMenu();
    // Goes through HideSteps, which closes the "more" menu and rewinds the column group, so both
    // must be bound by now. The message clip and menu bar are bound further down and are not
    // reached by this call on a first Init.
    Show(false);
    m_pMain = Find("bg_main");
    m_pMainSet = Find("bg_main.btnset");
    m_pSignal = m_pMainSet ? Find("bgsignal", m_pMainSet) : nullptr;
    if (m_pMain) {
        static const std::pair<const char*, _ADJUST_CH_POS> kPlaced[] = {
            {"btnset", ADJUST_BOTTOM_LEFT}, {"bgMessage", ADJUST_LEFT}, {"bg_gonggao", ADJUST_TOP},
            {"bgtaskgroup", ADJUST_RIGHT}};
        // Each clip is looked up under bg_main, not the root, because names such as bgtaskgroup
        // and btnset are also used for other clips of the screen.
        for (const auto& [name, pos] : kPlaced)
            if (fplayer::character* clip = Find(name, m_pMain))
                RegisterChNewPos(clip, pos);
        m_pMain->m_visible = false;
    }
    m_pEnter = Find("bg_enter");
    SetClipVisible(m_pEnter, false);
    if (!m_pMenuBar)
        if (fplayer::character* bar = Find("bghallbar")) {
            m_pMenuBar = new MenuBar(this, bar, m_pMenu, nullptr, 2);
            m_pMenuBar->Init();
            m_pMenuBar->InitForAquarium();
            m_pMenuBar->InitText();
        }
    m_pMessage = Find("bgMessage");
    m_pMessageBtn = Find("btnzhu", m_pMessage);
    m_pMessageBadge = Find("bgnewmsgbox", m_pMessage);
    m_pGiftLight = Find("bggift.animlight");
    m_tipBubble.root = Find("bgtipgroup");
    m_tipBubble.init(m_pMenu);
    m_tipHand.root = Find("bghandgroup");
    m_tipHand.init(m_pMenu);
    m_greenTip.root = Find("bggreentipgroup");
    m_greenTip.init(m_pMenu);
    // The chat dialog belongs to the other menu manager and may be absent; the cast then gives
    // null and the step is skipped.
    if (auto* chat = dynamic_cast<DlgChatText*>(AquaCgmDlg(CGM::DLG_CHAT_TEXT)))
        chat->InitUnlockFuncData();
    HideUnusedClips();
    // Turns the elements on but, through the second argument, leaves the unlock manager's hide
    // flag as it is. The third argument matters only when hiding.
    SetAllElementsVisible(true, true, true);
    InitGamepadInfo();
    // Comes after the calls that switch child clips on: the children are now in their starting
    // state, while the root keeps the whole screen invisible until it is shown.
    if (m_pDlgChr)
        m_pDlgChr->m_visible = false;
    return true;
}

// The numbers given to add_Btn are the indices by which get_Btn finds a button later, so they must
// stay unique. Clips fetched with Find get no index and are reached through their member only.
void DlgAquarium::BindButtons()
{
    m_pGiftBtn = add_Btn(0, "btngift");
    m_pPageBtn[0] = add_Btn(1, "btnpage01");
    m_pPageBtn[1] = add_Btn(2, "btnpage02");
    m_pTaskBtn = add_Btn(3, "animtask.bgtask.bgtaskanim.anim.btntask");
    add_Btn(kAquaMenuBtn, "bgmenugroup.menubtn01.btn01");
    m_pFoodBtn = add_Btn(6, "btnfood");
    SetClipVisible(m_pFoodBtn, false);
    m_pTopUpBtn = add_Btn(11, "btnchongzhi");
    m_pFirstTopUp = Find("bgtopup.bgshouchongci");
    m_pFirstTopUpBtn = Find("btnshouchong", m_pFirstTopUp);
    m_pPacks = Find("bgPacks");
    m_pPackBtn = Find("btn01", m_pPacks);
    m_pPackChoice[0] = Find("bgselected01", m_pPacks);
    m_pPackChoice[1] = Find("bgselected02", m_pPacks);
    m_pNotice = Find("bg_gonggao");
    m_pNoticeBtn = Find("bg_gonggao.btn");
    m_pXiaomiGroup = Find("bgxiaomigroup");
    m_pXiaomiBtn = Find("btnxiaomi", m_pXiaomiGroup);
    m_pTaskAnim = Find("animtask");
    m_pGiftGroup = Find("bggifegroup");
    m_pGiftBox = Find("bggift");
    m_pRewardBtn[0] = Find("btnrewardtime01");
    m_pRewardBtn[1] = Find("btnrewardtime02");
    m_pRankBtn[0] = Find("btnrank01");
    m_pRankBtn[1] = Find("btnrank02");
    m_pProgress = Find("bgprogress");
    m_pProgressBtn = Find("btnprogress", m_pProgress);
}

// Works out how far the function column may scroll inside its mask. If the column or the mask is
// missing it returns early and the scroll limits keep their previous values.
void DlgAquarium::BindColumn()
{
    m_pFunctionGroup = Find("bgfunctiongroup");
    m_pPullBtn = Find("btnpull", m_pFunctionGroup);
    m_pColumn = Find("bggroup01", m_pFunctionGroup);
    fplayer::character* mask = Find("mask", m_pFunctionGroup);
    m_pColumnUp = Find("btnon", m_pFunctionGroup);
    m_pColumnDown = Find("btnunder", m_pFunctionGroup);
    SetClipVisible(Find("btnscroll", m_pFunctionGroup), false);
    if (!m_pColumn || !mask)
        return;
    // Clip sizes are in twips, 20 to a pixel, while the _y member is in pixels; both heights are
    // divided so the limits share one unit.
    const float groupHeight = m_pColumn->get_height() / 20.0f;
    m_columnPage = mask->get_height() / 20.0f;
    m_columnTop = GetClipMember(m_pColumn, "_y");
    // The column's _y when its lower edge meets the mask's lower edge. With a top of 10, a mask of
    // 300 and a column of 500 pixels this is 10 + 300 - 500 = -190, so the column travels between
    // 10 and -190.
    m_columnBottom = m_columnTop + m_columnPage - groupHeight;
}

void DlgAquarium::BindMoreMenu()
{
    // The position in this list is the entry's index in m_pEntries. ShowSteps addresses bguc as 3
    // and bgsuggest as 4, so reordering the names would switch the wrong entries.
    static const char* const kEntryClips[kMoreEntries] = {"bgcollect", "bg03",          "bgrank", "bguc",
                                                          "bgsuggest", "bgreefgem",     "bgguild", "bgfreereefgem",
                                                          "bgmail",    "bg09",          "bgshop", "bgbackpack"};
    m_pMoreMenu = Find("bgmenu");
    if (!m_pMoreMenu)
        return;
    m_pMoreMenu->m_visible = false;
    m_pMoreScroll = Find("btnscroll", m_pMoreMenu);
    m_pMoreClose = Find("btnWindowClose", m_pMoreMenu);
    for (int i = 0; i < kMoreEntries; ++i)
        m_pEntries[i] = Find(kEntryClips[i], m_pMoreMenu);
    ScaleSwfAndSetPos(Find("background", m_pMoreMenu), true, true);
    ScaleSwfAndSetPos(Find("btn", m_pMoreMenu), true, true);
}

void DlgAquarium::RefreshTaskState()
{
    if (m_pFlexibleMenu)
        m_pFlexibleMenu->RefreshTaskBtnState();
}

// The parent check matters for a name like btnset: bg_main has a button of that name which must
// stay visible, so a match found there is skipped and only a direct child of the root is hidden.
void DlgAquarium::HideUnusedClips()
{
    // A plain name is the root's own child (a deeper clip may share it); a path names its clip.
    for (const char* name : kAquaHiddenClips)
        if (m_pDlgChr)
            if (fplayer::character* clip = RoradeVO::Find(name, m_pDlgChr);
                clip && (clip->get_parent() == m_pDlgChr || std::strchr(name, '.') != nullptr))
                clip->m_visible = false;
}

// Both checks must pass, for the function and for its type. Each place here that shows the message
// clip goes through this, so a locked board's button does not appear.
bool DlgAquarium::MessageBoardUnlocked() const
{
    return IsFunctionUnlocked(kAquaMessageBoardFunction) && IsFunctionTypeUnlocked(kAquaMessageBoardFunction);
}

// May be called with true while already shown, as Update does for a refresh: the general steps
// then run again, but the first-showing block does not. The base class is told last, after the
// clips are in place.
void DlgAquarium::Show(bool show)
{
    // Read before anything else because DlgBase::Show at the end changes it.
    const bool wasShown = IsShow();
    // Every showing or hiding drops a guild list request that is still waiting for its item, so
    // the list does not open after the player has moved on.
    m_guildListPending = false;
    if (ReefgemPlusWebService* portal = ReefgemPlusWebService::s_instance.get(); portal && portal->isAdwallEnable())
        AppDelegate_ShowAdBanner(show);
    if (show) {
        // Runs before the first-showing block: it resets the selection flags and closes the menus,
        // and the block then sets visibility for the current mode on top of that.
        ShowSteps();
        if (!wasShown) {
            // Always written: scripts and CI read it to know a run reached the home screen.
            LOG_C("home screen shown");
            SetClipFrame(Find("animmmgroup"), 0);
            // In line-up mode the fish are arranged first, so that CheckPageInfo below asks the
            // tank about pages of the new arrangement.
            if (!g_bChooseAquarium)
                if (Aquarium* tank = Aquarium::s_instance.get())
                    tank->PlayerFishLineUp();
            SetMoreFishButtonVisible(g_bChooseAquarium);
            CheckPageInfo(g_bChooseAquarium);
            for (const char* name : {"bgicongroup.bgreefgem.bgnews", "btnpull.bgnews", "bgreefgem.bgsplashlight",
                                     "bgreefgem.bgpop"})
                SetClipVisible(Find(name), false);
        }
        // This is the tank's own visiting flag, separate from the one in Game that ShowSteps has
        // just cleared.
        Aquarium* tank = Aquarium::s_instance.get();
        if (tank && tank->m_visiting)
            if (CGameSession* session = CGameSession::s_instance.get())
                session->SendReqListCharacter();
        if (auto* guildHome = dynamic_cast<DlgGuildHomepage*>(AquaCgmDlg(CGM::DLG_GUILD_HOMEPAGE)))
            guildHome->RefreshGetGuildMsgList();
        // While the board is open its button is left alone; HideSteps sets the button again when
        // it closes the board.
        DlgBase* board = AquaLgmDlg(LGM::DLG_MESSAGE_BOARD);
        if (board && !board->IsShow() && g_bChooseAquarium)
            SetClipVisible(m_pMessage, MessageBoardUnlocked());
        if (g_bChooseAquarium)
            RecheckUnlockTip();
        if (auto* reward = dynamic_cast<DlgReward*>(AquaCgmDlg(CGM::DLG_REWARD)))
            reward->m_nRewardCount = 0;
        if (auto* newbie = dynamic_cast<DlgNewbieReward*>(AquaCgmDlg(CGM::DLG_NEWBIE_REWARD)))
            newbie->CheckReward();
        if (auto* setup = dynamic_cast<DlgAcountConfig*>(AquaLgmDlg(LGM::DLG_ACOUNT_CONFIG)))
            setup->CheckConfigStep();
        // Only marks the tips; UpdateBoardTips rebuilds them in a later frame, once no reward or
        // task dialog covers the screen.
        m_boardTipsStale = true;
    } else {
        HideSteps();
    }
    SetClipVisible(Find("animtask.animlight"), false);
    if (show && m_pFlexibleMenu)
        m_pFlexibleMenu->RefreshTaskBtnState();
    // Needed for a repeated Show(true), which skips the first-showing block: the page buttons are
    // still matched to the tank's current page.
    if (show && !g_bChooseAquarium)
        CheckPageInfo(false);
    // Zero elapsed time: the bar redraws its contents without advancing its timers.
    if (m_pMenuBar)
        m_pMenuBar->Update(0);
    DlgBase::Show(show);
}

// The part of showing that runs on every Show(true), even if the screen is already up, so each
// step has to tolerate being repeated.
void DlgAquarium::ShowSteps()
{
    // Asks the server again only when there are no rewards yet or the ranking period has ended;
    // otherwise the rewards already held are used.
    CRankMgr* ranks = CRankMgr::s_instance.get();
    if (ranks && (ranks->GetRewards().empty() || ranks->IsRankReachedEndTime()))
        ranks->AskRewards();
    ResetTrophyTip();
    ShowRewardAndRankBtn(true);
    if (m_pOnlineReward)
        m_pOnlineReward->InitRewardInfo();
    if (g_vecGameMatch.empty())
        if (CGameSession* session = CGameSession::s_instance.get())
            session->SendAccountGetMatchInfo();
    // The first top-up offer appears only if its dialog exists and already has tiers; without them
    // the clip is hidden.
    auto* ladder = dynamic_cast<DlgFirstConsume*>(AquaCgmDlg(CGM::DLG_FIRST_CONSUME));
    RefreshFirstRechargeState(ladder && !ladder->GetTiers().empty());
    ShowMailGroupBadge();
    if (Game* game = Game::getInstance())
        game->m_bVisitingOtherAquarium = false;
    // Exactly one of the two entries stays visible. On the UC channels entry 4 (bgsuggest) is
    // hidden and 3 (bguc) shown; on any other channel it is the reverse.
    SetClipVisible(m_pEntries[AquaSaleChannelShowsUc() ? 4 : 3], false);
    SetClipVisible(m_pEntries[AquaSaleChannelShowsUc() ? 3 : 4], true);
    if (!IsUserLevelProtected())
        g_bShowBtnGroup = false;
    CloseMoreMenu();
    g_bChooseFish = false;
    _InitText();
    s_is_selecting_fish = false;
    UpdateColumnArrows();
    WebServiceData::GetUnreadVisitsAsync();
    if (TuitionMgr* tuition = TuitionMgr::s_instance.get())
        tuition->SetFuncTeachTuition();
    if (m_pFlexibleMenu) {
        m_pFlexibleMenu->SetLockButtonState();
        m_pFlexibleMenu->SetAnimForTuition();
    }
}

void DlgAquarium::RefreshFirstRechargeState(bool show)
{
    SetClipVisible(m_pFirstTopUp, show);
    if (show && m_pFirstTopUpBtn)
        AddACtl(m_pFirstTopUpBtn, nullptr);
}

// Counterpart of ShowSteps, also run once from Init before every clip is bound, so members used
// here may still be null.
void DlgAquarium::HideSteps()
{
    CloseMoreMenu();
    if (m_pMenuBar)
        m_pMenuBar->CloseVipBuffer();
    SetClipVisible(m_pNoticePanel, false);
    SetClipVisible(m_pFirstTopUp, false);
    SetClipFrame(m_pFunctionGroup, 0);
    SetClipVisible(GetCommonBtn(2), false);
    SetClipVisible(m_pPageBtn[0], false);
    SetClipVisible(m_pPageBtn[1], false);
    m_tipPop.Show(false, nullptr, nullptr, false);
    // Closes the board without its effect, then sets its button by the lock state, since Show
    // leaves the button alone while the board is open.
    DlgBase* board = AquaLgmDlg(LGM::DLG_MESSAGE_BOARD);
    if (board) {
        board->ShowNotEffect(false);
        SetClipVisible(m_pMessage, MessageBoardUnlocked());
    }
    if (m_pFlexibleMenu)
        m_pFlexibleMenu->ResetMenuShake();
}

// The calls ahead of the first gate run every frame, so the reward countdown and the trophy tip
// keep time even while a server wait blocks the rest.
void DlgAquarium::Update(int ms)
{
    if (m_pOnlineReward)
        m_pOnlineReward->UpdateRewardTime(ms);
    SetOnlineRewardInfo();
    UpdateTrophyTip(ms);
    RefreshUnlockedButtons();
    if (!UpdateBeforeWaitGate(ms))
        return;
    UpdateBoardTips();
    if (m_mailChanged)
        ShowEmailCount();
    if (!UpdateAfterWaitGate())
        return;
    updateNewsImage(ms);
}

// The steps every shown frame runs; false when a server wait or the input gate stops the rest.
bool DlgAquarium::UpdateBeforeWaitGate(int ms)
{
    // A hidden notice board gets its time from here; once shown it is left out, so this call does
    // not tick it a second time.
    DlgBase* notices = AquaCgmDlg(CGM::DLG_NOTICE_BOARD);
    if (notices && !notices->IsShow())
        notices->Update(ms);
    // Cleared before the call, so a refresh requested while Show runs is kept for the next frame
    // instead of being lost.
    if (m_refresh) {
        m_refresh = false;
        Show(true);
    }
    DlgBase::Update(ms);
    // Drops only the changed bit and keeps the other state bits. It comes after DlgBase::Update,
    // so code run from there can still see the change.
    if (CMarriageMgr* marriage = CMarriageMgr::s_instance.get())
        marriage->m_state &= ~CMarriageMgr::kDataChanged;
    UpdateNoticeAndOtherTips();
    if (m_pSignal && (!m_pMain || m_pMain->m_visible))
        StopClipOnFrame(m_pSignal, CurrentServerSignalFrame());
    if (m_pMenuBar && m_pMenuBar->IsVisible())
        m_pMenuBar->Update(ms);
    // These checks sit above the wait gate on purpose of order: a login timeout is noticed even
    // while a server reply is pending. Invitations are accepted only inside the aquarium room.
    Game* game = Game::getInstance();
    if (game) {
        game->CheckTimeOutLogOut();
        game->CheckLasrPurchaseTip();
        if (g_bInAquariumRoom)
            game->AcceptInviteGame();
    }
    ShowOnlineFriendsNum(m_pMenu, Find("btnfriend.animtip02"));
    RefreshCompleteNewbieQuest();
    // An empty channel name is treated like the Apple channel, and both spellings of that name are
    // accepted.
    if (game && (_app_sale_channel.empty() || _app_sale_channel == "Apple" || _app_sale_channel == "apple"))
        game->CheckCurrentUserReview();
    // A running effect closes the gate just as a pending server reply does; the VIP check below
    // and everything after it in Update then wait for a later frame.
    if (UIWaitMgr* waits = UIWaitMgr::s_instance.get(); (waits && waits->IsWaiting()) || EffectRunning())
        return false;
    if (game)
        game->CheckVIPValidity(m_pMenuBar);
    return true;
}

// The message board's to-do tips are rebuilt once nothing covers the screen any more.
void DlgAquarium::UpdateBoardTips()
{
    // Marks the tips stale on every covered frame, so the rebuild happens in the first frame after
    // both dialogs are gone.
    if (AquaShown(AquaCgmDlg(CGM::DLG_REWARD)) || AquaShown(AquaLgmDlg(kTaskSlot))) {
        m_boardTipsStale = true;
        return;
    }
    auto* board = dynamic_cast<DlgMessageBoard*>(AquaLgmDlg(LGM::DLG_MESSAGE_BOARD));
    if (!board)
        return;
    // The tips ask the game server: while a new login has not joined its room (the screen still
    // shows from before a lost connection) they wait for it.
    CGameSession* session = CGameSession::s_instance.get();
    // Only a session that is online but outside its room holds the tips back; with no session, or
    // one that is offline, the code goes on.
    if (m_boardTipsStale && session && session->m_online && !session->InGameServerRoom())
        return;
    if (m_boardTipsStale) {
        board->SetTipData();
        m_boardTipsStale = false;
    }
    // Runs on every frame that gets this far, while the full rebuild above happens only after the
    // tips were marked stale.
    board->UpdateTipData();
}

// One announcement or start per frame, and only while nothing covers the screen; false stops
// the frame there.
bool DlgAquarium::UpdateAfterWaitGate()
{
    if (AquaShown(AquaCgmDlg(CGM::DLG_MSGBOX)))
        return false;
    // The seasonal reward is claimed once a run, in a frame of its own.
    Game* game = Game::getInstance();
    CGameSession* session = CGameSession::s_instance.get();
    // The flag is set before sending, so the request goes out once per run whatever the reply is.
    // Without a session it stays unset and the claim is tried again on later frames.
    if (game && session && !game->m_bTakeRewardSummerEditionSent) {
        game->m_bTakeRewardSummerEditionSent = true;
        session->SendTakeRewardSummerEdition();
        return false;
    }
    // The pending flag is cleared before the popup opens, so the reward is announced once; ending
    // the frame here lets the popup count as a cover next time.
    if (game && game->m_bSummerRewardPending) {
        game->m_bSummerRewardPending = false;
        if (auto* popup = dynamic_cast<DlgUnlockAchievement*>(AquaCgmDlg(CGM::DLG_UNLOCK_ACHIEVEMENT)))
            popup->AchieveAchievement(game->m_summerRewardId, &game->m_summerReward, game->m_vecSummerReward, false,
                                      true);
        return false;
    }
    // Placed below the seasonal reward, so an open VIP box holds back the tutorials and the guild
    // list but not the reward.
    if (AquaShown(AquaCgmDlg(CGM::DLG_MSG_VIP_BOX)))
        return false;
    // Advances before the covers are checked, so the step moves on even if one of the dialogs
    // below is open.
    TuitionMgr* tuition = TuitionMgr::s_instance.get();
    if (tuition && tuition->IsCurTuitionType(kAquaVipTuition) && tuition->GetCurTuitionStep() == kAquaVipTuitionStep)
        tuition->SetStep(kAquaVipTuitionStep + 1);
    // Any one of these dialogs ends the frame, which keeps a tutorial from starting on top of it.
    for (DlgBase* cover : {AquaLgmDlg(kTaskSlot), AquaLgmDlg(LGM::DLG_MESSAGE_BOARD), AquaLgmDlg(LGM::DLG_ACOUNT_CONFIG),
                           AquaCgmDlg(CGM::DLG_NOTICE_BOARD), AquaCgmDlg(CGM::DLG_NEWBIE_REWARD)})
        if (AquaShown(cover))
            return false;
    if (tuition) {
        // Called each frame that gets this far; if a tutorial is then showing, the guild list
        // waits behind it.
        tuition->Start();
        if (tuition->IsShow())
            return false;
    }
    // The request stays pending until the guild stone's store entry is in the session's map. It is
    // cleared before the list opens, so it opens once per request.
    if (m_guildListPending && session && session->GetStoreInMap(g_guildStoneId)) {
        m_guildListPending = false;
        DlgGuildList::ShowGuildList(this);
    }
    return true;
}

// The counter goes up on every call, even when the reward widget does not exist.
void DlgAquarium::RefreshOnlineRewardInfo()
{
    ++m_onlineRewardRefreshes;
    if (m_pOnlineReward)
        m_pOnlineReward->InitRewardInfo();
}

// Switches the free-swimming interface as a whole, including the column, progress, task clips and
// trophy model. Show calls it with g_bChooseAquarium on a first showing, so entering the line-up
// hides all of these.
void DlgAquarium::SetMoreFishButtonVisible(bool visible)
{
    SetClipVisible(Find("bgopen01"), visible);
    SetClipVisible(m_pTaskAnim, visible);
    SetClipVisible(m_pGiftBox, visible);
    SetButtonGroupVisible(visible);
    SetClipVisible(m_pFunctionGroup, visible);
    if (m_pMenuBar)
        m_pMenuBar->SetVisible(visible);
    SetClipVisible(m_pMessage, visible && MessageBoardUnlocked());
    SetClipVisible(m_pProgress, visible);
    if (Aquarium* tank = Aquarium::s_instance.get())
        tank->ShowTrophyModel(visible);
    if (visible) {
        s_is_selecting_fish = false;
        ShowNewComerTaskProgress(true);
    } else {
        ShowNewComerTaskProgress(false);
        HideTips();
    }
    // Comes after HideTips: when hiding, the tips go first and the manager is then told to keep
    // them away.
    ForceUnlockTip(visible);
    SetClipVisible(m_pMain, visible && s_is_show_main_menu);
    SetClipVisible(m_pEnter, false);
    ShowFlexibleMenu(visible);
}

void DlgAquarium::HideTips()
{
    m_tipBubble.show(false);
    m_tipHand.show(false);
    m_greenTip.Hide();
}

// The unlock tip is held hidden while the screen's elements are, and chosen again when they return.
void DlgAquarium::ForceUnlockTip(bool visible)
{
    UnlockFunctionMgr* unlocks = UnlockFunctionMgr::s_instance.get();
    if (!unlocks)
        return;
    unlocks->SetForceHideUnlockTip(!visible);
    if (visible)
        unlocks->SetForceUpdateFunction(true);
}

// Asks the manager to choose a tip again. The green tip is hidden when there is no manager or when
// it reports that no function needs one.
void DlgAquarium::RecheckUnlockTip()
{
    UnlockFunctionMgr* unlocks = UnlockFunctionMgr::s_instance.get();
    if (unlocks)
        unlocks->SetForceUpdateFunction(true);
    if (!unlocks || !unlocks->SetFunctionTip())
        m_greenTip.Hide();
}

// Acts only when the state really changes, so repeated calls do not show or hide the menu again.
void DlgAquarium::ShowFlexibleMenu(bool visible)
{
    if (m_pFlexibleMenu && m_pFlexibleMenu->IsShow() != visible)
        m_pFlexibleMenu->ShowNotEffect(visible);
}

// The state is applied after the menu is shown and ignored when hiding; the integer is cast
// unchecked, so callers must pass a valid FlexibleMenuState.
void DlgAquarium::SetFlexibleMenuVisible(bool visible, int state)
{
    ShowFlexibleMenu(visible);
    if (visible && m_pFlexibleMenu)
        m_pFlexibleMenu->SetMenuState(FlexibleMenuState(state));
}

// Showing works only in the free-swimming mode: in the line-up even ShowTipAndBtns(true) hides the
// elements.
void DlgAquarium::ShowTipAndBtns(bool show)
{
    SetMoreFishButtonVisible(g_bChooseAquarium && show);
}

// Reward and rank buttons follow the same switch. The fixed list is hidden last, whichever way the
// switch goes, so nothing called earlier can leave one of those groups on.
void DlgAquarium::SetButtonGroupVisible(bool visible)
{
    m_buttonGroupShown = visible;
    ShowLevelLockedButtons();
    m_onlineRewardSuppressed = !visible;
    ShowRewardAndRankBtn(visible);
    for (const char* name : kAquaAlwaysHiddenGroups)
        SetClipVisible(Find(name), false);
}

// Hiding affects the menu bar only with forceBar, while showing always brings it back: (false, x,
// false) leaves the bar as it was. With keepUnlockTip the unlock manager's hide flag stays
// unchanged. Unlike SetMoreFishButtonVisible, it also covers the chat text but not the column or
// trophy model.
void DlgAquarium::SetAllElementsVisible(bool visible, bool keepUnlockTip, bool forceBar)
{
    if (m_pMenuBar && (visible || forceBar))
        m_pMenuBar->SetVisible(visible);
    SetClipVisible(m_pMessage, visible && MessageBoardUnlocked());
    if (!visible) {
        HideTips();
        CloseMoreMenu();
    }
    if (DlgBase* chat = AquaCgmDlg(CGM::DLG_CHAT_TEXT))
        chat->ShowNotEffect(visible);
    SetButtonGroupVisible(visible);
    SetClipVisible(m_pXiaomiGroup, visible);
    ShowFlexibleMenu(visible);
    if (!keepUnlockTip)
        ForceUnlockTip(visible);
    SetClipVisible(m_pMain, visible && s_is_show_main_menu);
    SetClipVisible(m_pEnter, false);
}

// Free swimming hides all three buttons. In the line-up the back button always shows, and each
// page button only if the tank has a page on that side; without a tank both page buttons stay
// hidden.
void DlgAquarium::CheckPageInfo(bool freeSwim)
{
    Aquarium* tank = Aquarium::s_instance.get();
    SetClipVisible(GetCommonBtn(2), !freeSwim);
    SetClipVisible(m_pPageBtn[0], !freeSwim && tank && tank->IsHavePrePage());
    SetClipVisible(m_pPageBtn[1], !freeSwim && tank && tank->IsHaveNextPage());
}

bool DlgAquarium::IsPopUpWIndowsShow()
{
    return (m_pNoticePanel && m_pNoticePanel->m_visible) || AquaShown(AquaCgmDlg(CGM::DLG_NOTICE_BOARD)) ||
           (m_pMoreMenu && m_pMoreMenu->m_visible) || AquaShown(AquaLgmDlg(LGM::DLG_MESSAGE_BOARD));
}

void DlgAquarium::ShowMessageBoardHandler(bool show)
{
    SetClipVisible(m_pMessage, show && MessageBoardUnlocked());
}

// Hides the back button before calling BackToLastDlg, so that method's back button branch is
// skipped. With no menu or notice open, a tap therefore goes on to SelectOldFish.
bool DlgAquarium::OnClickCommonBack()
{
    SetClipVisible(GetCommonBtn(2), false);
    SetClipVisible(m_pPageBtn[0], false);
    SetClipVisible(m_pPageBtn[1], false);
    return BackToLastDlg();
}

// Each call undoes one layer, checked in order: the "more" menu, the line-up's buttons, the notice
// panel, and finally the return to the previously selected fish. A back key pressed while swimming
// freely with nothing open does nothing, yet still reports the event as handled.
bool DlgAquarium::BackToLastDlg()
{
    fplayer::character* back = GetCommonBtn(2);
    if (m_pMoreMenu && m_pMoreMenu->m_visible) {
        // The pull button closes with it, or its next tap would only close the closed menu.
        CloseMoreMenu();
    } else if (back && back->m_visible) {
        back->m_visible = false;
        SetClipVisible(m_pPageBtn[0], false);
        SetClipVisible(m_pPageBtn[1], false);
    } else if (m_pNoticePanel && m_pNoticePanel->m_visible) {
        m_pNoticePanel->m_visible = false;
    } else if (!(m_keyEvent && g_bChooseAquarium)) {
        if (Aquarium* tank = Aquarium::s_instance.get())
            tank->SelectOldFish();
    }
    return true;
}

// The flag is up only while the base class handles keys, which lets BackToLastDlg tell a key press
// from a tap when it is called from there.
void DlgAquarium::CheckKeyEvent()
{
    m_keyEvent = true;
    DlgBase::CheckKeyEvent();
    m_keyEvent = false;
}
