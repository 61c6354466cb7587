/*
 * Takes the game from the network check to the start of a session, and lets the player pick a
 * server region when there is a choice. NetCheckCallback receives the check's answer, gets the
 * endpoints from the region service or from fixed configuration keys, and then begins the login.
 * With several regions and no usable saved one, the flow stops at the list; a tap saves the region
 * and sends the game back to its start, where the next check finds it. The list's rows are bound
 * to entries of a vector that the game owns.
 */
#include "Game/menu/DlgServerRegion.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/app/ShellServices.h"
#include "Game/game/Game.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/Channel.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgLoginNew.h"
#include "Game/menu/DlgServerSelect.h"
#include "Game/menu/DlgSetting.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/UINetCheck.h"
#include "Game/strings/StringManager.h"
#include "base/config/Config.h"
#include "base/data/MultiLang.h"
#include "base/thread/Logger.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/DeviceIdentity.h"
#include "vkrn_client/LobbyDiscovery.h"
#include "vkrn_client/vkrn_client.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern bool g_bShowHasChooseLoginMode;

namespace {

constexpr int kRegionTitleText = 810;
constexpr int kRegionChooseText = 822;
// The lobby's settings screen, from which the list is opened to switch the region.
constexpr unsigned kSettingSlot = 23;
// Rows the list shows at once; the scroll bar shows only for more regions.
constexpr int kRegionVisibleRows = 2;
constexpr int kRegionScrollBarMode = 2;

// Reads from the section named by s_selected_lobby, which DlgServerSelect sets when one of its
// buttons is clicked. A missing key reads as an empty string.
std::string LobbyKey(const char* key)
{
    return Config::instance()->GetString(s_selected_lobby, key, "").c_str();
}

// Gives null when the lobby menu does not exist or the slot holds a dialog of another type, so the
// result needs a test before use.
template <class Dlg>
Dlg* LobbyScreen(unsigned slot)
{
    LGM* lgm = LGM::s_instance.get();
    return lgm ? dynamic_cast<Dlg*>(lgm->GetDlg(slot)) : nullptr;
}

} // namespace

void DlgServerRegion::_st_server_item::init(BaseMenu* owner, fplayer::character* clip)
{
    menu = owner;
    row = clip;
    // Without the row clip the other pointers stay null, and onClicked then skips the row.
    if (!row)
        return;
    line = RoradeVO::Find("btnline", row);
    name = RoradeVO::Find("txtservername", row);
    state = RoradeVO::Find("txtstate", row);
    signal = RoradeVO::Find("bgsignal", row);
    SetClipFrame(line, 0);
    SetClipFrame(signal, 0);
}

DlgServerRegion::DlgServerRegion(BaseMenu* menu, const char* clipName) : DlgBase(menu, clipName)
{
    // The full-screen background takes stray taps without a click sound.
    m_initChildName = "btn";
}

bool DlgServerRegion::Init()
{
    DlgBase::Init();
    if (m_pInitChild)
        ScaleSwfAndSetPos(m_pInitChild, true, true);
    m_txtName = FindUnder("txtname");
    m_txtChoose = FindUnder("txtchoose");
    m_group = FindUnder("bgservergroup");
    m_scrollBarGroup = FindUnder("bgScrollbargroup");
    for (int i = 0; i < kRows; ++i) {
        // The clip names count from one: rows 0 to 5 are bgchoose01 to bgchoose06.
        m_items[i].init(m_pMenu, FindUnder(NumberedName("bgchoose%02d", i + 1).c_str()));
    }
    Game* game = Game::getInstance();
    // Points to the game's own vector, not to a copy. TakeRegionFromService sets it again, which
    // also covers a game that did not exist yet at this point.
    m_pRegions = game ? &game->GetServerRegions() : nullptr;
    if (m_pDlgChr)
        RegisterChNewPos(m_pDlgChr, ADJUST_CENTER);
    _InitText();
    if (m_pDlgChr)
        m_pDlgChr->m_visible = false;
    m_book.m_pTouchArea = FindUnder("btnscroll");
    m_book.m_pBarButton = FindUnder("btnBar");
    return true;
}

void DlgServerRegion::_InitText()
{
    if (m_txtName)
        SetText(m_txtName, CStringManager::GetString(kRegionTitleText));
    if (m_txtChoose)
        SetText(m_txtChoose, CStringManager::GetString(kRegionChooseText));
    for (_st_server_item& item : m_items) {
        if (item.name)
            SetText(item.name, "");
        if (item.state)
            SetText(item.state, "");
    }
}

// The list is rebuilt at each opening, because the regions may have arrived or changed since the
// last one. Its rows are bound before the base class shows the dialog.
void DlgServerRegion::Show(bool show)
{
    if (show) {
        _InitText();
        InitServerRegionBook(GetCurServerNum());
    }
    DlgBase::Show(show);
}

void DlgServerRegion::InitServerRegionBook(int count)
{
    // Init looks these two clips up once, so they are carried across ResetBook and put back
    // afterwards.
    fplayer::character* touchArea = m_book.m_pTouchArea;
    fplayer::character* barButton = m_book.m_pBarButton;
    m_book.ResetBook();
    m_book.m_pTouchArea = touchArea;
    m_book.m_pBarButton = barButton;
    m_book.SetCommonInfo(m_pMenu, this, &DlgServerRegion::SetServerRegionItem, &DlgServerRegion::ClearServerRegion,
                         false);
    AddBook(&m_book);
    m_book.SetItemCount(count);
    m_book.SetAxis(2);
    m_book.m_pListClip = m_group;
    m_book.m_pSlotClip0 = m_items[0].row;
    m_book.m_pSlotClip1 = m_items[1].row;
    m_book.m_slotCount = m_book.m_slotRows = kRows;
    m_book.m_perRow = 1;
    m_book.m_visibleRows = kRegionVisibleRows;
    m_book.m_pScrollBarClip = m_scrollBarGroup;
    ClearServerRegion();
    if (m_group && m_items[0].row && m_items[1].row) {
        // The distance between the first two rows sets the scale, so the sizes follow the artwork.
        // With a pitch of 60 and 5 regions the scroll bar is set up for a window of 120 over a
        // content of 300.
        const float pitch = GetClipMember(m_items[1].row, "_y") - GetClipMember(m_items[0].row, "_y");
        m_book.m_scrollBar.Init(kRegionScrollBarMode, m_pMenu, m_scrollBarGroup, pitch * kRegionVisibleRows,
                                pitch * static_cast<float>(count));
        m_book.UpdateAnimstartAndItemwidth();
        m_book.InitAnimStart();
        m_book.InitFirstItemIdx();
        m_book.UpdateMoveScope();
        m_book.Rebind();
        m_group->goto_frame(0);
        m_group->m_visible = true;
    } else {
        // Without the list's clips the rows show the first regions unscrolled.
        for (int row = 0; row < kRows; ++row)
            SetServerRegionItem(row, row);
    }
    SetClipVisible(m_scrollBarGroup, count > kRegionVisibleRows);
}

int DlgServerRegion::GetCurServerNum() const
{
    return m_pRegions ? static_cast<int>(m_pRegions->size()) : 0;
}

int DlgServerRegion::SetServerRegionItem(int row, int index, int)
{
    if (row < 0 || row >= kRows)
        return index + 1;
    _st_server_item& item = m_items[row];
    // The index must lie within both the book's count and the current vector, since the vector can
    // be refilled after the book was built. With 3 regions, a row asked to show index 3 is hidden
    // and its index becomes -1, which onClicked refuses.
    if (index < 0 || index >= m_book.m_itemCount || index >= GetCurServerNum()) {
        item.index = -1;
        SetClipVisible(item.row, false);
        return index + 1;
    }
    item.index = index;
    SetClipVisible(item.row, true);
    if (item.name)
        SetText(item.name, (*m_pRegions)[index].name.c_str());
    return index + 1;
}

void DlgServerRegion::ClearServerRegion()
{
    for (_st_server_item& item : m_items) {
        item.index = -1;
        SetClipVisible(item.row, false);
    }
}

bool DlgServerRegion::onPressed(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (!ch || ch != ScrollArea())
        return false;
    // The touch arrives on the scroll area and not on a row, so the row is found by testing the
    // cursor against each line.
    for (_st_server_item& item : m_items)
        if (item.line && IsCursorOnChr(item.line, controller, cursor))
            SetClipFrame(item.line, 1);
    return true;
}

bool DlgServerRegion::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (!ch || ch != ScrollArea())
        return false;
    // Every row is reset, not just the one under the finger, because the finger may have moved to
    // another row since the press.
    for (_st_server_item& item : m_items)
        SetClipFrame(item.line, 0);
    return true;
}

// Finds the tapped row, saves its region and restarts the game from its beginning; the new region
// takes effect through the next network check, not here. A tap that hits no bound row is still
// taken, so it goes no further.
bool DlgServerRegion::onClicked(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (!ch || ch != ScrollArea())
        return false;
    // A drag or a fling that ends on a row does not pick it.
    if (m_book.m_pListClip && m_book.m_moveState != BookImpl::MOVE_CLICKED)
        return true;
    for (int row = 0; row < kRows; ++row) {
        const _st_server_item& item = m_items[row];
        // The row shows the entry it was bound to: in a scrolled list, the first shown one + row.
        if (!item.row || !item.row->m_visible || !item.line || !IsCursorOnChr(item.line, controller, cursor) ||
            item.index < 0 || item.index >= GetCurServerNum())
            continue;
        const std::string chosen = (*m_pRegions)[item.index].region;
        kqv::string_t<32> saved;
        const bool hasSaved = vkrn::LoadLoginRegion(saved);
        // Picking the region already saved, when the list was opened from the settings, just
        // closes the list. Opened any other way, the same pick still restarts the game so that the
        // connection flow can go on.
        if (hasSaved && chosen == saved.c_str() && m_pLastDlg &&
            m_pLastDlg == LobbyScreen<DlgSetting>(kSettingSlot)) {
            Show(false);
            return true;
        }
        // The save has to come before BackToGameStart, because the next pass reads the region back
        // through GetSavedServerIdxInConfig.
        if (!hasSaved || chosen != saved.c_str())
            vkrn::SaveLoginRegion(chosen.c_str());
        // The restart must check the network again.
        g_bHasCheckNetwork = false;
        if (Game* game = Game::getInstance())
            game->BackToGameStart(true);
        return true;
    }
    return true;
}

// Returns the first match. No saved region, an empty list and a saved region that is not in the
// list all give -1, which TakeRegionFromService treats as no choice made.
int DlgServerRegion::GetSavedServerIdxInConfig(std::vector<vkrn::RegionConfigure>& regions)
{
    kqv::string_t<32> saved;
    if (!vkrn::LoadLoginRegion(saved) || regions.empty())
        return -1;
    for (size_t i = 0; i < regions.size(); ++i)
        if (regions[i].region == saved.c_str())
            return static_cast<int>(i);
    return -1;
}

void DlgServerRegion::CheckNetWork()
{
    // The game makes the check at start-up; without it there is nothing to connect with.
    UINetCheck* check = UINetCheck::s_instance.get();
    if (!check) {
        LOG_E("no network check: the connection cannot start");
        return;
    }
    check->CheckNetWork(nullptr, new CallbackFuncMember<DlgServerRegion>(&DlgServerRegion::NetCheckCallback, this),
                        true, false);
}

// A null result counts as a failed check: an open login screen is hidden, the interrupt manager is
// told and nothing is connected. On success the endpoints are set first and the login procedure
// comes last, so that it works with a configured client.
void DlgServerRegion::NetCheckCallback(void* result)
{
    if (!result || *static_cast<int*>(result) != UINetCheck::NET_OK) {
        if (DlgLoginNew* login = LobbyScreen<DlgLoginNew>(LGM::DLG_LOGIN); login && login->IsShow())
            login->Show(false);
        if (InterruptMgr* interrupts = InterruptMgr::s_instance.get())
            interrupts->NotHasNetwork();
        return;
    }
    // This must run before the LobbyKey calls below, which take the service addresses from the
    // configuration.
    if (m_askedRegions)
        Game::ReadClientConfig();
    m_askedRegions = true;
    // _app_in_china decides which address is tried as the first and which is the fallback. If the
    // first is empty the second takes its place, so with only one key set both arguments carry the
    // same address.
    std::string primary = LobbyKey(_app_in_china ? "region_url_2" : "region_url_1");
    const std::string secondary = LobbyKey(_app_in_china ? "region_url_1" : "region_url_2");
    if (primary.empty())
        primary = secondary;
    const unsigned ggi = static_cast<unsigned>(std::strtoul(Game::GetGGI(), nullptr, 10));
    Game* game = Game::getInstance();
    const int languageIndex = game ? game->GetLanguage() : 0;
    // An index outside the table falls back to entry 0, which keeps the lookup in bounds.
    const char* language = s_LangISO6391Str[languageIndex >= 0 && languageIndex < MULTILANG_COUNT ? languageIndex : 0];
    const char* version = Game::GetVersion();
    LOG_N("lobby section [%s]: region service %s", s_selected_lobby.c_str(), primary.c_str());
    if (!primary.empty() || !secondary.empty()) {
        // False means the flow ends here, either on a failure or with the list open for the
        // player. Going on would start a login before an endpoint is chosen.
        if (!TakeRegionFromService(primary.c_str(), secondary.c_str(), ggi, version, language))
            return;
    } else {
        UseFixedLobbyKeys(ggi, version, language);
    }
    BeginNetCheckLeftProcedure();
}

// A saved region wins; otherwise a single region is taken without asking, and two or more open the
// list. With regions a and b and b saved, the index is 1 and the client gets b's addresses. With
// nothing saved the list opens and the result is false.
bool DlgServerRegion::TakeRegionFromService(const char* primary, const char* secondary, unsigned ggi,
                                            const char* version, const char* language)
{
    std::vector<vkrn::RegionConfigure> received;
    if (!vkrn::vkrn_client::GetRegionConfig(primary, secondary, static_cast<int>(ggi), version, language, received)) {
        if (InterruptMgr* interrupts = InterruptMgr::s_instance.get())
            interrupts->ConnectGameLobbyFailed();
        return false;
    }
    m_ggi = ggi;
    if (Game* game = Game::getInstance()) {
        // The received list is local, so it is copied into the game's vector, and m_pRegions
        // points there.
        game->GetServerRegions() = received;
        m_pRegions = &game->GetServerRegions();
    }
    if (!m_pRegions)
        return false;
    int index = GetSavedServerIdxInConfig(*m_pRegions);
    if (index < 0 && m_pRegions->size() == 1)
        index = 0;
    if (index < 0 && m_pRegions->size() >= 2) {
        Show(true);
        return false;
    }
    if (index >= 0) {
        const vkrn::RegionConfigure& entry = (*m_pRegions)[index];
        // A region entry supplies two URLs; the address, port and db that UseFixedLobbyKeys also
        // passes stay empty here.
        vkrn::vkrn_client::SetServerConfig(ggi, version, language, entry.url_1.c_str(), entry.url_2.c_str(), "", 0,
                                           "");
        _app_lobby_region = entry.region;
        ConnectToServer();
    }
    return true;
}

// The region is part of the key name: with _app_lobby_region set to "eu" the URLs come from
// lobby_url_1_eu and lobby_url_2_eu.
void DlgServerRegion::UseFixedLobbyKeys(unsigned ggi, const char* version, const char* language)
{
    const std::string url1 = LobbyKey(("lobby_url_1_" + _app_lobby_region).c_str());
    const std::string url2 = LobbyKey(("lobby_url_2_" + _app_lobby_region).c_str());
    const std::string address = LobbyKey("lobby_addr");
    const long port = Config::instance()->GetInteger(s_selected_lobby, "lobby_port", 0);
    const std::string db = LobbyKey("db");
    // The mask keeps the port's low 16 bits: a missing key gives 0, and 70000 would become 4464.
    vkrn::vkrn_client::SetServerConfig(ggi, version, language, url1.c_str(), url2.c_str(), address.c_str(),
                                       static_cast<unsigned short>(port & 0xFFFF), db.c_str());
    ConnectToServer();
}

// Resets the waiting state and changes from the server choice to the login screen. The session is
// not opened here but in BeginNetCheckLeftProcedure, which NetCheckCallback runs afterwards.
void DlgServerRegion::ConnectToServer()
{
    if (InterruptMgr* interrupts = InterruptMgr::s_instance.get())
        interrupts->SetOverTimeUIWait(InterruptMgr::LOGIN_WAIT_ID, false);
    g_showLocalAquarium = false;
    g_bHasCheckNetwork = false;
    ShowNotEffect(false);
    if (DlgServerSelect* select = LobbyScreen<DlgServerSelect>(LGM::DLG_SERVER_SELECT); select && select->IsShow()) {
        select->Show(false);
        kqv::string_t<32> serial;
        vkrn::GetDeviceSN(serial);
        // A device is registered only if it has no serial number yet, and only when the server
        // choice was on screen.
        if (serial.empty())
            ReefgemPlusWebService::instance()->registerDevice();
    }
    if (_app_release_region != "tw")
        if (DlgLoginNew* login = LobbyScreen<DlgLoginNew>(LGM::DLG_LOGIN))
            login->Show(true);
}

// The sale channel is tested before the release region, so ios_weiphone uses the channel login
// whatever the region is. Elsewhere outside "tw" the session starts with empty credentials, while
// "tw" first asks the channel for a code.
void DlgServerRegion::BeginNetCheckLeftProcedure()
{
    if (_app_sale_channel == "ios_weiphone") {
        channelLogin();
    } else if (_app_release_region != "tw") {
        g_bShowHasChooseLoginMode = false;
        if (CGameSession* session = CGameSession::s_instance.get())
            session->StartSession("", _UserId(""), "", false);
    } else {
        // One channel for the run: a later return to the start asks the same one again.
        if (!g_pChannel)
            g_pChannel = new ChannelVODere();
        g_pChannel->getCode();
    }
}
