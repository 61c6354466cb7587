// The flower page's clips, texts, portal replies and drawing.
#include "Game/menu/DlgSendFlowers.h"

#include "Game/Network/CGameSession.h"
#include "Game/app/UIColors.h"
#include "Game/game/AccountChecks.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/TrophyDisplay.h"
#include "Game/strings/PlayerText.h"
#include "Game/strings/StringManager.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/User.h"
#include "vkrn_client/vkrn_client.h"

#include <cstdio>

namespace {

constexpr int kTextOk = 20;
constexpr int kTextCancel = 40;
constexpr int kTextSenderName = 1023;
constexpr int kTextSendTitle = 1024;
constexpr int kTextRanking = 1025;
constexpr int kTextCharm = 1931;
constexpr int kTextCharmWeek = 1932;
constexpr int kTextMainGivers = 1116;
constexpr int kTextRecentGivers = 1117;
// The first escape ends at the i of img because i is not a hex digit. A tag whose name began with
// a digit or a letter from a to f would be swallowed into the escape, so mind this when changing
// the text.
const char* const kFlowerTag = "\x12img src='texture/2d/symbol/flower.png'/\x13";

fplayer::character* FlowerChild(const char* name, fplayer::character* parent)
{
    // A null parent gives null without a search, so when a parent clip is not found its children
    // stay null too and FlowerText skips them later.
    return parent ? RoradeVO::Find(name, parent) : nullptr;
}

void FlowerText(BaseMenu* menu, fplayer::character* clip, const std::string& text)
{
    // Either pointer may be null: a record that was set up without a menu keeps null pointers, and
    // the text is then dropped.
    if (menu && clip)
        menu->SetSWFText(clip, text.c_str(), eng::video::SColor(0));
}

void FlowerText(BaseMenu* menu, fplayer::character* clip, int textId)
{
    // A null string becomes empty text, because building a std::string from a null pointer is
    // undefined.
    const char* text = CStringManager::GetString(textId);
    FlowerText(menu, clip, std::string(text ? text : ""));
}

std::string Number(int n)
{
    // The longest 32-bit int, -2147483648, takes 11 characters plus the terminator, so the text is
    // not cut.
    char text[32];
    std::snprintf(text, sizeof text, "%d", n);
    return text;
}

vkrn::vkrn_client* FlowerClient()
{
    // The result points inside the session object and is valid no longer than the session, so
    // callers fetch it again for each use and test it for null.
    CGameSession* session = CGameSession::s_instance.get();
    return session ? &session->m_client : nullptr;
}

DlgSendFlowers* OverlayFlowers()
{
    // The cast yields null when the dialog is absent or of another class. The portal callbacks
    // compare this page with the pointer they were given before they act on a reply.
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<DlgSendFlowers*>(cgm->GetDlg(CGM::DLG_SEND_FLOWERS)) : nullptr;
}

} // namespace

// ---- records ----

void DlgSendFlowers::_st_sender_item::init(BaseMenu* menu, fplayer::character* root)
{
    *this = _st_sender_item();
    // The assignment above has already put every field back to null, so a second Init keeps no
    // pointer from the first, and without a menu the row stays empty and takes no text.
    if (!menu)
        return;
    m_pMenu = menu;
    m_pRootClip = root;
    m_pRank = FlowerChild("txtrank", root);
    m_pName = FlowerChild("txtsend", root);
    m_pNumber = FlowerChild("txtnumber", root);
    m_pPortrait = FlowerChild("displaycallback", root);
    m_pVip = FlowerChild("bgvip", root);
    m_pGender = FlowerChild("bggender", root);
    // A dotted name is a path: bgman is looked up inside bggender, so hiding bggender hides both
    // gender pictures.
    m_pMan = FlowerChild("bggender.bgman", root);
    m_pWoman = FlowerChild("bggender.bgwomen", root);
    m_pBtn = FlowerChild("btn", root);
    // The gender pictures stay hidden until displayCallback has the giver's user record, and the
    // row itself until SetUserFlowersInfo finds a giver for it.
    SetClipVisible(m_pMan, false);
    SetClipVisible(m_pWoman, false);
    SetClipVisible(m_pRootClip, false);
}

void DlgSendFlowers::_st_send_btn::init(BaseMenu* menu, fplayer::character* button)
{
    *this = _st_send_btn();
    if (!menu)
        return;
    m_pMenu = menu;
    m_pBtn = button;
    // Both texts lie under the button clip, so hiding the button for a missing offer takes its
    // amount and price with it.
    m_pNumber = FlowerChild("txtnumber", button);
    m_pPrice = FlowerChild("txtreefgem", button);
    StopClipOnFrame(m_pBtn, 0);
}

void DlgSendFlowers::_st_send_tip::init(BaseMenu* menu, fplayer::character* root)
{
    *this = _st_send_tip();
    if (!menu)
        return;
    m_pMenu = menu;
    m_pRootClip = root;
    m_pTitle = FlowerChild("txttitle", root);
    m_pInfo = FlowerChild("txtinfo", root);
    m_pBtnOk = FlowerChild("btnYes01", root);
    m_pBtnOkText = FlowerChild("btnYes01.textbtn", root);
    // Yes and No share one group clip, which lets open switch the two with a single call; the OK
    // button lies outside that group.
    m_pPair = FlowerChild("bggroup", root);
    m_pBtnYes = FlowerChild("bggroup.btnYes", root);
    m_pBtnYesText = FlowerChild("bggroup.btnYes.textbtn", root);
    m_pBtnNo = FlowerChild("bggroup.btnNo", root);
    m_pBtnNoText = FlowerChild("bggroup.btnNo.textbtn", root);
    StopClipOnFrame(m_pBtnOk, 0);
    StopClipOnFrame(m_pBtnYes, 0);
    StopClipOnFrame(m_pBtnNo, 0);
    SetClipVisible(m_pRootClip, false);
}

void DlgSendFlowers::_st_send_tip::open(bool confirmation)
{
    // The two layouts exclude each other, so both are set on each opening; otherwise the buttons
    // of the previous popup could remain. The title and info texts are not touched here and have
    // to be set separately.
    SetClipVisible(m_pBtnOk, !confirmation);
    SetClipVisible(m_pPair, confirmation);
    SetClipVisible(m_pRootClip, true);
}

void DlgSendFlowers::_st_tab::init(BaseMenu* menu, fplayer::character* root)
{
    *this = _st_tab();
    if (!menu)
        return;
    m_pMenu = menu;
    m_pRootClip = root;
    m_pBtn = FlowerChild("btn", root);
    m_pText = FlowerChild("text", root);
    m_pText02 = FlowerChild("text02", root);
    // Frame 0 is the look of the tab that is not current; SetInfo moves the current one to frame
    // 1.
    StopClipOnFrame(m_pRootClip, 0);
}

// ---- the page ----

DlgSendFlowers::DlgSendFlowers(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent)
{
    // The same path is looked up again in Init, where the clip is scaled, so a renamed clip has to
    // be changed in both places.
    m_initChildName = "modesendflower.btn";
}

DlgSendFlowers::~DlgSendFlowers() = default;

bool DlgSendFlowers::Init()
{
    DlgBase::Init();
    // Read after the base Init, and used below only to decide whether there is a movie to scale.
    fplayer::character* page = m_pDlgChr;
    m_pBtnClose = FindUnder("btnWindowClose");
    m_pName = FindUnder("txtplayername");
    m_pMateName = FindUnder("txtplayername01");
    m_pRank = FindUnder("modesendflower.txtrank");
    m_pCharm = FindUnder("modesendflower.txtcharm");
    m_pCharmWeek = FindUnder("modesendflower.txtcharm01");
    m_pNumber = FindUnder("modesendflower.txtnumber");
    m_pNumberWeek = FindUnder("modesendflower.txtnumber01");
    m_pBtnRank = FindUnder("modesendflower.btn_rank");
    m_pBtnRankText = FindUnder("modesendflower.btn_rank.text");
    m_pHeart = FindUnder("bgheart");
    m_pMarryText = FindUnder("txtmarry");
    m_pSenderTitle = FindUnder("txtsendrname");
    m_pSendTitle = FindUnder("txtsendtitle");
    StopClipOnFrame(m_pBtnClose, 0);
    StopClipOnFrame(m_pBtnRank, 0);
    m_cards[0].init(m_pMenu, FindUnder("bgplayer01"));
    m_cards[1].init(m_pMenu, FindUnder("bgplayer02"));
    char name[32];
    for (int i = 0; i < kSenderRows; ++i) {
        // Clip names count from 01 while the array counts from 0: i = 0 gives bgsend01 and i = 3
        // gives bgsend04. The send buttons follow the same rule.
        std::snprintf(name, sizeof name, "bgsend%02d", i + 1);
        m_senders[i].init(m_pMenu, FindUnder(name));
    }
    for (int k = 0; k < kSendButtons; ++k) {
        std::snprintf(name, sizeof name, "btnsend%02d", k + 1);
        m_sendBtns[k].init(m_pMenu, FindUnder(name));
    }
    m_tip.init(m_pMenu, FindUnder("bgpopbox"));
    m_tabs[0].init(m_pMenu, FindUnder("tab01"));
    m_tabs[1].init(m_pMenu, FindUnder("tab02"));
    if (page) {
        ScaleSwfAndSetPos(FindUnder("modesendflower.background"), true, true);
        ScaleSwfAndSetPos(FindUnder("modesendflower.btn"), true, true);
    }
    // Texts can be set only now that the clips are found, since FlowerText drops text for a null
    // clip. Show(false) then takes the hiding branch, so no portal request leaves while there is
    // no target.
    _InitText();
    Show(false);
    return true;
}

void DlgSendFlowers::_InitText()
{
    FlowerText(m_pMenu, m_pSenderTitle, kTextSenderName);
    FlowerText(m_pMenu, m_pSendTitle, kTextSendTitle);
    FlowerText(m_pMenu, m_pCharm, kTextCharm);
    FlowerText(m_pMenu, m_pCharmWeek, kTextCharmWeek);
    // Show runs this method again for each player, so blanking the figures, rows and prices keeps
    // the previous player's values from showing until the new replies arrive.
    FlowerText(m_pMenu, m_pNumber, std::string());
    FlowerText(m_pMenu, m_pNumberWeek, std::string());
    FlowerText(m_pMenu, m_pRank, std::string());
    FlowerText(m_pMenu, m_pBtnRankText, kTextRanking);
    for (_st_sender_item& row : m_senders) {
        FlowerText(m_pMenu, row.m_pRank, std::string());
        FlowerText(m_pMenu, row.m_pName, std::string());
        FlowerText(m_pMenu, row.m_pNumber, std::string());
    }
    for (_st_send_btn& button : m_sendBtns) {
        FlowerText(m_pMenu, button.m_pNumber, std::string());
        FlowerText(m_pMenu, button.m_pPrice, std::string());
    }
    FlowerText(m_pMenu, m_tip.m_pBtnOkText, kTextOk);
    FlowerText(m_pMenu, m_tip.m_pBtnYesText, kTextOk);
    FlowerText(m_pMenu, m_tip.m_pBtnNoText, kTextCancel);
    // The colours depend on m_bMainTab, which is why Show sets that flag before it calls this
    // method.
    SetTabText();
    FlowerText(m_pMenu, m_pMarryText, std::string());
}

void DlgSendFlowers::SetTabText()
{
    for (int t = 0; t < 2; ++t) {
        // True for the tab that matches the flag. With m_bMainTab false, t = 0 compares true with
        // false and is not current, while t = 1 compares false with false and is.
        const bool current = (t == 0) == m_bMainTab;
        const eng::video::SColor colour = current ? g_seleted_new_flat_font_color : g_unseleted_flat_tab_font_color;
        const char* text = CStringManager::GetString(t == 0 ? kTextMainGivers : kTextRecentGivers);
        // Each tab has two text clips that carry the same words, so both must change together.
        for (fplayer::character* label : {m_tabs[t].m_pText, m_tabs[t].m_pText02})
            if (m_pMenu && label)
                m_pMenu->SetSWFText(label, text ? text : "", colour);
    }
}

void DlgSendFlowers::SetUser(const _UserId& user, const char* name)
{
    // The target has to be stored before Show, which sends it to the portal in the flower request.
    // A null name is kept as an empty string.
    m_target = user;
    m_targetName = name ? name : "";
    Show(true);
}

std::string DlgSendFlowers::GetFlowersText(int count, bool iconFirst)
{
    const std::string number = Number(count);
    // For a count of 12 this gives the picture and then 12 with iconFirst, otherwise 12 and then
    // the picture.
    return iconFirst ? kFlowerTag + number : number + kFlowerTag;
}

void DlgSendFlowers::InitFlowersInfo()
{
    m_flowerCount = 0;
    m_weekCount = 0;
    m_mainGivers.clear();
    m_recentGivers.clear();
    m_leaderboardId.clear();
}

void DlgSendFlowers::Show(bool show)
{
    if (!show) {
        for (_st_sender_item& row : m_senders)
            SetClipVisible(row.m_pRootClip, false);
        DlgBase::Show(false);
        return;
    }
    // These flags are set before the requests below. Clearing m_bInfoArrived after a request could
    // lose a reply that had already come in.
    m_bRefreshTarget = true;
    m_bOffersPending = true;
    m_bInfoArrived = false;
    m_bMainTab = true;
    m_pSelected = nullptr;
    _InitText();
    SetClipVisible(m_tip.m_pRootClip, false);
    // The lists are emptied before the page appears, so displayCallback finds no giver of the
    // previous player to draw.
    InitFlowersInfo();
    Game* game = Game::getInstance();
    if (ReefgemPlusWebService* web = ReefgemPlusWebService::s_instance.get()) {
        // The offers are kept in Game and not in the page, so once they are loaded later openings
        // reuse them. The flower figures belong to one player and are requested on each opening.
        if (game && game->m_vecFlowerItems.empty())
            web->getFlowerListAsync(&DlgSendFlowers::CallBackGetFlowerGoodsList, this);
        web->getFlowerInfoAsync(m_target.c_str(), &DlgSendFlowers::CallBackGetUserFlowersInfo, this);
    }
    DlgBase::Show(true);
}

void DlgSendFlowers::CallBackGetFlowerGoodsList(const std::vector<FlowerItem>& items, void* user)
{
    Game* game = Game::getInstance();
    // The pointer is only compared, not followed, so a reply for a page that is gone does no harm.
    // If the page was reopened before the first answer, two requests can be under way; the second
    // answer finds the list filled and is dropped, which keeps the existing offers in place.
    if (!game || !user || user != OverlayFlowers() || !game->m_vecFlowerItems.empty())
        return;
    game->m_vecFlowerItems = items;
}

void DlgSendFlowers::CallBackGetUserFlowersInfo(const char* uid, const FlowerInfo& info, void* user)
{
    DlgSendFlowers* page = OverlayFlowers();
    // The uid test drops late answers. If the page opens for A and then for B before A's reply
    // arrives, that reply carries A's uid, differs from the target B and is ignored.
    if (!page || user != page || !uid || std::string(uid) != page->m_target.c_str())
        return;
    // The reply is only stored here; the clips change when the next Update runs SetInfo.
    page->m_bInfoArrived = true;
    page->m_mainGivers = info.main_givers;
    page->m_recentGivers = info.recent_givers;
    page->m_flowerCount = info.count;
    page->m_weekCount = info.count_in_this_week;
    page->m_leaderboardId = info.leaderboard_id;
}

void DlgSendFlowers::Update(int ms)
{
    // Runs before the base update, so replies stored since the last tick are already in the clips
    // when the base does its work.
    SetInfo();
    DlgBase::Update(ms);
}

void DlgSendFlowers::SetInfo()
{
    vkrn::vkrn_client* client = FlowerClient();
    const vkrn::User* user = nullptr;
    // SetInfo leaves this flag raised, so the lookup is repeated on each update and a user record
    // that the client receives later still reaches the card.
    if (m_bRefreshTarget) {
        user = client ? client->GetUser(m_target, true) : nullptr;
        m_cards[0].setInfo(user);
        if (m_pName) {
            // The name comes from SetUser and not from the user record, so it shows even while the
            // lookup returns null.
            FlowerText(m_pMenu, m_pName, SanitizePlayerText(m_targetName));
            DlgPlayerLink::SetUserGuildName(user, m_pMenu, m_pDlgChr);
        }
    }
    // Without a user record the mate's card, the heart and the marriage text are left as they are.
    if (user)
        SetPlayerMarryInfo(user, m_cards[1], m_pMenu, m_pHeart, m_pMarryText, m_pMateName);
    Game* game = Game::getInstance();
    // The flag stays raised until the offers exist, whether they were kept from an earlier opening
    // or arrive some updates later; the buttons are then filled once per opening.
    if (m_bOffersPending && game && !game->m_vecFlowerItems.empty()) {
        m_bOffersPending = false;
        SetFlowerGoodsInfo();
    }
    if (m_bInfoArrived) {
        m_bInfoArrived = false;
        // A negative total is shown as 0.
        if (m_flowerCount < 0)
            m_flowerCount = 0;
        FlowerText(m_pMenu, m_pNumber, Number(m_flowerCount));
        FlowerText(m_pMenu, m_pNumberWeek, Number(m_weekCount));
        SetUserFlowersInfo();
        StopClipOnFrame(m_tabs[0].m_pRootClip, m_bMainTab ? 1 : 0);
        StopClipOnFrame(m_tabs[1].m_pRootClip, m_bMainTab ? 0 : 1);
    }
}

void DlgSendFlowers::SetFlowerGoodsInfo()
{
    Game* game = Game::getInstance();
    // Without a game the number of offers is 0, so no button counts as shown and game is not
    // dereferenced below.
    const size_t offers = game ? game->m_vecFlowerItems.size() : 0;
    for (int k = 0; k < kSendButtons; ++k) {
        _st_send_btn& button = m_sendBtns[k];
        // With four offers, buttons 0 to 3 are filled and shown and buttons 4 and 5 are hidden;
        // offers beyond the sixth are ignored.
        const bool shown = size_t(k) < offers;
        if (shown) {
            const FlowerItem& offer = game->m_vecFlowerItems[size_t(k)];
            // The conversion changes its argument, so it works on a local copy and the shared
            // offer keeps the portal's money type.
            int kind = offer.money_type;
            ChangedStoreMoneyTypeToARPVType(kind);
            FlowerText(m_pMenu, button.m_pNumber, Number(offer.count));
            FlowerText(m_pMenu, button.m_pPrice, std::string(GetMoneyTextOrAvatarName(kind, offer.price).c_str()));
        }
        SetClipVisible(button.m_pBtn, shown);
    }
}

void DlgSendFlowers::SetUserFlowersInfo()
{
    const std::vector<GiverInfo>& givers = ShownGivers();
    for (int i = 0; i < kSenderRows; ++i) {
        _st_sender_item& row = m_senders[i];
        // With two givers, rows 0 and 1 are ranked 1 and 2 and the other two are hidden. The rank
        // is just the position in the list: nothing is sorted here, so the order is the one the
        // portal sent.
        const bool shown = size_t(i) < givers.size();
        if (shown) {
            const GiverInfo& giver = givers[size_t(i)];
            FlowerText(m_pMenu, row.m_pRank, Number(i + 1));
            FlowerText(m_pMenu, row.m_pName, SanitizePlayerText(giver.nickname));
            FlowerText(m_pMenu, row.m_pNumber, Number(giver.count) + kFlowerTag);
        }
        SetClipVisible(row.m_pRootClip, shown);
    }
}

void DlgSendFlowers::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    AddDisplayCallback(callback, m_cards[0].m_pPortrait, 0);
    AddDisplayCallback(callback, m_cards[1].m_pPortrait, 1);
    // The four rows get ids 2 to 5. displayCallback subtracts the same constant to get back to the
    // row, so both places must agree.
    for (int i = 0; i < kSenderRows; ++i)
        AddDisplayCallback(callback, m_senders[i].m_pPortrait, kFirstSenderDisplay + i);
}

void DlgSendFlowers::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    if (id == 0 || id == 1) {
        const DlgPlayerLink::st_player& card = m_cards[id];
        // The card's own id is used, so what is drawn follows the last setInfo or marriage update
        // and not m_target directly.
        ShowUserIcon(card.m_id, x, y, w, h, nullptr, false, nullptr);
        ShowUserTrophyIcon(card.m_id, x, y, w, h, nullptr, false);
        ShowUserVIP(card.m_id, card.m_pVip);
        return;
    }
    const int i = id - kFirstSenderDisplay;
    const std::vector<GiverInfo>& givers = ShownGivers();
    // The list can hold fewer givers than there are rows and changes with the tab and with each
    // reply, so the index is checked on every draw. Id 5 means row 3 and needs at least four
    // givers.
    if (i < 0 || i >= kSenderRows || size_t(i) >= givers.size())
        return;
    const _UserId giver(givers[size_t(i)].uid.c_str());
    ShowUserIcon(giver, x, y, w, h, nullptr, false, nullptr);
    vkrn::vkrn_client* client = FlowerClient();
    // The portrait needs only the id and is drawn already; the VIP mark and gender wait for a draw
    // at which the client has the user record.
    const vkrn::User* user = client ? client->GetUser(giver, true) : nullptr;
    if (!user)
        return;
    _st_sender_item& row = m_senders[i];
    ShowUserVIP(giver, row.m_pVip);
    const int gender = user->m_gender;
    // Gender 1 shows the man picture and 2 the woman picture; any other value hides the whole
    // gender clip.
    SetClipVisible(row.m_pGender, gender == 1 || gender == 2);
    SetClipVisible(row.m_pMan, gender == 1);
    SetClipVisible(row.m_pWoman, gender == 2);
}
