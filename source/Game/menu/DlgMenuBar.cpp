/*
 * Shows the player's figures, money buttons and timed bonuses on a bar that lobby dialogs carry,
 * and turns its clicks into visits to other screens. Init looks up the clips and has to come
 * before InitForAquarium, which redirects some of them. Update then redraws the figures from the
 * session and Game. Store rows may be absent when a click needs them: the click sends a request,
 * and a later Update completes the work when the row is there. The clock, the key tip flag and the
 * time of the last floating message are shared by all bars.
 */
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/DlgFriendList.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/app/GameThread.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/FontMgr.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/CFlexibleMenu.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/ShopItemNames.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/TrophyDisplay.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/utils/StringUtils.h"
#include "eng/IDevice.h"
#include "eng/video/C2DDriver.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

const int g_pearl_item_id = 633;
bool g_show_menubar_key_tip = false;
// Second at which the last floating money message was queued, for whichever bar; 0 means none so
// far.
long money_change_show_time = 0;
const char* const _tip_change_name = "_tip_change_name";

// Indexed by bonus number, as are s_auraStoreId, m_buffSlots and Game's m_auraOwned and
// m_auraItems; a change of order here must be made in all of them.
const char* const MenuBar::s_auraIcon[kBuffs] = {"speed.png", "endurance.png", "angry.png", "exp2.png",
                                                 "gold2.png", "vip.png",       "Loginlvup.png"};
// The last bonus has no article, hence 0. SelectBuffSlot and BuyBuff branch off for it before they
// would look an article up.
const int MenuBar::s_auraStoreId[kBuffs] = {1398, 1399, 1400, 285, 1130, 441, 0};
// Image tags in the text markup (0x12 and 0x13 stand for the angle brackets).
const char* const MenuBar::moneyChangeIcon[5] = {
    "\x12img src='texture/2d/symbol/gold.png'/\x13", "\x12img src='texture/2d/symbol/reefgem.png'/\x13",
    "\x12img src='texture/2d/symbol/keys.png'/\x13", "\x12img src='texture/2d/symbol/debris.png'/\x13",
    "\x12img src='texture/2d/symbol/pearl.png'/\x13"};

namespace menu_bar {

constexpr unsigned kSlotShop = 35;
constexpr unsigned kSlotRecharge = 42;
constexpr unsigned kSlotLottery = 46;
constexpr unsigned kSlotAfterSelectFish = 56;
constexpr unsigned kSlotInformation = 73;
constexpr int kShopTab = 4;
constexpr int kBagTab = 3;
constexpr int kDaySeconds = 86400;
constexpr int kBagFunction = 11;
constexpr int kBagUnlockLevel = 13;
constexpr int kGoldShortcutLevel = 8;
constexpr int kReefgemHintLevel = 6;

long SystemSeconds() { return long(std::time(nullptr)); }
// Time is read through this pointer so that SetSecondsClockForTesting can replace it.
long (*g_clock)() = &SystemSeconds;

// Accepts null, so the result of a failed clip lookup can be passed straight in; Visible does the
// same.
void Stop(fplayer::character* clip, int frame)
{
    if (clip)
        RoradeVO::GotoFrame(clip, frame, false, -1);
}

void Visible(fplayer::character* clip, bool visible)
{
    if (clip && clip->m_visible != visible)
        clip->m_visible = visible;
}

LGM* Lobby() { return LGM::s_instance.get(); }

DlgBase* LobbyDlg(unsigned slot)
{
    LGM* lgm = Lobby();
    return lgm ? lgm->GetDlg(slot) : nullptr;
}

// Null covers a missing lobby, a missing dialog and a dialog of another type, because a
// dynamic_cast of null is null.
DlgChestShop* Shop() { return dynamic_cast<DlgChestShop*>(LobbyDlg(kSlotShop)); }

DlgBase* HomeScreen() { return LobbyDlg(LGM::DLG_AQUARIUM); }

bool Shown(DlgBase* dlg) { return dlg && dlg->IsShow(); }

const GameRoomUser* CurrentUser()
{
    Game* game = Game::getInstance();
    return game ? game->GetCurUser() : nullptr;
}

DlgMsgBox* MessageBox()
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr;
}

} // namespace menu_bar

using namespace menu_bar;

int MenuBar::BagCount(int protoId) { return GetItemStackCount(protoId); }

namespace menu_bar {

// A timed bonus's end time (seconds since the epoch) from its item record; 0 without one.
long long BonusEnd(const Game& game, int buff)
{
    const GameRoomUserItem* record = game.m_auraItems[buff];
    return record ? (long long)record->m_value64 : 0;
}

// Either of the bits 0x02 and 0x10 is enough: flags of 0x02 give true, flags of 0x01 give false.
bool StoreFlagged(const Store* store) { return store && (store->flags & 0x12) != 0; }

Store* StoreRecord(int article)
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? session->GetStoreInMap(article) : nullptr;
}

// Sends the question and returns at once; the row has to be looked up again through StoreRecord
// later.
void RequestStore(int article)
{
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendGetSpecificStore(unsigned(article));
}

// The remaining time of a bonus as the panel shows it.
std::string BonusTimeText(const Game& game, int buff, long now)
{
    const long long end = BonusEnd(game, buff);
    // A bonus that is not owned and one whose end has been reached read the same. This also takes
    // care of an owned bonus without a record, whose end is 0.
    if (!game.m_auraOwned[buff] || end <= now)
        return FillText(MenuText(1394), {}, 64);
    const long long left = end - now;
    // Less than a day is written as a less-than sign with the figure 1; from one day on, whole
    // days are counted downwards, so 200000 seconds left show as 2.
    if (left < kDaySeconds)
        return FillText(("<" + std::string(MenuText(28))).c_str(), {1}, 64);
    return FillText(MenuText(28), {(long long)(left / kDaySeconds)}, 64);
}

} // namespace menu_bar

using namespace menu_bar;

// Passing null puts the system clock back.
void MenuBar::SetSecondsClockForTesting(long (*clock)()) { g_clock = clock ? clock : &SystemSeconds; }

long MenuBar::Now() { return g_clock(); }

MenuBar::MenuBar(DlgBase* parent, fplayer::character* clip, BaseMenu* menu, fplayer::character* host, int)
    : m_parent(parent), m_clip(clip), m_menu(menu), m_hostClip(host)
{
    m_headIcon = Under("displaycallbackicon");
    Visible(Under("bglight"), false);
}

MenuBar::~MenuBar()
{
    // ShowVipTip hands the message box a callback that points at this bar. Withdrawing the
    // messages keeps an answer from reaching a destroyed object.
    if (DlgMsgBox* box = MessageBox())
        box->WithdrawMsgOf(this);
}

fplayer::character* MenuBar::Under(const char* path) const
{
    return m_clip && path ? RoradeVO::Find(path, m_clip) : nullptr;
}

void MenuBar::SetText(fplayer::character* field, const char* text) const
{
    if (field && m_menu)
        m_menu->SetSWFText(field, text, eng::video::SColor(0));
}

DlgBase* MenuBar::Host(unsigned slot) const { return LobbyDlg(slot); }

// A bar without a parent matches no slot, even when the lobby has no dialog there and both
// pointers would be null.
bool MenuBar::HostIs(unsigned slot) const
{
    DlgBase* dlg = Host(slot);
    return m_parent && dlg == m_parent;
}

// ---- binding ----

void MenuBar::Init()
{
    m_btnPlayer = Under("bghead.btnplayer");
    m_btnHeadVip = Under("bghead.btnvip");
    m_btnCap = Under("btncap");
    m_btnGold = Under("btngold");
    m_btnReefgem = Under("btnreefgem");
    m_btnKey = Under("btnkey");
    m_btnPanelVip = Under("bgvip.btnvip");
    // BindBuffSlots searches inside this group, so the lookup has to stand before that call.
    m_panelGroup = Under("bgvip.bggroup");
    m_newsBadge = Under("bgvip.bgnewmsgbox");
    m_newsText = m_newsBadge ? RoradeVO::Find("txtnews", m_newsBadge) : nullptr;
    m_panelMask = Under("bgvip.mask");
    Stop(Under("bgvip.bgvipstate"), 0);
    m_goldText = Under("bggold.textgold");
    m_reefgemText = Under("bgreefgem.textreefgem");
    m_keyText = Under("bgkey.textkey");
    m_fishClip = Under("bgfish");
    BindBuffSlots();
    SetHostVisibility();
}

void MenuBar::BindBuffSlots()
{
    if (!m_panelGroup)
        return;
    // Frame 0 is the closed panel, the frame CloseVipBuffer returns to as well.
    Stop(m_panelGroup, 0);
    for (int i = 0; i < kBuffs; ++i) {
        BuffSlot& slot = m_buffSlots[i];
        // Clip names count from 01 while the array counts from 0: slot 0 is bg01.
        slot.bg = RoradeVO::Find(NumberedName("bg%02d", i + 1).c_str(), m_panelGroup);
        if (slot.bg) {
            slot.btn = RoradeVO::Find("btn", slot.bg);
            slot.btnadd = RoradeVO::Find("btnadd", slot.bg);
            slot.bgchoose = RoradeVO::Find("bgchoose", slot.bg);
            slot.displaycallback = RoradeVO::Find("displaycallback", slot.bg);
            slot.text = RoradeVO::Find("text", slot.bg);
            Stop(slot.btnadd, 0);
        }
        slot.selected = false;
        Visible(slot.bgchoose, false);
        Visible(slot.btnadd, false);
    }
}

// Chooses the groups by the dialog that carries the bar: the shop shows neither head nor key, the
// lottery no head, and the fish count belongs to the aquarium. The groups are then registered with
// the parent, which is why a bar without one stops halfway.
void MenuBar::SetHostVisibility()
{
    const bool shopHost = HostIs(kSlotShop);
    Visible(Under("bghead"), m_parent && !shopHost && !HostIs(kSlotLottery));
    Visible(Under("bgkey"), m_parent && !shopHost);
    Visible(Under("bgfish"), HostIs(LGM::DLG_AQUARIUM));
    Visible(Under("bgpearl.bgadd01"), HostIs(kSlotInformation));
    if (!m_parent)
        return;
    m_parent->RegisterChNewPos(Under("bghead"), ADJUST_LEFT);
    for (const char* name : {"bggold", "bgkey", "bgreefgem", "bgfish", "bgpearl"})
        m_parent->RegisterChNewPos(Under(name), ADJUST_RIGHT);
    m_parent->RegisterChNewPos(m_clip, ADJUST_TOP);
}

// On this layout the figures sit inside the head group, so the text fields bound by Init are
// pointed there. With m_keyText null the key figure is written just to a host's own field, and
// setting m_pearlText is what makes RefreshMoneyFigures write the pearls.
void MenuBar::InitForAquarium()
{
    for (const char* name : {"bgvip", "bggold", "bgkey", "bgreefgem", "bgfish"})
        Visible(Under(name), false);
    m_goldText = Under("bghead.textgold");
    m_reefgemText = Under("bghead.textreefgem");
    m_keyText = nullptr;
    m_pearlText = Under("bghead.textPear");
    m_fishClip = Under("bghead");
}

void MenuBar::InitText()
{
    Visible(Under("btnrank"), false);
    Stop(Under("btnmmhall"), 0);
    SetText("bgnumber.txtslash", "/");
    for (int n = 1; n <= 4; ++n) {
        fplayer::character* add = Under(NumberedName("bgadd%02d", n).c_str());
        Stop(add, 0);
        Visible(add ? RoradeVO::Find("anim", add) : nullptr, false);
    }
    // The host's money groups are registered from m_moneySlots, so InitMoneyBtnOnParentDlg must
    // have filled them by now.
    if (m_hostClip && m_parent && !HostIs(kSlotInformation))
        for (MoneySlot& slot : m_moneySlots)
            m_parent->RegisterChNewPos(slot.group, ADJUST_TOP_RIGHT);
    RefreshMenuBarInfo();
}

// Gives each drawn clip an id: baseId for the head and baseId + 1000 + i for bonus i. With a base
// of 5000 that is 5000 and 6000 to 6006. The parameter objects are put in the caller's list, and
// displayCallback later works back from the id to the icon.
void MenuBar::RegisterDisplayCallback(SwfDisplayCallback fn, std::vector<DlgBase::DisplayCallbackParams*>& list,
                                      int baseId)
{
    m_callbackBaseId = baseId;
    auto attach = [&](fplayer::character* clip, int id) {
        auto* params = new DlgBase::DisplayCallbackParams(id, m_menu);
        list.push_back(params);
        if (clip && fn)
            RoradeVO::RegisterDisplayCallback(clip, fn, params);
    };
    attach(m_headIcon, baseId);
    for (int i = 0; i < kBuffs; ++i)
        if (m_buffSlots[i].displaycallback)
            attach(m_buffSlots[i].displaycallback, baseId + 1000 + i);
}

bool MenuBar::isCallbackInThis(int id) const
{
    // An unregistered bar owns no id: -1 and 999..1005 belong to its host.
    if (m_callbackBaseId < 0)
        return false;
    return id == m_callbackBaseId || (id >= m_callbackBaseId + 1000 && id <= m_callbackBaseId + 1000 + kBuffs - 1);
}

// Lends the bar a host dialog's own widgets for one kind of money: figures are then written to
// both places and the host's add button acts like the bar's. A kind out of range is ignored.
void MenuBar::InitMoneyBtnOnParentDlg(int kind, BaseMenu* menu, fplayer::character* group, fplayer::character* text,
                                      fplayer::character* addButton, fplayer::character* addVisual,
                                      fplayer::character* extra)
{
    if (kind < 0 || kind >= kMoneySlots)
        return;
    m_moneySlots[kind] = {menu, group, addButton, addVisual, text, extra};
    if (kind == MONEY_PEARLS && addVisual && !HostIs(kSlotInformation))
        addVisual->m_visible = false;
}

void MenuBar::ResetMoneyInfo()
{
    for (MoneySlot& slot : m_moneySlots)
        slot = MoneySlot{};
}

// ---- figures ----

std::string MenuBar::CappedFigure(long long value, long long limit)
{
    // A figure at or over the limit shows the highest number below it with a plus. For a limit of
    // 1000, 999 is written as it is and 1000 as 999+.
    if (value >= limit)
        return DlgBase::GetNumTxtWest(std::to_string(limit - 1).c_str()) + "+";
    return DlgBase::GetNumTxtWest(std::to_string(value).c_str());
}

void MenuBar::RefreshMenuBarInfo()
{
    CGameSession* session = CGameSession::s_instance.get();
    // Without a user id there is no logged-in player to show, so the texts stay as they are.
    if (!session || session->m_client.GetCurUser().m_userId.empty())
        return;
    Game* game = Game::getInstance();
    if (const GameRoomUser* user = CurrentUser())
        SetText("textlv", DlgBase::GetNumTxtWest(user->m_level).c_str());
    SetText("txthall", MenuText(626));
    SetText("txthall01", MenuText(626));
    SetText("txtplayername", session->m_client.GetCurUser().GetName());
    RefreshMoneyFigures();
    Stop(Under("animranklist"), 0);
    Stop(Under("txture"), CStringManager::m_nLanguage);
    ShowDoubleExp(game, m_menu, Under("bgexp2"), Under("txtday"), game && game->m_auraOwned[kDoubleExpBuff]);
    ShowVIP();
    if (HostIs(LGM::DLG_AQUARIUM))
        DlgAfterSelectFish::SetCapacityNumber(m_menu, m_fishClip);
}

void MenuBar::RefreshMoneyFigures()
{
    // The session is used unchecked here; RefreshMenuBarInfo has tested it before calling.
    CGameSession* session = CGameSession::s_instance.get();
    const vkrn::CurrentUser& me = session->m_client.GetCurUser();
    // Writes one figure to the bar's own field and to the host's. The text is not even built when
    // neither exists, which matters in a method that runs on every update.
    auto put = [this](fplayer::character* own, fplayer::character* slotText, long long value, long long limit) {
        if (!own && !slotText)
            return;
        const std::string text = CappedFigure(value, limit);
        SetText(own, text.c_str());
        SetText(slotText, text.c_str());
    };
    put(m_goldText, m_moneySlots[MONEY_GOLD].text, int32_t(me.m_currency2), 1000000);
    put(m_reefgemText, m_moneySlots[MONEY_REEFGEM].text, int32_t(me.m_currency1), 100000);
    const GameRoomUser* user = CurrentUser();
    put(m_keyText, m_moneySlots[MONEY_KEYS].text, user ? user->m_keys : 0, 1000);
    if (m_pearlText)
        put(m_pearlText, nullptr, BagCount(g_pearl_item_id), 1000000);
}

void MenuBar::ShowDoubleExpInfo()
{
    Game* game = Game::getInstance();
    ShowDoubleExp(game, m_menu, Under("bgexp2"), Under("txtday"), game && game->m_auraOwned[kDoubleExpBuff]);
}

// Shows the mark and the days left. A bonus that is active but has no item record is shown with 0
// days, while one with a record must still be running. Days are rounded down, so 100000 seconds
// left give 1.
void MenuBar::ShowDoubleExp(Game* game, BaseMenu* menu, fplayer::character* mark, fplayer::character* dayText,
                            bool active)
{
    if (!game)
        return;
    bool visible = false;
    long long days = 0;
    if (active) {
        const long long end = BonusEnd(*game, kDoubleExpBuff);
        const long now = Now();
        if (!game->m_auraItems[kDoubleExpBuff]) {
            visible = true;
        } else if (end > now) {
            visible = true;
            days = (end - now) / kDaySeconds;
        }
    }
    Visible(mark, visible);
    Visible(dayText, visible);
    if (visible && menu && dayText)
        menu->SetSWFText(dayText, FillText(MenuText(241), {days}, 64).c_str(), eng::video::SColor(0));
}

void MenuBar::ShowVIP(void*)
{
    Game* game = Game::getInstance();
    if (!game)
        return;
    const int active = int(std::count(std::begin(game->m_auraOwned), std::end(game->m_auraOwned), true));
    SetText("textkey", FillText("%d/%d", {active, kBuffs}, 32).c_str());
    if (m_btnHeadVip) {
        const bool vip = game->m_auraOwned[kVipBuff];
        fplayer::character* mark = RoradeVO::Find("bgvip", m_btnHeadVip);
        // If the mark has a second frame, that frame stands for not being VIP and the button
        // stays; otherwise the whole button is hidden.
        if (mark && mark->get_frame_count() >= 2)
            Stop(mark, vip ? 0 : 1);
        else
            Visible(m_btnHeadVip, vip);
    }
    if (m_newsBadge) {
        const long now = Now();
        int ending = 0;
        for (int i = 0; i < kBuffs; ++i) {
            // Counts the owned bonuses that end within a day, from 1 to 86399 seconds left. A
            // bonus without a record has end 0, so its difference is negative and it is not
            // counted.
            const long long left = BonusEnd(*game, i) - now;
            if (game->m_auraOwned[i] && left >= 1 && left < kDaySeconds)
                ++ending;
        }
        Visible(m_newsBadge, ending > 0);
        SetText(m_newsText, DlgBase::GetNumTxtWest(ending).c_str());
    }
}

void MenuBar::RefreshPearlCount(bool animate)
{
    const int count = BagCount(g_pearl_item_id);
    // The change is measured against the count remembered from the previous call, so
    // m_lastPearlCount may be updated only after this: going from 12 to 15 floats +3.
    if (animate)
        ShowMoneyChange(MONEY_PEARLS, count - m_lastPearlCount, 10);
    const std::string text = std::to_string(count);
    SetText(m_moneySlots[MONEY_PEARLS].text ? m_moneySlots[MONEY_PEARLS].text : Under("bgpearl.textgold"),
            text.c_str());
    m_lastPearlCount = count;
}

// Switches the bar's own groups and the ones lent by the host together, so both copies of a figure
// agree.
void MenuBar::ShowMoneyRes(bool gold, bool reefgem, bool keys, bool pearls)
{
    const std::pair<const char*, bool> groups[] = {
        {"bggold", gold}, {"bgreefgem", reefgem}, {"bgkey", keys}, {"bgpearl", pearls}};
    const int kinds[] = {MONEY_GOLD, MONEY_REEFGEM, MONEY_KEYS, MONEY_PEARLS};
    for (int i = 0; i < 4; ++i) {
        Visible(Under(groups[i].first), groups[i].second);
        Visible(m_moneySlots[kinds[i]].group, groups[i].second);
    }
}

void MenuBar::SetVisible(bool visible) { Visible(m_clip, visible); }

bool MenuBar::IsVisible() const { return m_clip && m_clip->m_visible; }

// ---- the floating money change ----

void MenuBar::ShowMoneyChange(int kind, int delta, int delayMs)
{
    if (delta == 0)
        return;
    std::string text = delta > 0 ? "+" : "-";
    if (kind >= 0 && kind <= MONEY_PEARLS) {
        char figure[64];
        // The sign is already in the text, so the amount is made positive here. It is widened
        // before negating because the smallest int has no positive counterpart.
        std::snprintf(figure, sizeof figure, "%lld%s", delta > 0 ? (long long)delta : -(long long)delta,
                      moneyChangeIcon[kind]);
        text += figure;
        // The longest image tag has 42 characters and an int at most 10 digits, so with the sign
        // the text stays at 53 and this cut does not break a tag.
        text.resize(std::min<size_t>(text.size(), 63));
    }
    // Gold and reefgem messages float at a fifth of the screen height, the other kinds a little
    // lower.
    const float y = float(SCREEN_HEIGHT) * (kind == MONEY_GOLD || kind == MONEY_REEFGEM ? 0.2f : 0.3f);
    const eng::core::vector3d<float> at(float(SCREEN_WIDTH) * 0.5f, y, 0.0f);
    const long now = Now();
    // A message that follows another in the same or the next second waits one second longer, so
    // that the two do not cover each other. A pearl change asking for 10 ms then starts after
    // 1010.
    if (money_change_show_time != 0 && now - money_change_show_time < 2)
        delayMs += 1000;
    money_change_show_time = now;
    if (FontMgr* fonts = FontMgr::s_instance.get())
        fonts->autoDraw2dText(text.c_str(), at, eng::video::SColor(0xFF00FFFF), 20, 0.6f, 10, FontMgr::FONT_TTF,
                              FONT_STYLE(1), eng::video::SColor(0xFF000000), false, delayMs);
}

// ---- per frame ----

void MenuBar::Update(int)
{
    RefreshMenuBarInfo();
    if (m_hostClip && CGM::s_instance.get() && m_moneySlots[MONEY_REEFGEM].addVisual) {
        const GameRoomUser* user = CurrentUser();
        ReefgemPlusWebService* portal = ReefgemPlusWebService::s_instance.get();
        const bool hint = user && user->m_level >= kReefgemHintLevel && portal && !portal->alreadyPaid();
        fplayer::character* group = m_moneySlots[MONEY_REEFGEM].group;
        Visible(group ? RoradeVO::Find("anim", group) : nullptr, hint);
    }
    // The flag is a single request: it is cleared before the tip is shown, so later updates do not
    // repeat it.
    if (g_show_menubar_key_tip) {
        g_show_menubar_key_tip = false;
        ShowKeyTip();
    }
    // Second half of ClickVip: the tip was first shown without the article. When its row has
    // arrived with a matching flag, the tip is shown again with the shop answer, this time asking
    // the box to drop what is queued.
    if (m_vipTipPending && StoreFlagged(StoreRecord(kVipArticle))) {
        ShowVipTip(true, true);
        m_vipTipPending = false;
    }
    // Second half of SelectBuffSlot: the buy button of the selected bonus stays hidden until its
    // store row is there. Just one slot can be selected, so the search ends at the first one still
    // waiting.
    for (int i : {0, 1, 2, 3, 4, 6}) {
        BuffSlot& slot = m_buffSlots[i];
        if (!slot.selected || !slot.btnadd || slot.btnadd->m_visible)
            continue;
        if (StoreRecord(s_auraStoreId[i]))
            slot.btnadd->m_visible = true;
        break;
    }
}

void MenuBar::ShowKeyTip()
{
    if (!m_keyTipArmed)
        return;
    // Disarmed before the dialogs are looked up, so each arming allows one attempt, whether or not
    // the tip can be shown.
    m_keyTipArmed = false;
    auto* lottery = dynamic_cast<DlgLottery*>(LobbyDlg(kSlotLottery));
    DlgMsgBox* box = MessageBox();
    if (!lottery || !box)
        return;
    const std::string text = FillText(MenuText(125), {lottery->GetKeyCurrency()}, 512);
    box->ShowMsg(text.c_str(), nullptr, 0x80, 2, 8, false, false, true, false, false, "", "", true, false);
}

// ---- touches ----

fplayer::character* MenuBar::PressTarget(const fplayer::character* ch) const
{
    // Finds the clip that shows a button as pressed, which is mostly not the button itself.
    // onPressed puts it on frame 1 and onReleased back on frame 0; for other clips the result is
    // null, which Stop ignores.
    if (!ch)
        return nullptr;
    if (ch == Under("btnrank"))
        return Under("animranklist");
    if (ch == Under("btnmmhall"))
        return const_cast<fplayer::character*>(ch);
    const std::pair<fplayer::character*, const char*> own[] = {{m_btnCap, "bgadd04"},
                                                               {m_btnGold, "bggold.bgadd01"},
                                                               {m_btnReefgem, "bgreefgem.bgadd02"},
                                                               {m_btnKey, "bgkey.bgadd03"},
                                                               {m_btnPanelVip, "bgvip.bgadd03"}};
    for (const auto& [button, visual] : own)
        if (button && ch == button)
            return Under(visual);
    for (const MoneySlot& slot : m_moneySlots)
        if (slot.addButton && ch == slot.addButton)
            return slot.addVisual;
    return nullptr;
}

bool MenuBar::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    Stop(PressTarget(ch), 1);
    return true;
}

bool MenuBar::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    Stop(PressTarget(ch), 0);
    return true;
}

// Returns true when the click belonged to the bar, even if nothing came of it, and false so that
// the host can go on looking. Bonus slots are tested first, and just while the panel is open. Each
// money button is matched both as the bar's own clip and as the one lent by the host.
bool MenuBar::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&, DlgBase*)
{
    if (!ch)
        return false;
    if (m_panelOpen && ClickBuffSlot(ch))
        return true;
    auto is = [ch](fplayer::character* a, fplayer::character* b) { return (a && ch == a) || (b && ch == b); };
    if (is(m_btnCap, m_moneySlots[5].addButton)) {
        ClickCapacity();
    } else if (is(m_btnReefgem, m_moneySlots[MONEY_REEFGEM].addButton)) {
        DlgAquarium::GoToRecharge(m_parent);
    } else if (is(m_btnKey, m_moneySlots[MONEY_KEYS].addButton)) {
        ShopShortcut(g_key_store_id);
    } else if (is(m_btnGold, m_moneySlots[MONEY_GOLD].addButton)) {
        const GameRoomUser* user = CurrentUser();
        // Below level 8 the click is used up without opening the shop.
        if (user && user->m_level >= kGoldShortcutLevel)
            ShopShortcut(g_gold_store_id);
    } else if (is(m_btnPanelVip, m_moneySlots[MONEY_DEBRIS].addButton)) {
        TogglePanel();
    } else if (is(Under("btnrank"), nullptr)) {
        if (IsCanAccessReefgem()) {
            g_strReefGemPage = "leaderboards";
            g_showReefGemPlus = true;
        }
    } else if (is(m_btnPlayer, nullptr)) {
        OpenInformation();
    } else if (is(m_moneySlots[MONEY_PEARLS].addButton, nullptr)) {
        ClickPearls();
    } else if (is(Under("btnmmhall"), nullptr)) {
        ClickHall();
    } else if (is(m_btnHeadVip, nullptr)) {
        ClickVip();
    } else {
        return false;
    }
    return true;
}

bool MenuBar::ClickBuffSlot(const fplayer::character* ch)
{
    for (int i = 0; i < kBuffs; ++i) {
        BuffSlot& slot = m_buffSlots[i];
        // A slot that is selected already does not take the click again, so its request is not
        // repeated; its buy button is tested next.
        if (slot.btn && ch == slot.btn && !slot.selected) {
            SelectBuffSlot(i);
            return true;
        }
        if (slot.btnadd && ch == slot.btnadd) {
            BuyBuff(i);
            return true;
        }
    }
    return false;
}

// Moves the selection to one bonus and clears the rest, which Update relies on. The buy button
// appears at once if the article's row is known.
void MenuBar::SelectBuffSlot(int i)
{
    for (int k = 0; k < kBuffs; ++k) {
        if (k == i)
            continue;
        m_buffSlots[k].selected = false;
        Visible(m_buffSlots[k].bgchoose, false);
        Visible(m_buffSlots[k].btnadd, false);
    }
    BuffSlot& slot = m_buffSlots[i];
    slot.selected = true;
    Visible(slot.bgchoose, true);
    // These two are not bought through s_auraStoreId, so their button has no row to wait for.
    if (i == kVipBuff || i == 6) {
        Visible(slot.btnadd, true);
        return;
    }
    if (StoreRecord(s_auraStoreId[i])) {
        Visible(slot.btnadd, true);
    } else if (!slot.requested) {
        RequestStore(s_auraStoreId[i]);
        // Remembered per slot so that selecting it again while the answer is on its way sends no
        // second request.
        slot.requested = true;
    }
}

void MenuBar::BuyBuff(int i)
{
    if (i == 6) {
        // This bonus is gained by recharging, so the recharge screen is opened with entry 2 chosen
        // beforehand.
        if (auto* recharge = dynamic_cast<DlgRecharge*>(LobbyDlg(kSlotRecharge)))
            recharge->SetSelectedItem(2);
        DlgAquarium::GoToRecharge(m_parent);
        return;
    }
    if (i == kVipBuff) {
        ClickVip();
        return;
    }
    Game* game = Game::getInstance();
    DlgChestShop* shop = Shop();
    if (!game || game->IsInGame() || !shop)
        return;
    shop->SetLastDlg(HomeScreen());
    // The target article is set before the shop opens, whereas ShopShortcut opens the shop first
    // and gives the location afterwards.
    shop->SetTarLocateStore(s_auraStoreId[i], kShopTab);
    shop->DisplayShop();
}

void MenuBar::ShopShortcut(int article)
{
    DlgChestShop* shop = Shop();
    if (!Lobby() || !shop)
        return;
    if (m_parent)
        m_parent->Show(false);
    // When the bar sits on the shop itself, the shop must not become its own last screen, or going
    // back would lead nowhere else.
    if (shop != m_parent)
        shop->SetLastDlg(m_parent);
    shop->DisplayShop(kShopTab);
    shop->SetLocateInfo(true, 0, kShopTab, true, article);
}

// Game is used unchecked; TogglePanel makes sure it exists. One reading of the clock serves all
// slots, so their times agree.
void MenuBar::RefreshBuffTexts()
{
    Game* game = Game::getInstance();
    const long now = Now();
    for (int i = 0; i < kBuffs; ++i)
        SetText(m_buffSlots[i].text, BonusTimeText(*game, i, now).c_str());
}

void MenuBar::TogglePanel()
{
    if (!m_panelOpen && Game::getInstance()) {
        // The texts are renewed before the opening animation so that no old times slide into view.
        RefreshBuffTexts();
        RoradeVO::PlayAnim(m_panelGroup, "layerDown", 0, "layerUp");
        m_panelOpen = true;
        return;
    }
    m_panelOpen = false;
    RoradeVO::PlayAnim(m_panelGroup, "layerUp", 0, "layerEnd");
}

// Closes the panel at once by jumping to its first frame, unlike TogglePanel, which plays the
// closing animation.
void MenuBar::CloseVipBuffer()
{
    if (!m_panelOpen)
        return;
    m_panelOpen = false;
    Stop(m_panelGroup, 0);
}

void MenuBar::ClickCapacity()
{
    // The capacity button works just while the home or the information screen is showing. The
    // extension is still started when the home dialog is missing, but then without a callback.
    if (!Shown(HomeScreen()) && !Shown(LobbyDlg(kSlotInformation)))
        return;
    auto* home = dynamic_cast<DlgAquarium*>(HomeScreen());
    g_pCallbackBaseDlg = home;
    DlgAfterSelectFish::ExtendCapacity(
        home ? new CallbackFuncMember<DlgAquarium>(&DlgAquarium::CallbackExtendCapacity, home) : nullptr);
}

void MenuBar::OpenInformation()
{
    if (!Lobby())
        return;
    DlgBase* info = LobbyDlg(kSlotInformation);
    // On the information screen's own bar it is open already: made its own last screen, Back
    // would show it again and lose the screen it came from.
    if (info && m_parent && info != m_parent) {
        info->SetLastDlg(m_parent);
        m_parent->Show(false);
        info->Show(true);
    }
    auto* home = dynamic_cast<DlgAquarium*>(HomeScreen());
    // The rename tip belongs to the home screen, so it counts as seen just when the bar there was
    // used and the tip was visible.
    fplayer::character* renameTip = home && m_parent == home ? home->GetChangeNameTip() : nullptr;
    if (!renameTip || !renameTip->m_visible)
        return;
    CGameSession* session = CGameSession::s_instance.get();
    if (!session)
        return;
    // The user id is part of the key, so each account on the device has its own mark for the tip.
    const std::string key = std::string(session->m_client.GetCurUser().m_userId.c_str()) + _tip_change_name;
    LGM::SetLocalConfig(key.c_str(), "1");
    LGM::_SaveLocalConfig();
}

void MenuBar::ClickPearls()
{
    DlgBase* info = LobbyDlg(kSlotInformation);
    if (!Shown(info))
        return;
    // The bag must be unlocked first; otherwise the player gets a tip naming level 13 and stays on
    // the information screen.
    if (!IsFunctionTypeUnlocked(kBagFunction)) {
        ShowLockedTip(kBagUnlockLevel);
        return;
    }
    DlgChestShop* shop = Shop();
    if (!shop)
        return;
    info->Show(false);
    shop->SetLastDlg(info);
    shop->DisplayChest(kBagTab);
}

void MenuBar::ClickHall()
{
    CGameSession* session = CGameSession::s_instance.get();
    // During a game the hall is not opened; the player gets a message and the current screen
    // stays.
    if (session && session->IsCurUserInGame()) {
        if (DlgMsgBox* box = MessageBox())
            box->ShowMsg(MenuText(331), nullptr, 10, 2, 1, false, false, true, false, false, "", "", false, false);
        return;
    }
    DlgBase* hall = LobbyDlg(LGM::DLG_HALL);
    if (!hall || hall->IsShow())
        return;
    hall->SetLastDlg(m_parent);
    if (m_parent)
        m_parent->Show(false);
    hall->Show(true);
}

// If the article's row is missing, the tip appears at once without the shop answer, and
// m_vipTipPending lets Update show the fuller one when the requested row arrives.
void MenuBar::ClickVip()
{
    const Store* vip = StoreRecord(kVipArticle);
    if (!vip) {
        m_vipTipPending = true;
        ShowVipTip(false, false);
        RequestStore(kVipArticle);
        return;
    }
    ShowVipTip(StoreFlagged(vip), false);
}

// ---- the VIP tip ----

std::string MenuBar::VipTipText(bool vipArticleKnown)
{
    Game* game = Game::getInstance();
    const GameRoomUser* user = CurrentUser();
    std::string first;
    // The first line has three forms: the VIP value for a player with a VIP level, a fixed text
    // when the article is known, and otherwise the condition given by the web service, which may
    // be empty. The server's text follows below it.
    if (user && user->m_vipLevel >= 0) {
        first = FillText(MenuText(1574), {game->m_vipValue}, 512);
    } else if (vipArticleKnown) {
        first = MenuText(1575);
    } else {
        ReefgemPlusWebService* portal = ReefgemPlusWebService::s_instance.get();
        const std::string condition = portal ? portal->getString("VIP_CONDITION", true).c_str() : "";
        first = FillText(MenuText(1586), {condition}, 512);
    }
    std::string text = first + "\n" + (game ? game->m_vipServerText : std::string());
    // The benefits come from the server: cut at a character, never inside one.
    text.resize(Utf8FitLength(text.c_str(), 2047));
    return text;
}

void MenuBar::ShowVipTip(bool vipArticleKnown, bool dropQueued)
{
    ShowVipBox(VipTipText(vipArticleKnown), new CallbackFuncMember<MenuBar>(&MenuBar::CallbackVip, this),
               vipArticleKnown, dropQueued);
}

void MenuBar::ShowVipBox(const std::string& text, CallbackFuncBase* callback, bool vipArticleKnown, bool dropQueued)
{
    DlgMsgBox* box = MessageBox();
    if (!box) {
        // The callback was allocated by ShowVipTip and passes to the message item; with no box to
        // take it, it has to be freed here.
        delete callback;
        return;
    }
    DlgMsgBox::tag_MsgItem item;
    item.vipText = text;
    item.customLabels = 1;
    item.yesLabel = MenuText(1319);
    item.okLabel = MenuText(1576);
    item.callback = callback;
    // 6 is 4 + 2, the two answers CallbackVip acts on: shop and recharge. While the article is
    // unknown, 2 leaves just the recharge.
    item.buttons = vipArticleKnown ? 6 : 2;
    item.textAlign = 2;
    item.style = 11;
    item.textFlag = 0;
    item.modal = 1;
    box->ShowMsg(item, dropQueued);
}

void MenuBar::CallbackVip(void* result)
{
    // A null result counts as 0, which matches neither answer, so the box closes without any
    // effect.
    const int answer = result ? *static_cast<int*>(result) : 0;
    Game* game = Game::getInstance();
    if (!game || game->IsInGame())
        return;
    if (answer == 4) {
        LocateVipInShop();
    } else if (answer == 2) {
        DlgAquarium::GoToRecharge(Lobby() ? HomeScreen() : nullptr);
        game->LeaveTeam();
    }
}

void MenuBar::LocateVipInShop()
{
    DlgChestShop* shop = Shop();
    if (!shop)
        return;
    shop->SetLastDlg(HomeScreen());
    shop->SetTarLocateStore(kVipArticle, kShopTab);
    shop->DisplayShop();
}

// ---- drawing ----

bool MenuBar::BuffIconRect(int x, int y, int w, int h, eng::core::rect<int>& dest, eng::core::rect<int>& clip,
                           bool& clipped) const
{
    // Computes where an icon goes and which part of it the panel's mask leaves visible. False
    // means that nothing would show and the caller can skip drawing; without a mask the icon is
    // drawn whole and clip is not set.
    dest = eng::core::rect<int>(x, y, x + w, y + h);
    clipped = m_panelMask != nullptr;
    if (!clipped)
        return true;
    const fplayer::matrix& world = m_panelMask->get_world_matrix();
    const float tx = world.m_[0][2], ty = world.m_[1][2];
    // SWF lengths are in twips, 20 to a pixel, hence the division; adding 0.5 rounds to the
    // nearest pixel. With scale 1 and offset 0, a position of 410 becomes 20.5 + 0.5 and so pixel
    // 21.
    const eng::core::rect<int> mask(
        int(res_2_screen_offset_X_swf + scaling_X_swf * tx / 20.0f + 0.5f),
        int(res_2_screen_offset_Y_swf + scaling_Y_swf * ty / 20.0f + 0.5f),
        int(res_2_screen_offset_X_swf + scaling_X_swf * (m_panelMask->get_width() + tx) / 20.0f + 0.5f),
        int(res_2_screen_offset_Y_swf + scaling_Y_swf * (m_panelMask->get_height() + ty) / 20.0f + 0.5f));
    eng::core::rect<int> a = dest, b = mask;
    // Puts the corners in order, since the intersection below takes the upper left to be the
    // smaller one.
    a.repair();
    b.repair();
    // The overlap of both rectangles: an icon from 90 to 130 under a mask from 0 to 100 keeps 90
    // to 100. An icon starting at 100 leaves no width, and the test below returns false.
    clip = eng::core::rect<int>(std::max(a.UpperLeftCorner.X, b.UpperLeftCorner.X),
                                std::max(a.UpperLeftCorner.Y, b.UpperLeftCorner.Y),
                                std::min(a.LowerRightCorner.X, b.LowerRightCorner.X),
                                std::min(a.LowerRightCorner.Y, b.LowerRightCorner.Y));
    return clip.UpperLeftCorner.X < clip.LowerRightCorner.X && clip.UpperLeftCorner.Y < clip.LowerRightCorner.Y;
}

void MenuBar::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    // The host's clips may use the same callback, so ids outside this bar's range are left to it.
    if (!isCallbackInThis(id))
        return;
    if (id == m_callbackBaseId) {
        CGameSession* session = CGameSession::s_instance.get();
        if (!session || !m_parent)
            return;
        const _UserId me = session->m_client.GetCurUser().m_userId;
        m_parent->ShowUserIcon(me, x, y, w, h, nullptr, false, nullptr);
        // Drawn after the user icon and into the same rectangle, so the trophy lies on top.
        ShowUserTrophyIcon(me, x, y, w, h, nullptr, false);
        return;
    }
    // The range check above has limited this to 0 up to kBuffs - 1, so it can index s_auraIcon
    // directly.
    const int buff = id - m_callbackBaseId - 1000;
    IconMgr* icons = IconMgr::s_instance.get();
    if (!Game::getInstance() || !icons)
        return;
    RenderIcon* icon = icons->AddIcon(("ui/icons/item/" + std::string(s_auraIcon[buff])).c_str(), false);
    eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
    eng::core::rect<int> dest, clip;
    bool clipped = false;
    if (!icon || !icon->texture || !driver || !BuffIconRect(x, y, w, h, dest, clip, clipped))
        return;
    // The icon keeps its full target rectangle and is cut by clip, so a half-hidden icon slides
    // under the mask's edge instead of shrinking.
    eng::video::C2DDriver::draw2DImage(driver, icon->texture, dest, icon->srcRect, clipped ? &clip : nullptr,
                                       nullptr, true);
}
