// The hall as a screen: its clips and texts, showing and updating, the panel buttons, the list
// switch, the way back, the road to the contests and the pull-out friend panel.
#include "Game/menu/DlgHall.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/GameModeRules.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/SubDlgCreatMode.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/StringManager.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/User.h"
#include "vkrn_client/vkrn_client.h"

#include <cstdio>
#include "Game/menu/DlgChatControl.h"

namespace {

// Text ids, handed to CStringManager::GetString when the labels are filled in.
constexpr int kHallTitleText = 626;
constexpr int kHallBackText = 84;
constexpr int kHallRefreshText = 880;
constexpr int kHallRowJoinText = 320;
// The list switch's label of each tab.
constexpr int kHallSwitchLabels[3] = {1342, 633, 1344};
// These two are codes for SendActionLog: one goes out when the hall is shown, the other at the end
// of CreateRoom.
constexpr int kHallShowLog = 4;
constexpr int kHallCreateLog = 108;
constexpr int kHallCreateMenuType = 5;
// Context values for HallQueryUnfinished, which stores them in Game::m_pendingLobbyPage: 3 when
// quick play was stopped by an unfinished game, 4 when the contests were.
constexpr int kHallQuickPlayQuery = 3;
constexpr int kHallContestQuery = 4;
constexpr unsigned kHallSubmenuDlg = 70;
constexpr int kHallFriendRows = 10;
// The friend panel's clip has one timeline for both movements: frames 0 to 10 pull it out, 10 to
// 19 push it back. _st_friend_list::updateState holds the clip once it reaches either end.
constexpr int kHallPanelOpenFrame = 10;
constexpr int kHallPanelClosedFrame = 19;
constexpr int kHallRealFriendText = 543;
constexpr int kHallFollowerText = 542;

// The values index kHallPanelNames, kHallPanelTexts, m_panels and m_panelButtons, so a change of
// order here has to be made in both tables too.
enum HallPanel { HALL_PANEL_PLAY = 0, HALL_PANEL_FIGHT = 1, HALL_PANEL_ADD_ROOM = 2 };
const char* const kHallPanelNames[3] = {"bgplay", "bgfight", "bgaddroom"};
constexpr int kHallPanelTexts[3] = {57, 1328, 318};

// Gives null when there is no LGM, when the slot is empty or when its dialog is not a D, so
// callers have to test the result before using it.
template <class D>
D* HallLobbyDlg(unsigned slot)
{
    LGM* lgm = LGM::s_instance.get();
    return lgm ? dynamic_cast<D*>(lgm->GetDlg(slot)) : nullptr;
}

// Without a Game object the answer is false, and the caller goes on as if no game were left open.
bool HallHasUnfinishedGame()
{
    Game* game = Game::getInstance();
    return game && game->m_bHasUnfinishedGame;
}

// Asks the lobby about the unfinished game; the session opens the page of `context` once it
// says none is left.
void HallQueryUnfinished(int context)
{
    // The two halves are independent: the page is remembered even when there is no session to send
    // the query through.
    if (CGameSession* session = CGameSession::s_instance.get())
        session->m_client.QueryUnfinishedGame();
    if (Game* game = Game::getInstance())
        game->m_pendingLobbyPage = context;
}

// Going to a frame holds the clip there.
void HallFrame(fplayer::character* clip, int frame)
{
    StopClipOnFrame(clip, frame);
}

} // namespace

// Only the friend panel's pointers are reset here; the clips are looked up in Init.
DlgHall::DlgHall(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent)
{
    m_friendPanel.reset();
}

// Looks up the clips, puts them in their idle state and ties them to screen corners. A clip that
// is not found leaves a null pointer, and the handlers tolerate that: they turn away a null `ch`
// first, so a missing button can't match a touch.
bool DlgHall::Init()
{
    DlgBase::Init();
    m_batteryGroup = FindUnder("bgBatterygroup");
    SetClipVisible(m_batteryGroup, false);
    m_btnPower = m_batteryGroup ? FindUnder("btnpower", m_batteryGroup) : nullptr;
    if (m_pDlgChr)
        m_pDlgChr->m_visible = false;
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = FindUnder(kHallPanelNames[i]);
        // Frame 0 is the idle look and frame 1 the pressed one; onPressed and onReleased switch
        // between them.
        SetClipFrame(m_panels[i], 0);
        m_panelButtons[i] = m_panels[i] ? FindUnder("btn", m_panels[i]) : nullptr;
        if (m_panels[i])
            RegisterChNewPos(m_panels[i], ADJUST_TOP_LEFT);
    }
    m_btnRefresh = FindUnder("btnrefresh");
    SetClipFrame(m_btnRefresh, 0);
    if (m_btnRefresh)
        RegisterChNewPos(m_btnRefresh, ADJUST_TOP_RIGHT);
    m_refreshLabel = FindUnder("bgRefresh.txtopenroom");
    if (fplayer::character* refresh = FindUnder("bgRefresh"))
        RegisterChNewPos(refresh, ADJUST_TOP_RIGHT);
    // The root has to be set before init, which stores the menu and then returns early when there
    // is no root.
    m_friendPanel.root = FindUnder("bgHallfriend");
    m_friendPanel.init(m_pMenu);
    if (m_friendPanel.root) {
        RegisterChNewPos(m_friendPanel.root, ADJUST_BOTTOM_LEFT);
        m_friendPanel.root->m_visible = false;
    }
    for (const char* hidden : {"btncoverhall", "bgmodechoose", "bgtanchuang"})
        SetClipVisible(FindUnder(hidden), false);
    m_listGroup = FindUnder("bgteamgroup");
    m_listMask = FindUnder("bgteamgroup.mask");
    m_listTouch = FindUnder("bgteamgroup.btn");
    m_scrollBarGroup = FindUnder("bgScrollbargroup");
    for (int i = 0; i < kRows; ++i)
        m_rows[i].Init(i, m_pMenu, m_listGroup);
    m_listSwitch = FindUnder("btnqiehuan");
    setAnimFrame(m_listSwitch, 0);
    for (int i = 0; i < 3; ++i) {
        // The clip names count from 1 while the tabs count from 0, so tab 0 is "btntab01" and tab
        // 2 is "btntab03".
        m_tabs[i] = FindUnder(NumberedName("btntab%02d", i + 1).c_str());
        m_tabTexts[i] = m_tabs[i] ? FindUnder("text", m_tabs[i]) : nullptr;
    }
    // The null test keeps a repeated Init from creating a second popup, and a movie without the
    // "bgxuanze" clip gets none.
    if (!m_createMode && FindUnder("bgxuanze")) {
        m_createMode = new SubDlgCreatMode(m_pMenu, "bgxuanze", this);
        m_createMode->Init();
    }
    // Has to follow the lookups above, because it writes into the panels, the rows' Join buttons,
    // the battery group and the refresh label through the stored pointers.
    _InitText();
    m_backLabel = FindUnder("bgback.txtopenroom");
    if (fplayer::character* back = FindUnder("bgback"))
        RegisterChNewPos(back, ADJUST_TOP_LEFT);
    // Leaves the tab to be selected again by Update, once g_bInAquariumRoom is set.
    m_pendingTabSelection = true;
    m_ordinaryTimer = m_contestTimer = m_friendTimer = 0;
    SetClipVisible(FindUnder("bghorn"), true);
    SetText(FindUnder("txthorn"), "");
    SetText(FindUnder("txthornname"), "");
    SetClipVisible(FindUnder("hornicon"), false);
    m_btnHorn = FindUnder("btnhorn");
    m_book.m_pTouchArea = m_listTouch;
    return true;
}

// Fills the fixed labels and then selects the ordinary tab. Show calls it on each showing as well,
// so it has to be repeatable.
void DlgHall::_InitText()
{
    m_title = CStringManager::GetString(kHallTitleText);
    DlgBase::_InitText();
    for (int i = 0; i < 3; ++i)
        if (m_panels[i])
            SetText(FindUnder("text", m_panels[i]), CStringManager::GetString(kHallPanelTexts[i]));
    static const std::pair<const char*, int> kHallRootTexts[] = {
        {"txtnumber", 896}, {"txt01", 899},      {"txtpeople", 897},    {"txtzhuangtai", 2079}, {"txtworld", 506},
        {"txtprivately", 507}, {"txtguild", 510}, {"txtsend", 496},      {"txtyourfriend", 629}};
    for (const auto& [name, text] : kHallRootTexts)
        if (m_pDlgChr)
            if (fplayer::character* ch = RoradeVO::Find(name, m_pDlgChr); ch && ch->get_parent() == m_pDlgChr)
                SetText(ch, CStringManager::GetString(text));
    SetText(FindUnder("bgback.txtopenroom"), CStringManager::GetString(kHallBackText));
    SetText(m_refreshLabel, CStringManager::GetString(kHallRefreshText));
    if (m_batteryGroup) {
        SetText(FindUnder("txtBatterynumber", m_batteryGroup), "");
        SetText(FindUnder("txtBatterynumber01", m_batteryGroup), "");
    }
    for (RoomItem& row : m_rows)
        if (row.join)
            SetText(RoradeVO::Find("txtJoin", row.join), CStringManager::GetString(kHallRowJoinText));
    ChangeRoomStatus(ROOM_TYPE_ORDINARY);
}

// Reads m_curTab as an index into a table of three, so callers set the tab first and keep it
// within 0 to 2.
void DlgHall::SetListSwitchLabel()
{
    if (m_listSwitch)
        SetText(RoradeVO::Find("txtJoin", m_listSwitch), CStringManager::GetString(kHallSwitchLabels[m_curTab]));
}

// Hiding goes straight to the base and leaves the hall's state alone. Showing first settles the
// outcome of the last join attempt, then resets the texts, the friend panel and the list, and
// makes the dialog visible last, when its content is in place.
void DlgHall::Show(bool show)
{
    if (!show) {
        DlgBase::Show(false);
        return;
    }
    g_bToGameHallDirectly = false;
    // The player is back because the tapped room was full. Its player count is raised to its
    // capacity, so a room listed as 3 of 4 now reads 4 of 4. On this path
    // g_bJoinGameFromHallRoomList keeps its value; on any other showing it is cleared.
    if (g_bJoinFullUserRoomFailed) {
        g_bJoinFullUserRoomFailed = false;
        // An index of -1 means no row was tapped. The size is checked as well, since the list may
        // have become shorter since the tap.
        if (m_lastTappedIndex >= 0 && m_lastTappedTab >= 0 && m_lastTappedTab <= 2) {
            std::vector<RoomInfo>& list = MutableList(m_lastTappedTab);
            if (size_t(m_lastTappedIndex) < list.size())
                list[size_t(m_lastTappedIndex)].room.m_num2 = list[size_t(m_lastTappedIndex)].room.m_num1;
        }
    } else {
        g_bJoinGameFromHallRoomList = false;
    }
    // Cleared only after the block above has used them, so that a later failure can't mark a room
    // from an old tap.
    m_lastTappedTab = 0;
    m_lastTappedIndex = -1;
    _InitText();
    m_pendingTabSelection = true;
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendActionLog(kHallShowLog);
    // Once the flag is set, later showings leave the chat history alone.
    if (!m_chatHistorySynced) {
        CGM* overlay = CGM::s_instance.get();
        if (auto* chat = overlay ? dynamic_cast<DlgChatControl*>(overlay->GetDlg(CGM::DLG_CHAT_CONTROL)) : nullptr)
            chat->SyncChatHistoryToHall();
    }
    m_chatHistorySynced = true;
    // Frame 0 puts the panel in its closed state, even if it was open or moving when the hall was
    // last hidden.
    m_friendPanel.initShow(0);
    SetListSwitchLabel();
    ChangeRoomStatus(m_curTab);
    DlgBase::Show(true);
}

void DlgHall::Update(int ms)
{
    m_friendPanel.updateState();
    DlgBase::Update(ms);
    m_book.Update(ms);
    // Counts each timer down and stops it at zero: with a step of 16 ms, 10000 becomes 9984, and a
    // remainder of 10 becomes 0 instead of going negative.
    for (int* timer : {&m_ordinaryTimer, &m_contestTimer, &m_friendTimer})
        *timer = *timer > ms ? *timer - ms : 0;
    // Runs once per request: the flag set by Init and Show is dropped before the tab is selected,
    // so the following updates don't select it again.
    if (m_pendingTabSelection && g_bInAquariumRoom) {
        m_pendingTabSelection = false;
        ChangeRoomStatus(m_curTab);
    }
}

// With no wait manager the hall counts as not waiting, and input goes through.
bool DlgHall::Waiting() const
{
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    return waits && waits->IsWaiting();
}

// While a wait is running the press is refused with false. Otherwise the result is true for any
// clip, whether or not the hall has a use for it, and the base handler runs after the hall's own.
bool DlgHall::onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (Waiting() || !ch)
        return false;
    for (int i = 0; i < 3; ++i)
        if (ch == m_panelButtons[i])
            SetClipFrame(m_panels[i], 1);
    if (ch == m_btnRefresh) {
        SetClipFrame(m_btnRefresh, 1);
    } else if (ch == m_listTouch) {
        // A touch on the list goes to two places: the book, which handles the dragging, and the
        // hall's own row handling, which also needs the controller.
        m_book.OnPressed(cursor);
        SetRoomScrollPressed(cursor, controller);
    } else if (ch == m_listSwitch) {
        setAnimFrame(m_listSwitch, 1);
    }
    // Every clip can be passed on, as the panel ignores anything but its pull button.
    m_friendPanel.onPressed(ch);
    DlgBase::onPressed(path, ch, controller, cursor);
    return true;
}

// Undoes the frames set by onPressed. onButtonReleasedOutside forwards here too, so a button goes
// back to idle even when the finger is lifted away from it.
bool DlgHall::onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (Waiting() || !ch)
        return false;
    for (int i = 0; i < 3; ++i)
        if (ch == m_panelButtons[i])
            SetClipFrame(m_panels[i], 0);
    if (ch == m_btnRefresh) {
        SetClipFrame(m_btnRefresh, 0);
    } else if (ch == m_listTouch) {
        SetRoomScrollReleased();
        m_book.OnReleased(cursor);
    } else if (ch == m_listSwitch) {
        setAnimFrame(m_listSwitch, 0);
    }
    m_friendPanel.onReleased(ch);
    DlgBase::onReleased(path, ch, controller, cursor);
    return true;
}

bool DlgHall::onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (Waiting() || !ch)
        return false;
    if (ch == m_listTouch)
        m_book.OnDragged(cursor);
    DlgBase::onDragged(path, ch, controller, cursor);
    return true;
}

// Finds the button by comparing clip pointers and runs its action. The friend panel, the player
// link card and the base handler get their turn afterwards, even when the action has already
// hidden the hall.
bool DlgHall::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (Waiting() || !ch)
        return false;
    // Both flags are cleared before the action is chosen, because CreateRoom sets g_isCreateMap
    // again; clearing them later would undo that.
    g_isCreateMap = false;
    g_bJoinRoomFromHall = false;
    if (ch == m_panelButtons[HALL_PANEL_ADD_ROOM]) {
        CreateRoom();
    } else if (ch == m_btnPower) {
        OpenChestShop();
    } else if (ch == m_panelButtons[HALL_PANEL_FIGHT]) {
        ShowContests();
    } else if (ch == m_panelButtons[HALL_PANEL_PLAY]) {
        QuickPlay();
    } else if (ch == m_btnRefresh) {
        _StartSearchOrdinaryRoom(IsUserLevelLimited());
    } else if (ch == m_listTouch) {
        // The book handles the click first, and its m_moveState is read afterwards. When the book
        // has no list clip that state is not consulted and the click counts as a tap.
        m_book.OnClicked(cursor);
        // A drag or a fling that ends on a row does not tap it.
        if (!m_book.m_pListClip || m_book.m_moveState == BookImpl::MOVE_CLICKED)
            SetRoomScrollClicked(cursor, controller);
    } else if (ch == m_listSwitch) {
        // Steps through the tabs in a circle: 0, 1, 2, and from 2 back to 0, since (2 + 1) % 3 is
        // 0. The label is refreshed after the step because it is chosen by m_curTab.
        m_curTab = ROOM_TYPENEW((int(m_curTab) + 1) % 3);
        SetListSwitchLabel();
        ChangeRoomStatus(m_curTab);
    }
    m_friendPanel.onClicked(ch);
    // A click on anything but the horn button closes the player link card.
    if (ch != m_btnHorn)
        HidePlayerLink();
    for (int i = 0; i < 3; ++i)
        if (ch == m_tabs[i])
            ChangeRoomStatus(ROOM_TYPENEW(i));
    DlgBase::onClicked(path, ch, controller, cursor);
    return true;
}

void DlgHall::HidePlayerLink()
{
    CGM* cgm = CGM::s_instance.get();
    DlgBase* card = cgm ? cgm->GetDlg(CGM::DLG_PLAYER_LINK) : nullptr;
    if (card && card->IsShow())
        card->Show(false);
}

// Sets the creation flags, has a fish selected and hands over to the submenu. The log entry is
// sent even when no submenu opens.
void DlgHall::CreateRoom()
{
    g_isCreateMap = true;
    g_bChooseGameMode = true;
    g_bChooseFish = true;
    if (Aquarium* tank = Aquarium::s_instance.get())
        tank->AutoSelectFish();
    auto* submenu = HallLobbyDlg<DlgSubmenu>(kHallSubmenuDlg);
    DlgBase* home = HallLobbyDlg<DlgBase>(LGM::DLG_AQUARIUM);
    // Both dialogs are needed before anything changes, or the hall would close with nothing in its
    // place. The links form a chain: back from the submenu leads to the hall, and back from the
    // hall to the aquarium.
    if (submenu && home) {
        SetLastDlg(home);
        Show(false);
        submenu->SetLastDlg(this);
        submenu->SetMenuType(kHallCreateMenuType);
        submenu->Show(true);
    }
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendActionLog(kHallCreateLog);
}

// Does nothing when the shop is missing or already showing, so the hall is hidden only if the shop
// takes over.
void DlgHall::OpenChestShop()
{
    auto* shop = HallLobbyDlg<DlgChestShop>(LGM::DLG_SHOP);
    if (!shop || shop->IsShow())
        return;
    Show(false);
    shop->SetLastDlg(this);
    shop->DisplayShop();
}

void DlgHall::ShowContests()
{
    if (HallHasUnfinishedGame()) {
        HallQueryUnfinished(kHallContestQuery);
        return;
    }
    // Without a `back` dialog the contest screen returns to the hall.
    ShowContestList(this, nullptr);
}

void DlgHall::QuickPlay()
{
    // Runs ahead of the unfinished-game check, so a fish is selected even when the click ends in a
    // query.
    if (Aquarium* tank = Aquarium::s_instance.get())
        tank->AutoSelectFish();
    if (HallHasUnfinishedGame()) {
        HallQueryUnfinished(kHallQuickPlayQuery);
        return;
    }
    auto* modes = HallLobbyDlg<DlgNewGameMode>(LGM::DLG_NEW_GAME_MODE);
    if (!modes)
        return;
    Show(false);
    // Set before Show, so the dialog opens with the tutorial switched off whatever an earlier use
    // left there.
    modes->m_tutorial = false;
    modes->SetLastDlg(this);
    modes->Show(true);
}

// Static, so other dialogs can open the contests without a hall; that is why it makes the
// unfinished-game check itself although ShowContests has already made it.
void DlgHall::ShowContestList(DlgBase* from, DlgBase* back)
{
    if (HallHasUnfinishedGame()) {
        HallQueryUnfinished(kHallContestQuery);
        return;
    }
    auto* contests = HallLobbyDlg<DlgNewCompetition>(LGM::DLG_NEW_COMPETITION);
    if (!contests || contests->IsShow())
        return;
    contests->SetLastDlg(back ? back : from);
    // Either pointer may be null, and a dialog that is already hidden is not hidden a second time.
    for (DlgBase* dlg : {from, back})
        if (dlg && dlg->IsShow())
            dlg->Show(false);
    contests->Show(true);
}

// Clears the flags of the hall's room flows, hides the hall and moves the choosing state from fish
// to aquarium before the next dialog is shown.
bool DlgHall::BackToLastDlg()
{
    g_isCreateMap = false;
    g_bJoinRoomFromHall = false;
    g_bToGameHallDirectly = false;
    Show(false);
    g_bChooseFish = false;
    g_bChooseAquarium = true;
    // The link is used once and then dropped. Unless someone sets it again, the next way back
    // leads to the aquarium dialog.
    if (m_pLastDlg) {
        m_pLastDlg->Show(true);
        m_pLastDlg = nullptr;
    } else if (DlgBase* home = HallLobbyDlg<DlgBase>(LGM::DLG_AQUARIUM)) {
        home->Show(true);
    }
    HidePlayerLink();
    return true;
}

// Gives the six row icons the callback ids 100 to 105, and displayCallback accepts exactly that
// range. The id is passed on unchanged, so the row is the id minus kFirstIconCallback.
void DlgHall::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    for (int i = 0; i < kRows; ++i)
        AddDisplayCallback(callback, m_rows[i].icon, kFirstIconCallback + i);
}

void DlgHall::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    if (id >= kFirstIconCallback && id < kFirstIconCallback + kRows)
        displayCallbackRoomlist(x, y, w, h, id, colour);
}

// Leaves `rows` as it is; init empties it before filling it again.
void DlgHall::_st_friend_list::reset()
{
    menu = nullptr;
    root = background = pull = mask = scroll = sign = nullptr;
    state = 0;
}

void DlgHall::_st_friend_list::init(BaseMenu* owner)
{
    menu = owner;
    if (!root)
        return;
    HallFrame(root, 0);
    background = RoradeVO::Find("bgfriend", root);
    pull = RoradeVO::Find("btnpull", root);
    HallFrame(background, 0);
    HallFrame(pull, 0);
    mask = RoradeVO::Find("maskfriend", root);
    // Emptied first, so that a second init does not double the rows.
    rows.clear();
    for (int n = 1; n <= kHallFriendRows; ++n) {
        fplayer::character* clip = RoradeVO::Find(NumberedName("bg%02d", n).c_str(), root);
        // Missing clips are skipped without leaving a gap, so a slot is a position among the clips
        // found and not the number in the name: without "bg03", slot 2 would be "bg04".
        if (!clip)
            continue;
        _st_Item row;
        row.InitInHall(clip, owner);
        SetClipFrame(row.m_pBgItem, 0);
        rows.push_back(row);
    }
    scroll = RoradeVO::Find("modeHallfriend.btnscroll_f", root);
    sign = RoradeVO::Find("bgsign", root);
    SetClipVisible(sign, false);
}

// Ends in one of three ways: an index outside the list hides the row, an index without a user
// shows it empty, and a user fills it. The result is index + 1 each time, even for a bad slot, so
// a caller filling rows in sequence can carry on from it.
int DlgHall::SetPullFriendItem(int count, int slot, int index, int, _st_friend_list& panel, BaseMenu*, bool,
                               bool fromShop)
{
    if (slot < 0 || size_t(slot) >= panel.rows.size())
        return index + 1;
    _st_Item& row = panel.rows[size_t(slot)];
    auto makeEmpty = [&row] {
        row.initText();
        row.setEmptyText();
        row.SetIconAddFriendVisible(true);
        row.initGender();
    };
    if (index < 0 || index >= count) {
        makeEmpty();
        SetClipVisible(row.m_pClip, false);
        return index + 1;
    }
    CGameSession* session = CGameSession::s_instance.get();
    const vkrn::User* user = nullptr;
    // The same index means a different person depending on the source: a position in the shop's
    // gift list here, in the session's friend list below.
    if (fromShop) {
        LGM* lgm = LGM::s_instance.get();
        if (auto* gifts = lgm ? dynamic_cast<DlgShopBuyList*>(lgm->GetDlg(LGM::DLG_BUY_LIST)) : nullptr)
            user = gifts->GetFriendOfCanSendCurGoods(index);
    } else if (session) {
        user = session->m_client.GetFriendByIndex(uint32_t(index));
    }
    if (!user) {
        makeEmpty();
        // Frame 2 is also the background of a friend who is offline.
        SetClipFrame(row.m_pBgItem, 2);
        SetClipVisible(row.m_pClip, true);
        return index + 1;
    }
    // The name is looked up only for a user with a game id and with a session at hand. A null
    // result is replaced by an empty string when the row is filled.
    const char* gameName = user->m_gameId != 0 && session ? session->m_client.GetGameName(user->m_gameId) : "";
    row.setText(CStringManager::GetString(user->IsRealFriend() ? kHallRealFriendText : kHallFollowerText),
                user->GetName(), gameName ? gameName : "");
    row.SetIconAddFriendVisible(false);
    // The row may have shown another friend before, so the gender display is reset before the new
    // one is set.
    row.initGender();
    row.setGender(user->m_gender);
    SetClipFrame(row.m_pBgItem, user->IsOnline() ? 0 : 2);
    SetClipVisible(row.m_pClip, true);
    return index + 1;
}

// Resets the texts and the backgrounds but hides nothing; hiding a row is left to
// SetPullFriendItem.
void DlgHall::ClearPullFriendItemList(_st_friend_list& panel, BaseMenu*)
{
    for (_st_Item& row : panel.rows) {
        row.initText();
        SetClipFrame(row.m_pBgItem, 2);
    }
}

// Sets a resting state without playing the movement: frame 0 means closed, any other frame means
// open.
void DlgHall::_st_friend_list::initShow(int frame)
{
    HallFrame(root, frame);
    state = frame != 0 ? 3 : 0;
}

bool DlgHall::_st_friend_list::onPressed(const fplayer::character* ch)
{
    if (!ch || ch != pull)
        return false;
    HallFrame(pull, 1);
    return true;
}

bool DlgHall::_st_friend_list::onReleased(const fplayer::character* ch)
{
    if (!ch || ch != pull)
        return false;
    HallFrame(pull, 0);
    return true;
}

// Starts the movement and leaves its end to updateState: open (3) goes to closing (2) from frame
// 10, closed (0) to opening (1) from frame 0. A click while the panel is moving is consumed but
// changes nothing, so a movement can't be reversed halfway.
bool DlgHall::_st_friend_list::onClicked(const fplayer::character* ch)
{
    if (!ch || ch != pull)
        return false;
    if (state == 3) {
        if (root) {
            root->goto_frame(kHallPanelOpenFrame);
            root->set_play_state(fplayer::character::PLAY);
        }
        state = 2;
    } else if (state == 0) {
        if (root) {
            root->goto_frame(0);
            root->set_play_state(fplayer::character::PLAY);
        }
        state = 1;
    }
    return true;
}

// Has to run on every update, as nothing else here stops the playing clip at the end of a
// movement.
void DlgHall::_st_friend_list::updateState()
{
    if (!root)
        return;
    const int frame = root->get_current_frame();
    // Compared with >= because an update may find the clip past the end frame. Seen at 12 while
    // opening, it is put back on 10 and becomes open. After closing it returns to frame 0, where
    // the next opening starts.
    if (state == 2 && frame >= kHallPanelClosedFrame) {
        HallFrame(root, 0);
        state = 0;
    } else if (state == 1 && frame >= kHallPanelOpenFrame) {
        HallFrame(root, kHallPanelOpenFrame);
        state = 3;
    }
}

// With `show` false only the sign is hidden and the old texts stay. Otherwise `frame` picks the
// sign's second look and is also the condition for writing the subtitle. Null strings are written
// as empty ones.
void DlgHall::_st_friend_list::setTitle(bool show, bool frame, const char* title, const char* subtitle)
{
    SetClipVisible(sign, show);
    if (!show || !menu)
        return;
    HallFrame(sign, frame ? 1 : 0);
    const eng::video::SColor plain(0);
    if (fplayer::character* t = root ? RoradeVO::Find("txtfirendorhome", root) : nullptr)
        menu->SetSWFText(t, title ? title : "", plain);
    if (frame)
        if (fplayer::character* t = root ? RoradeVO::Find("txtfamily", root) : nullptr)
            menu->SetSWFText(t, subtitle ? subtitle : "", plain);
}
