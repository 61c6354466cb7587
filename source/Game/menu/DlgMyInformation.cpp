/*
 * Drives the player's own information screen: name, level, partner, guild, scores, medals and
 * money, plus the buttons that lead on to other dialogs and portal pages. Init binds the clips
 * once; Show refills the fixed texts, medals and own figures, while Update refreshes on every tick
 * what may change underneath, such as partner, guild, score and fish count. Drawing is told apart
 * by callback id, and clicks by index into the button table. The guild and VIP clicks may need a
 * store article that has to be requested first, and for VIP a pending flag lets Update finish the
 * job.
 */
#include "Game/menu/DlgMyInformation.h"
#include "Game/menu/DlgGuildHomepage.h"
#include "Game/menu/DlgGuildCreat.h"
#include "Game/menu/DlgFriendList.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/app/GameThread.h"
#include "Game/data/ItemRows.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/Display.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/GameModes.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/CFlexibleMenu.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/GetHtmlString.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ModelOperation.h"
#include "Game/game/ModelPool.h"
#include "Game/menu/ShopItemNames.h"
#include "Game/menu/TrophyDisplay.h"
#include "Game/menu/WebViewDelegate.h"
#include "Game/strings/StringManager.h"
#include "eng/IDevice.h"
#include "eng/video/C2DDriver.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/User.h"

#include <cstdio>
#include <string>

// Slots are addressed by position from the constants below, from _infor_txt_str_id and from the
// bits of kFixedTextMask, so a new entry must be added at the same place in all of them.
const char* const DlgMyInformation::_infor_txt_name[kTexts] = {
    "btntitle01.text",  "btntitle02.text",  "bgkuang01.text01", "bgkuang01.text02", "bgkuang02.text01",
    "bgkuang02.text02", "bgkuang03.text01", "bgkuang03.text02", "bgkuang04.text01", "bgkuang04.text02",
    "btngeren.text",    "btnshezhi.text",   "btnfankui.text",   "btnfans.text"};
// An entry of -1 has no fixed string; its text is written at run time, for example slot 0 with the
// player's name and slot 1 with the level.
const int DlgMyInformation::_infor_txt_str_id[kTexts] = {-1, -1, 1623, -1, 501, -1, 624, -1, 1780, -1,
                                                         2075, 2074, 2018, 2130};
// The position here is the index onClickedBtn switches on, so reordering the names changes what
// each button opens.
const char* const DlgMyInformation::_infor_btn_name[kButtons] = {"bgkuang01.btn", "bgkuang02.btn", "bgkuang03.btn",
                                                                 "bgkuang04.btn", "btngeren",      "btnshezhi",
                                                                 "btnfankui",     "btnfans"};
const char* const DlgMyInformation::_infor_box_icon[kBoxes] = {
    "texture/2d/menuicon/charm.png", "texture/2d/menuicon/family.png", "texture/2d/menuicon/achievement.png",
    "texture/2d/menuicon/flower.png"};

namespace my_information {

// Slots of _infor_txt_name that hold a box's value; the slot just before each is that box's
// caption, so 3 is bgkuang01.text02 and 2 its caption.
constexpr int kPartnerText = 3;
constexpr int kGuildText = 5;
constexpr int kScoreText = 7;
constexpr int kCounterText = 9;
constexpr int kHomeText = 10;
constexpr int kSettingsText = 11;
constexpr int kFansButton = 7;
// This is the number handed to the unlock check, not a position in _infor_btn_name, where 6 is
// btnfankui. kFansButton above is such a position.
constexpr int kFriendsButton = 6;
constexpr unsigned kMarried = 0x10000;
constexpr int kLeaderboard = 4;

bool InfoTaiwan() { return _app_release_region == "tw"; }

CGameSession* InfoSession() { return CGameSession::s_instance.get(); }

_UserId InfoOwnId()
{
    // Without a session the default id comes back. Update compares this value with the one kept by
    // Show, so losing the session can count as a change of user.
    CGameSession* session = InfoSession();
    return session ? session->m_client.GetCurUser().m_userId : _UserId();
}

const GameRoomUser* InfoUser()
{
    Game* game = Game::getInstance();
    return game ? game->GetCurUser() : nullptr;
}

DlgBase* InfoOverlay(unsigned slot)
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? cgm->GetDlg(slot) : nullptr;
}

DlgBase* InfoLobby(unsigned slot)
{
    LGM* lgm = LGM::s_instance.get();
    return lgm ? lgm->GetDlg(slot) : nullptr;
}

std::string InfoGrouped(long long n) { return DlgBase::GetNumTxtWest(std::to_string(n).c_str()); }

// The own home-page text under "tw": the portal's own login shows its account page.
int InfoHomeTextId()
{
    std::string user, secret, name;
    // The caption is 1599 only when login data loads and its user field is "1"; a failed load or
    // another user gives 2082.
    if (!vkrn::vkrn_client::LoadLoginData("vodere", user, secret, name))
        return 2082;
    return user == "1" ? 1599 : 2082;
}

void InfoStop(fplayer::character* clip, int frame)
{
    if (clip)
        RoradeVO::GotoFrame(clip, frame, false, -1);
}

} // namespace my_information

using namespace my_information;

DlgMyInformation::DlgMyInformation(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent)
{
}

DlgMyInformation::~DlgMyInformation()
{
    // The menu bar was created in BindMenuBar and belongs to this dialog. The medal previews give
    // up their renderings here as well.
    delete m_pMenuBar;
    for (Medal& medal : m_medals)
        medal.preview.m_render.Reset();
}

bool DlgMyInformation::Init()
{
    DlgBase::Init();
    for (int i = 0; i < kTexts; ++i)
        InitTextChr(_infor_txt_name[i], nullptr, "", &m_infoTexts[i], true);
    for (int i = 0; i < kButtons; ++i)
        InitButtonChr(m_infoButtons[i], _infor_btn_name[i], nullptr, true, ADJUST_NONE);
    for (int i = 0; i < kBoxes; ++i) {
        m_boxCallbacks[i] = FindUnder(NumberedName("bgkuang%02d.callback", i + 1).c_str());
    }
    m_portrait = FindUnder("displaycallback01");
    m_gender = FindUnder("bggender01");
    m_btnVip = FindUnder("btnvip");
    BindMenuBar();
    // The fans button exists in the clip for every region but is shown only under "tw".
    if (m_infoButtons[kFansButton])
        m_infoButtons[kFansButton]->m_visible = InfoTaiwan();
    BindMedals();
    for (const char* hidden : {"bgbanlv", "bgjiazu", "bgchengjiu"})
        if (fplayer::character* clip = FindUnder(hidden))
            clip->m_visible = false;
    // Texts are set only after InitTextChr and the other lookups have filled the pointers they are
    // written through.
    _InitText();
    if (m_pDlgChr)
        m_pDlgChr->m_visible = false;
    return true;
}

void DlgMyInformation::BindMenuBar()
{
    fplayer::character* barClip = m_pMenu ? FindUnder("bghallbar") : nullptr;
    // The second test keeps a repeated call from creating another bar and losing the first one.
    if (!barClip || m_pMenuBar)
        return;
    m_pMenuBar = new MenuBar(this, barClip, m_pMenu, nullptr, 2);
    m_pMenuBar->Init();
    m_pMenuBar->InitText();
    const struct {
        int kind;
        const char* group;
        const char* button;
    } kSlots[] = {{MONEY_GOLD, "bggold", "btngold"},
                  {MONEY_REEFGEM, "bgreefgem", "btnreefgem"},
                  {MONEY_PEARLS, "bgPearl", "btnPearl"},
                  {5, "bgfish", "btncap"}};
    // The kind given here is the key used later to reach the slot: SetMyMoneyInfo writes the fish
    // count through GetMoneySlot(5). A missing group passes null for its text and visual instead
    // of searching under nothing.
    for (const auto& slot : kSlots) {
        fplayer::character* group = FindUnder(slot.group);
        fplayer::character* visual = group ? RoradeVO::Find("bgadd01", group) : nullptr;
        InfoStop(visual, 0);
        m_pMenuBar->InitMoneyBtnOnParentDlg(slot.kind, m_pMenu, group, group ? RoradeVO::Find("text", group) : nullptr,
                                            FindUnder(slot.button), visual, nullptr);
    }
}

void DlgMyInformation::BindMedals()
{
    fplayer::character* trophy = FindUnder("trophy");
    // Medal groups count from 1, so m_medals[0] is jiangbei01. If the trophy clip or a group is
    // missing, that medal's pointers are null.
    for (int n = 0; n < kMedals; ++n) {
        fplayer::character* g = trophy ? RoradeVO::Find(NumberedName("jiangbei%02d", n + 1).c_str(), trophy) : nullptr;
        m_medals[n].callback = g ? RoradeVO::Find("callback", g) : nullptr;
        m_medals[n].name = g ? RoradeVO::Find("text01", g) : nullptr;
        m_medals[n].count = g ? RoradeVO::Find("text02", g) : nullptr;
    }
}

void DlgMyInformation::_InitText()
{
    for (int i = 0; i < kTexts; ++i) {
        // A set bit in the mask means the slot takes its string from the table; a clear bit gives
        // -1, which blanks the slot below until a setter fills it.
        int id = (kFixedTextMask >> i) & 1u ? _infor_txt_str_id[i] : -1;
        // Under "tw" two captions are swapped after the table lookup: slot 11 gets 2081 instead of
        // 2074, and slot 10 gets 1599 or 2082 instead of 2075.
        if (InfoTaiwan() && i == kSettingsText)
            id = 2081;
        if (InfoTaiwan() && i == kHomeText)
            id = InfoHomeTextId();
        // A slot whose bit is set but whose id is still -1 is left as it is; only slots outside
        // the mask are emptied.
        if (id >= 0 || !((kFixedTextMask >> i) & 1u))
            SetText(m_infoTexts[i], id >= 0 ? MenuText(id) : "");
    }
    m_title = MenuText(2017);
    SetText(m_pTitleText, m_title.c_str());
}

bool DlgMyInformation::IsShow() { return m_pDlgChr && m_pDlgChr->m_visible; }

void DlgMyInformation::Show(bool show)
{
    if (show) {
        // This must run before SetMyInfo, because it blanks the run-time slots that SetMyInfo then
        // fills. Partner, guild and score come back with the next Update.
        _InitText();
        m_guildStorePending = false;
        // A VIP tip asked for before the screen was last left is not brought up unasked now.
        m_vipPending = false;
        // Remembers whose data is on screen, so that Update can close the screen once the current
        // user is a different one.
        m_shownUser = InfoOwnId();
        SetHonorInfo();
        SetMyInfo();
    }
    if (m_pMenuBar)
        m_pMenuBar->Update(0);
    DlgBase::Show(show);
}

void DlgMyInformation::Update(int ms)
{
    if (m_pMenuBar)
        m_pMenuBar->Update(ms);
    DlgBase::Update(ms);
    // These three run whether or not the screen is visible, so the figures are kept current while
    // it is hidden too.
    SetUserRelatedInfo();
    SetServerSupportedInfo();
    SetMyMoneyInfo();
    CGameSession* session = InfoSession();
    const Store* vip = session ? session->GetStoreInMap(MenuBar::kVipArticle) : nullptr;
    // Finishes a ClickVip that found no article. Once the article is in the map and either bit of
    // 0x12 is set, the tip is shown again as buyable, with dropQueued set this time. Clearing the
    // flag keeps this from repeating on each tick.
    if (m_vipPending && vip && (vip->flags & 0x12) != 0) {
        ShowVipTip(true, true);
        m_vipPending = false;
    }
    // A change of account while the screen is open closes it rather than leaving the former user's
    // name and medals up.
    if (IsShow() && !(InfoOwnId() == m_shownUser))
        Show(false);
}

// ---- what the screen shows ----

void DlgMyInformation::SetUserRelatedInfo()
{
    const GameRoomUser* user = InfoUser();
    if (m_gender) {
        const int gender = user ? user->m_attr5 : 0;
        // Only 1 and 2 have a picture: 1 stops on frame 1 and 2 on frame 0. Any other value, or no
        // user, hides the clip.
        m_gender->m_visible = gender == 1 || gender == 2;
        if (m_gender->m_visible)
            InfoStop(m_gender, gender == 1 ? 1 : 0);
    }
    // Level 0 already counts as VIP; only a negative level, or no user, does not.
    const bool vip = user && user->m_vipLevel >= 0;
    if (m_btnVip) {
        fplayer::character* mark = RoradeVO::Find("bgvip", m_btnVip);
        // With a mark of two or more frames the button stays visible for everybody, on frame 0 for
        // a VIP and frame 1 otherwise. With a simpler mark, or none, the button itself is hidden
        // from non-VIPs, which also takes away that way into ClickVip.
        if (mark && mark->get_frame_count() >= 2) {
            m_btnVip->m_visible = true;
            InfoStop(mark, vip ? 0 : 1);
        } else {
            m_btnVip->m_visible = vip;
        }
    }
    CGameSession* session = InfoSession();
    std::string partner;
    CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
    if (marriage && (marriage->m_state & kMarried) && session) {
        const _UserId me = InfoOwnId();
        // The pair holds both spouses in either order, so the partner is whichever entry is not
        // the player's own id.
        const _UserId& other = marriage->m_partners[0] == me ? marriage->m_partners[1] : marriage->m_partners[0];
        const vkrn::User* cached = session->m_client.GetUser(other, true);
        // The lookup can come back empty; "unknown" then stands in, and since this runs every tick
        // the name appears once the lookup succeeds.
        partner = cached ? cached->GetName() : "unknown";
        if (partner.size() > 63)
            partner.resize(63);
    }
    // Written even when empty, so a name disappears as soon as the married bit is gone.
    SetText(m_infoTexts[kPartnerText], partner.c_str());
    if (session)
        SetText(m_infoTexts[kGuildText], session->m_client.GetCurUser().GetGuildName());
}

void DlgMyInformation::SetServerSupportedInfo()
{
    // A score of -1 means it has not been asked for yet. Setting it to 0 afterwards prevents a
    // request on every tick, and 0 is displayed until RefreshMyInfoVal stores a value under key 4.
    if (m_score4 == -1) {
        if (CGameSession* session = InfoSession())
            session->m_client.RequestCurUserLeaderboardScore(kLeaderboard, 0);
        m_score4 = 0;
    }
    SetText(m_infoTexts[kScoreText], InfoGrouped(m_score4).c_str());
}

void DlgMyInformation::RefreshMyInfoVal(unsigned key, unsigned value)
{
    if (key == 4)
        m_score4 = int(value);
    else if (key == 44)
        m_score44 = int(value);
}

void DlgMyInformation::SetMyMoneyInfo()
{
    if (!m_pMenuBar)
        return;
    Aquarium* tank = Aquarium::s_instance.get();
    Game* game = Game::getInstance();
    const int fish = tank ? tank->GetFishNum(false) : 0;
    const int capacity = game ? game->m_aquariumCapacity : 0;
    std::string count = InfoGrouped(fish);
    // A full tank is marked in red: with room for 20, 19 fish show plainly and 20 or more in red.
    // Only the count is coloured, not the capacity after the slash. With no game the capacity is
    // 0, so even 0 fish counts as full.
    if (fish >= capacity) {
        kqv::string_t<128> marked;
        GetHtmlString(count.c_str(), marked, false, eng::video::SColor(255, 0, 0, 255));
        count = marked.c_str();
    }
    SetText(m_pMenuBar->GetMoneySlot(5).text, (count + "/" + InfoGrouped(capacity)).c_str());
    const int pearls = MenuBar::BagCount(g_pearl_item_id);
    SetText(m_pMenuBar->GetMoneySlot(MONEY_PEARLS).text, MenuBar::CappedFigure(pearls, 1000000).c_str());
}

void DlgMyInformation::SetHonorInfo()
{
    const GameRoomUser* user = InfoUser();
    for (int n = 0; n < kMedals; ++n) {
        Medal& medal = m_medals[n];
        const int id = g_medal_items_id[n];
        // Prepares the model that DrawMedal renders later, so this has to run before the medals
        // can appear; Show calls it on each opening.
        medal.preview.initFishOrAvatarModel(unsigned(id), 1, false, true, 1.0f, 1.0f);
        kqv::string_t<512> name;
        GetItemAttriName(id, name);
        SetText(medal.name, name.c_str());
        const int owned = user ? user->GetItemNumber(unsigned(id)) : 0;
        // The first medal shows its bare number, while the others carry a sign in front of theirs.
        // Without a user each count is 0.
        SetText(medal.count, (n == 0 ? std::to_string(owned) : "\xC3\x97" + std::to_string(owned)).c_str());
    }
}

void DlgMyInformation::SetMyInfo()
{
    SetMyMoneyInfo();
    CGameSession* session = InfoSession();
    // Name and counter come from the session but the level from the game's user, so each part is
    // filled only when its own source exists and otherwise keeps the blank from _InitText.
    if (session) {
        SetText(m_infoTexts[0], (std::string(MenuText(2023)) + session->m_client.GetCurUser().GetName()).c_str());
        SetText(m_infoTexts[kCounterText], InfoGrouped(session->m_accountBoxCounter).c_str());
    }
    if (const GameRoomUser* user = InfoUser())
        SetText(m_infoTexts[1], (std::string(MenuText(2024)) + InfoGrouped(user->m_level)).c_str());
}

// ---- drawing ----

void DlgMyInformation::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // Medals take ids from 0 and boxes from 5. displayCallback decodes the same ranges and tests
    // medals first, so more than five medals would swallow the box ids.
    for (int n = 0; n < kMedals; ++n)
        AddDisplayCallback(callback, m_medals[n].callback, n);
    for (int i = 0; i < kBoxes; ++i)
        AddDisplayCallback(callback, m_boxCallbacks[i], 5 + i);
    AddDisplayCallback(callback, m_portrait, kPortraitCallback);
    if (m_pMenuBar)
        m_pMenuBar->RegisterDisplayCallback(callback, m_displayCallbacks, 200);
}

void DlgMyInformation::DrawMedal(int i, int x, int y, int w, int h)
{
    ModelRendering& rendering = m_medals[i].preview.m_render;
    // The rotation is reset before each draw, so the medal always faces the same way.
    rendering.m_rotation = {0, 0, 0};
    // The rectangle takes two corners, not a size: x 10 and w 50 give the edges 10 and 60.
    eng::core::rect<int> dest(x, y, x + w, y + h);
    rendering.Render(dest, nullptr);
    rendering.m_scale = kMedalScale;
}

void DlgMyInformation::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    // The bar is asked first whether the id is its own; only ids it does not claim are matched
    // against the medals, boxes and portrait.
    if (m_pMenuBar && m_pMenuBar->isCallbackInThis(id)) {
        m_pMenuBar->displayCallback(x, y, w, h, id, colour);
        return;
    }
    if (id >= 0 && id < kMedals) {
        DrawMedal(id, x, y, w, h);
        return;
    }
    if (id >= 5 && id < 5 + kBoxes) {
        // The box icons are drawn a tenth larger on every side.
        const float f = -0.1f;
        // With x 100 and w 50, the left edge becomes 100 - 5 = 95 and the right edge 100 + 55 =
        // 155, so the icon is 60 wide around the same centre.
        const eng::core::rect<int> dest(int(x + w * f), int(y + h * f), int(x + w * (1 - f)), int(y + h * (1 - f)));
        IconMgr* icons = IconMgr::s_instance.get();
        RenderIcon* icon = icons ? icons->AddIcon(_infor_box_icon[id - 5], false) : nullptr;
        eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
        if (icon && icon->texture && driver)
            eng::video::C2DDriver::draw2DImage(driver, icon->texture, dest, icon->srcRect, nullptr, nullptr, true);
        return;
    }
    if (id == kPortraitCallback) {
        const _UserId me = InfoOwnId();
        ShowUserIcon(me, x, y, w, h, nullptr, false, nullptr);
        ShowUserTrophyIcon(me, x, y, w, h, nullptr, false);
    }
}

// ---- touches ----

bool DlgMyInformation::onPressed(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor)
{
    // Touches are refused while the dialog's effect is running, and neither the menu bar nor the
    // base class sees them. Release and click follow the same rule.
    if (EffectRunning())
        return false;
    if (m_pMenuBar)
        m_pMenuBar->onPressed(path, ch, controller, cursor);
    return DlgBase::onPressed(path, ch, controller, cursor);
}

bool DlgMyInformation::onReleased(char* path, const fplayer::character* ch, int controller,
                                  const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    if (m_pMenuBar)
        m_pMenuBar->onReleased(path, ch, controller, cursor);
    return DlgBase::onReleased(path, ch, controller, cursor);
}

void DlgMyInformation::PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor)
{
    // The portrait is recognised by cursor position, as in onClicked, because the character passed
    // in need not be the portrait clip.
    if (cursor && m_portrait && IsCursorOnChr(m_portrait, controller, *cursor)) {
        PlayClickNormalSound(ch);
        return;
    }
    DlgBase::PlayClickSfx(ch, controller, cursor);
}

bool DlgMyInformation::onClicked(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    if (m_pMenuBar)
        m_pMenuBar->onClicked(path, ch, controller, cursor, this);
    bool handled = false;
    // The first matching button wins and blocks the VIP test below, so a button lying over the
    // portrait does not also open the VIP tip.
    for (int i = 0; i < kButtons && !handled; ++i)
        if (ch && ch == m_infoButtons[i]) {
            onClickedBtn(i);
            handled = true;
        }
    if (!handled && ((ch && ch == m_btnVip) || (m_portrait && IsCursorOnChr(m_portrait, controller, cursor))))
        ClickVip();
    DlgBase::onClicked(path, ch, controller, cursor);
    return true;
}

void DlgMyInformation::OpenPortalPage(const char* page)
{
    if (!IsCanAccessReefgem())
        return;
    g_strReefGemPage = page;
    // These pages take no parameters: another screen's, left by a page closed without "exit", would go along.
    g_strReefGemParams.clear();
    // Raised last, when the page name and the emptied parameters are already in place.
    g_showReefGemPlus = true;
}

void DlgMyInformation::onClickedBtn(int index)
{
    switch (index) {
    case 0: OpenFriendList(); break;
    case 1: OpenGuild(); break;
    case 2: OpenPortalPage("achievement"); break;
    case 3:
        // The dialog is opened on the player's own id and name. If the overlay, the dialog or the
        // session is missing, the click does nothing.
        if (auto* flowers = dynamic_cast<DlgSendFlowers*>(InfoOverlay(CGM::DLG_SEND_FLOWERS)))
            if (CGameSession* session = InfoSession())
                flowers->SetUser(InfoOwnId(), session->m_client.GetCurUser().GetName());
        break;
    case 4: OpenPortalPage("home"); break;
    case 5: OpenPortalPage("settings"); break;
    case 6: OpenPortalPage("suggest"); break;
    case 7:
        // Unlike the other portal pages, this one is handed to the web view as an external
        // address. The pointer is loaded once into a local, so the test and the call use the same
        // view.
        if (IsCanAccessReefgem())
            if (IWebView* view = g_pWebView.load())
                view->OpenExternalUrl(WebViewDelegate::GetReefGemPlusUrl("fans", nullptr, false).c_str());
        break;
    default: break;
    }
}

void DlgMyInformation::OpenFriendList()
{
    // The lock is checked before anything is hidden, so a player below the needed level gets the
    // tip and stays on this screen.
    if (!IsButtonUnlocked(kFriendsButton)) {
        ShowLockedTip(GetUnlockedLevel(kFriendsButton));
        return;
    }
    auto* friends = dynamic_cast<DlgFriendList*>(InfoOverlay(CGM::DLG_FRIEND_LIST));
    Show(false);
    if (!friends)
        return;
    // The friend list is given this screen as its previous dialog, and its tab is chosen before it
    // is shown.
    friends->SetLastDlg(this);
    friends->SetTargetTabType(1);
    friends->Show(true);
}

void DlgMyInformation::OpenGuild()
{
    CGameSession* session = InfoSession();
    Game* game = Game::getInstance();
    if (!session)
        return;
    // The activity list is requested only while it is empty, so later clicks do not ask again once
    // it is filled. The click goes on without waiting for it.
    if (game && game->m_guildUpgradeActivity.empty())
        session->SendGetGuildUpgradeActivity();
    // The client hands out a placeholder record with id 0 when the player has no guild.
    if (const GUILD* guild = session->m_client.GetCurUserGuild(); guild && guild->id != 0) {
        Show(false);
        auto* home = dynamic_cast<DlgGuildHomepage*>(InfoOverlay(CGM::DLG_GUILD_HOMEPAGE));
        // If the guild page is already up, it is neither reloaded nor given a new previous dialog.
        if (home && !home->IsShow()) {
            home->SetLastDlg(this);
            home->ShowMyGuildHomepage();
        }
        return;
    }
    // For a player without a guild, creation opens only when the guild stone's article is already
    // in the store map.
    if (session->GetStoreInMap(g_guildStoneId)) {
        Show(false);
        if (auto* create = dynamic_cast<DlgGuildCreat*>(InfoOverlay(CGM::DLG_GUILD_CREAT))) {
            create->SetLastDlg(this);
            create->SetShow(true);
            create->Show(true);
        }
        return;
    }
    // The article is missing, so it is requested and this screen stays open; once it has arrived,
    // another click takes the branch above.
    m_guildStorePending = true;
    session->SendGetSpecificStore(unsigned(g_guildStoneId));
}

void DlgMyInformation::ClickVip()
{
    CGameSession* session = InfoSession();
    const Store* vip = session ? session->GetStoreInMap(MenuBar::kVipArticle) : nullptr;
    if (vip) {
        // Either bit of 0x12 is enough for the tip to offer buying: flags of 0x02 or 0x10 do, 0x01
        // does not.
        ShowVipTip((vip->flags & 0x12) != 0, false);
        return;
    }
    // The player gets the tip without the buying offer at once, while the article is requested.
    // The flag lets Update bring up the buyable tip when the article arrives.
    m_vipPending = true;
    ShowVipTip(false, false);
    if (session)
        session->SendGetSpecificStore(MenuBar::kVipArticle);
}

void DlgMyInformation::ShowVipTip(bool canBuy, bool dropQueued)
{
    // Each tip gets its own new callback, which leads the answer back to CallbackVip on this
    // dialog.
    MenuBar::ShowVipBox(MenuBar::VipTipText(canBuy),
                        new CallbackFuncMember<DlgMyInformation>(&DlgMyInformation::CallbackVip, this), canBuy,
                        dropQueued);
}

void DlgMyInformation::CallbackVip(void* result)
{
    // A null result is read as 0, which matches neither answer below, so nothing happens.
    const int answer = result ? *static_cast<int*>(result) : 0;
    Game* game = Game::getInstance();
    // The answer can come later than the click, so it is dropped when the game is gone or a match
    // is running by then.
    if (!game || game->IsInGame())
        return;
    if (answer == 4) {
        MenuBar::LocateVipInShop();
    } else if (answer == 2) {
        // Answer 2 leaves for the recharge screen: this one hides first and is passed along to it,
        // and then the player leaves the team. Answer 4 goes to the VIP article in the shop
        // instead and keeps the team.
        Show(false);
        DlgAquarium::GoToRecharge(this);
        game->LeaveTeam();
    }
}
