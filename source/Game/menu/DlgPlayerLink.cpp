/*
 * Fills and refreshes the card for one chosen player. SetPlayer stores the target, blanks what the
 * previous player left, sets the hearts and calls Show. Show and then Update pass the stored id,
 * name and mode to the group's setInfo, which looks the user record up afresh and rewrites boxes,
 * texts and buttons, so a record that is not there yet leaves the card blank until a later update
 * finds it. Init has to run first, because these steps write to the clips it looks up. Portraits
 * and the trophy take another path: displayCallback draws them under the ids registered for their
 * clips.
 */
#include "Game/menu/DlgPlayerLink.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/app/GameThread.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/CreatureRows.h"
#include "Game/data/StringRows.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/GameStates/GS_Menu.h"
#include "Game/game/SocialValues.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/CRankMgr.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgOtherAquarium.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/PlayerText.h"
#include "Game/strings/StringManager.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/utils/StringUtils.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/User.h"
#include "vkrn_client/vkrn_client.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kMarryText = 1763;
constexpr int kFlowerLabel = 1780;
constexpr int kNoFlowers = 1779;
constexpr int kTrophyLabel = 2147;
constexpr int kHeartLabel = 1171;
constexpr int kHelpInfo = 1172;
// Paired by index with the help panel's lines: 1173 goes to "txtinfo01", 1174 to "txtinfo02" and
// 1175 to "txtinfo03".
constexpr int kHelpLines[] = {1173, 1174, 1175};
// The attribute's text is the mate's user id, which SetPlayerMarryInfo turns into a _UserId.
constexpr uint32_t kMateAttr = 35;
constexpr int kHearts = 3;

// The client is a member of the session, so the pointer is borrowed and lasts no longer than the
// session; it is null while there is none.
vkrn::vkrn_client* CardClient()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? &session->m_client : nullptr;
}

// A null parent gives null, so lookups can be chained: if a box's root clip is not found, its
// children simply come out null as well.
fplayer::character* CardChild(const char* name, fplayer::character* parent)
{
    return parent ? RoradeVO::Find(name, parent) : nullptr;
}

// Null text is shown as an empty string, and a missing menu or clip makes the call do nothing.
void CardText(BaseMenu* menu, fplayer::character* clip, const char* text)
{
    if (menu && clip)
        menu->SetSWFText(clip, text ? text : "", eng::video::SColor(0));
}

void CardText(BaseMenu* menu, fplayer::character* clip, int textId)
{
    CardText(menu, clip, CStringManager::GetString(textId));
}

// The name of a creature row's trophy, empty without the row or its text.
std::string TrophyName(int trophyId)
{
    std::string name;
    CTableCache<NPCPrototype>* table = DatabaseMgr::GetTable<NPCPrototype>(true, false, false);
    // The id is checked before the lookup because setInfo passes -1 when there is no rank manager;
    // the name then stays empty.
    const NPCPrototype* row = table && trophyId >= 0 ? table->GetEntry(trophyId) : nullptr;
    if (row && row->nameId)
        CDbStringMgr<String_Creature>::GetUtf8String(int(row->nameId), name, DatabaseMgr::m_curLang.load(), false);
    return name;
}

} // namespace

// The first six entries go to the upper row and the last four to the lower, as init marks them. An
// entry moved across that border needs a frame in the other row's table: FUNC_MAIL, for example,
// has frame 0 below but -1 above.
const DlgPlayerLink::GroupFunction DlgPlayerLink::s_normalSet[kButtons] = {
    FUNC_CHAT,     FUNC_JOIN,    FUNC_ADD_FRIEND,   FUNC_VISIT,      FUNC_WATCH,
    FUNC_PROPOSE,  FUNC_MAIL,    FUNC_FLOWERS,      FUNC_GUILD_INVITE, FUNC_BLACK_LIST};
const DlgPlayerLink::GroupFunction DlgPlayerLink::s_guildSet[kButtons] = {
    FUNC_CHAT,            FUNC_ADD_FRIEND, FUNC_GUILD_RAISE, FUNC_GUILD_LOWER, FUNC_GUILD_TRANSFER,
    FUNC_GUILD_QUIT_OR_KICK, FUNC_MAIL,    FUNC_FLOWERS,     FUNC_JOIN,        FUNC_WATCH};
// Both tables are indexed by GroupFunction, so a new or reordered enum value needs its place in
// each. FUNC_JOIN (5), for example, is frame 1 in the upper row and frame 4 in the lower.
const int DlgPlayerLink::_above_func_frame[FUNC_NUM] = {0, 3, 2, 6, 11, 1, 12, 4, 5, -1, -1, -1, 7, 8, 9, 10};
const int DlgPlayerLink::_under_func_frame[FUNC_NUM] = {-1, -1, -1, -1, 3, 4, 6, 5, -1, 0, 2, 1, -1, -1, -1, -1};

// ---- player boxes ----

void DlgPlayerLink::st_player::init(BaseMenu* menu, fplayer::character* root)
{
    reset();
    m_pMenu = menu;
    m_pRootClip = root;
    m_pVip = CardChild("bgvip", root);
    m_pBtnInfo = CardChild("btnallplayerinfo", root);
    m_pPortrait = CardChild("displaycallback", root);
    // The gender mark stays hidden until setInfo has a user whose gender is known.
    SetClipVisible(CardChild("bggender", root), false);
}

void DlgPlayerLink::st_player::reset()
{
    m_pMenu = nullptr;
    m_pRootClip = m_pVip = m_pBtnInfo = m_pPortrait = nullptr;
    m_id = _UserId();
    std::memset(m_name, 0, sizeof m_name);
}

// The old name is wiped before the null check, so an absent user leaves neither the previous id
// nor the previous name in the box.
void DlgPlayerLink::st_player::setInfo(const vkrn::User* user)
{
    fplayer::character* gender = CardChild("bggender", m_pRootClip);
    std::memset(m_name, 0, sizeof m_name);
    if (!user) {
        m_id = _UserId();
        SetClipVisible(gender, false);
        return;
    }
    m_id = user->m_userId;
    const int g = user->m_gender;
    // 1 shows the man's mark and 2 the woman's; with another value the whole gender clip is
    // hidden.
    if (g == 1 || g == 2) {
        SetClipVisible(gender, true);
        SetClipVisible(CardChild("bgman", gender), g == 1);
        SetClipVisible(CardChild("bgwomen", gender), g == 2);
    } else {
        SetClipVisible(gender, false);
    }
    // Cut where a character ends, and always terminated.
    const char* name = user->GetName();
    const size_t n = Utf8FitLength(name ? name : "", sizeof m_name - 1);
    // At most 127 of the 128 bytes are written, and the memset above has already zeroed the rest,
    // which supplies the terminator.
    std::memcpy(m_name, name ? name : "", n);
}

// ---- the card's content ----

void DlgPlayerLink::_st_new_group::init(BaseMenu* menu, fplayer::character* root, DlgPlayerLink* card)
{
    m_pMenu = menu;
    m_pRootClip = root;
    m_pCard = card;
    m_pMarryText = CardChild("txtmarry", root);
    m_pHeart = CardChild("bgheart", root);
    char name[32];
    std::snprintf(name, sizeof name, "bgplayer%02d", 1);
    m_player.init(menu, CardChild(name, root));
    std::snprintf(name, sizeof name, "bgplayer%02d", 2);
    m_mate.init(menu, CardChild(name, root));
    m_pName = CardChild("txtplayername", root);
    m_pMateName = CardChild("txtplayername01", root);
    m_pGuildText = CardChild("txtfamily", root);
    m_pGuildIcon = CardChild("displaycallback_family", root);
    m_pFlowerLabel = CardChild("txtcharm", root);
    m_pFlowerCount = CardChild("txtnumber", root);
    m_pTrophyView = CardChild("honorcallback", root);
    m_pTrophyLabel = CardChild("txthonor", root);
    m_pTrophyName = CardChild("txtmedal", root);
    m_pHeartLabel = CardChild("txtheart", root);
    m_pBtnClose = CardChild("btnWindowClose", root);
    m_pBtnHelp = CardChild("btnhelp01", root);
    StopClipOnFrame(m_pBtnClose, 0);
    StopClipOnFrame(m_pBtnHelp, 0);
    // Without the clear, a second init would append ten more buttons behind the first ten.
    m_buttons.clear();
    for (int n = 1; n <= kButtons; ++n) {
        std::snprintf(name, sizeof name, "btn%02d", n);
        st_button button;
        button.m_pMenu = menu;
        // Root, button and touch area are one and the same clip here.
        button.m_pRootClip = button.m_pButton = button.m_pTouch = CardChild(name, root);
        button.m_pIcon = CardChild("icon01", button.m_pButton);
        button.m_pText = CardChild("text", button.m_pButton);
        StopClipOnFrame(button.m_pButton, 0);
        StopClipOnFrame(button.m_pIcon, 0);
        CardText(menu, button.m_pText, "");
        // The flag marks the upper row: true for "btn01" to "btn06", false for "btn07" to "btn10".
        // setInfo passes it on to the button.
        m_buttons.push_back({button, n <= kUpperRowButtons});
    }
    setIntimacy(0);
    SetClipVisible(root, false);
}

// Removes the previous player's content before the next one is shown. If the new user's record is
// not available, setInfo returns early and this blank state is what remains on the card.
void DlgPlayerLink::_st_new_group::initShow()
{
    SetClipVisible(m_player.m_pRootClip, false);
    SetClipVisible(m_mate.m_pRootClip, false);
    SetClipVisible(m_pHeart, false);
    for (fplayer::character* text : {m_pMarryText, m_pName, m_pMateName, m_pFlowerCount, m_pTrophyName})
        CardText(m_pMenu, text, "");
    SetClipVisible(CardChild("bgguildInfo", m_pRootClip), false);
    setIntimacy(0);
    for (auto& [button, upper] : m_buttons) {
        StopClipOnFrame(button.m_pButton, 2);
        StopClipOnFrame(button.m_pIcon, 0);
    }
    // setInfo loads a trophy only while this is empty, so without the reset the next player would
    // keep the last one's model.
    m_trophy.reset();
}

// Each heart covers two levels: below its odd level it stops on frame 2, at that level on frame 0,
// above it on frame 1. Level 3 gives frames 1, 0 and 2 for the three hearts; level 0 gives 2 for
// all, and from level 6 on all show 1.
void DlgPlayerLink::_st_new_group::setIntimacy(unsigned level)
{
    for (unsigned k = 1; k <= kHearts; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "bgclose%02u", k);
        fplayer::character* heart = CardChild(name, m_pRootClip);
        const unsigned odd = 2 * k - 1;
        StopClipOnFrame(heart, level < odd ? 2 : level == odd ? 0 : 1);
    }
}

void DlgPlayerLink::_st_new_group::setInfo(const _UserId& id, const char* name, bool guildMode)
{
    vkrn::vkrn_client* client = CardClient();
    if (!client)
        return;
    // Guild mode reads the record from the current guild's members, the normal mode from the
    // client's users.
    const vkrn::User* user = guildMode ? client->GetCurGuildMember(id) : client->GetUser(id, true);
    if (!user)
        return;
    if (m_player.m_pRootClip && !m_player.m_pRootClip->m_visible)
        SetClipVisible(m_player.m_pRootClip, true);
    m_player.setInfo(user);
    SetPlayerMarryInfo(user, m_mate, m_pMenu, m_pHeart, m_pMarryText, m_pMateName);
    // The name comes from the caller, not from the user record.
    CardText(m_pMenu, m_pName, name);
    SetUserGuildName(user, m_pMenu, m_pRootClip);
    // A zero count is printed as "0" for a user who is online; for one who is offline the
    // kNoFlowers text takes its place.
    if (user->m_flowers != 0 || user->IsOnline())
        CardText(m_pMenu, m_pFlowerCount, std::to_string(user->m_flowers).c_str());
    else
        CardText(m_pMenu, m_pFlowerCount, kNoFlowers);
    const GroupFunction* set = guildMode ? s_guildSet : s_normalSet;
    // The second bound keeps the index inside the function set, which has kButtons entries.
    for (size_t i = 0; i < m_buttons.size() && i < size_t(kButtons); ++i)
        m_buttons[i].first.setInfo(user, nullptr, guildMode, m_buttons[i].second, set[i], m_pCard);
    CRankMgr* ranks = CRankMgr::s_instance.get();
    const int trophyId = ranks ? ranks->GetWeekTrophyId(id, false) : -1;
    // This method runs on each update, so the model is set up only while neither a model nor an
    // icon name is held; the trophy's name below is rewritten each time.
    if (!m_trophy.model && m_trophy.iconName.empty())
        SetTrophyModel(m_trophy, trophyId, -1, 0.25f);
    CardText(m_pMenu, m_pTrophyName, TrophyName(trophyId).c_str());
}

// ---- mate and guild lines ----

void SetPlayerMarryInfo(const vkrn::User* user, DlgPlayerLink::st_player& mate, BaseMenu* menu,
                        fplayer::character* heart, fplayer::character* marryText, fplayer::character* mateName)
{
    if (!user)
        return;
    CardText(menu, mateName, "");
    vkrn::vkrn_client* client = CardClient();
    const vkrn::User* found = nullptr;
    CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
    const bool self = client && user->m_userId == client->GetCurUser().m_userId;
    // If the shown user is one of the married pair and not the player himself, the mate must be
    // the player, so no lookup is needed. On the player's own card the id matches a partner too,
    // and without the self check he would appear as his own mate; that case goes on to the
    // attribute.
    if (marriage && (marriage->m_state & CMarriageMgr::kMarried) && !self &&
        (user->m_userId == marriage->m_partners[0] || user->m_userId == marriage->m_partners[1]))
        found = &client->GetCurUser();
    else if (client && user->ExistsGameUserAttr(kMateAttr))
        found = client->GetUser(_UserId(user->m_attrs.Get(kMateAttr).m_text.c_str()), true);
    if (found) {
        CardText(menu, marryText, kMarryText);
        CardText(menu, mateName, StripMarkupBytes(found->GetName()).c_str());
        SetClipVisible(heart, true);
        mate.setInfo(found);
        SetClipVisible(mate.m_pRootClip, true);
    } else {
        CardText(menu, marryText, "");
        SetClipVisible(heart, false);
        SetClipVisible(mate.m_pRootClip, false);
    }
}

// ---- the dialog ----

DlgPlayerLink::DlgPlayerLink(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent) {}

DlgPlayerLink::~DlgPlayerLink() = default;

bool DlgPlayerLink::Init()
{
    DlgBase::Init();
    m_pHelpPanel = FindUnder("bgclose");
    m_pHelpTitle = CardChild("txttitle", m_pHelpPanel);
    m_pHelpInfo = CardChild("txtinfo", m_pHelpPanel);
    m_helpLines.clear();
    for (int n = 1; n <= 3; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "txtinfo%02d", n);
        m_helpLines.push_back(CardChild(name, m_pHelpPanel));
    }
    m_pHelpClose = CardChild("btnWindowClose", m_pHelpPanel);
    StopClipOnFrame(m_pHelpClose, 0);
    SetClipVisible(m_pHelpPanel, false);
    ScaleSwfAndSetPos(CardChild("background", m_pHelpPanel), true, true);
    ScaleSwfAndSetPos(CardChild("btn", m_pHelpPanel), true, true);
    fplayer::character* all = nullptr;
    InitButtonChr(all, "allgroup", m_pDlgChr, true, ADJUST_NONE);
    m_group.init(m_pMenu, all, this);
    // Has to follow m_group.init and the help panel lookups, since it writes into the clips they
    // find.
    _InitText();
    SetClipVisible(m_pDlgChr, false);
    return true;
}

void DlgPlayerLink::_InitText()
{
    CardText(m_pMenu, m_group.m_pMarryText, "");
    CardText(m_pMenu, m_group.m_pFlowerLabel, kFlowerLabel);
    CardText(m_pMenu, m_group.m_pTrophyLabel, kTrophyLabel);
    CardText(m_pMenu, m_group.m_pHeartLabel, kHeartLabel);
    CardText(m_pMenu, m_pHelpTitle, kHeartLabel);
    CardText(m_pMenu, m_pHelpInfo, CStringManager::GetString(kHelpInfo));
    for (size_t i = 0; i < m_helpLines.size() && i < std::size(kHelpLines); ++i)
        CardText(m_pMenu, m_helpLines[i], kHelpLines[i]);
}

// The rectangle is only stored, and the unnamed flag is ignored. Id, name and mode must be set
// before Show, which reads them to fill the card.
void DlgPlayerLink::SetPlayer(eng::core::rect<int>& rect, const _UserId& id, const char* name, bool, bool guildMode)
{
    m_name = name ? name : "";
    m_userId = id;
    m_rect = rect;
    m_bGuildMode = guildMode;
    m_intimacy = 0;
    unsigned level = 0;
    vkrn::vkrn_client* client = CardClient();
    const vkrn::User* known = client ? client->GetFriend(id) : nullptr;
    if (known && known->IsRealFriend()) {
        m_intimacy = known->GetFriendIntimacy();
        // The level is the number of thresholds not above the intimacy, so a value equal to the
        // first threshold already gives level 1. The thresholds must be in ascending order. Anyone
        // who is not a real friend keeps level 0.
        const auto above = std::upper_bound(g_friendIntimacyThresholds.begin(), g_friendIntimacyThresholds.end(),
                                            m_intimacy);
        level = unsigned(above - g_friendIntimacyThresholds.begin());
    }
    m_group.initShow();
    // Must come after initShow, which sets the hearts back to level 0.
    m_group.setIntimacy(level);
    // A card closed behind its help panel (by another screen) opens on the next player without it.
    SetClipVisible(m_pHelpPanel, false);
    SetClipVisible(m_group.m_pRootClip, true);
    Show(true);
}

void DlgPlayerLink::Show(bool show)
{
    if (show) {
        // Comes before setInfo because it blanks the marriage text that setInfo may fill.
        _InitText();
        m_group.setInfo(m_userId, m_name.c_str(), m_bGuildMode);
    }
    m_bShown = show;
    DlgBase::Show(show);
}

void DlgPlayerLink::Update(int ms)
{
    DlgBase::Update(ms);
    m_group.setInfo(m_userId, m_name.c_str(), m_bGuildMode);
}

void DlgPlayerLink::SetPlayerLinkPlacedMiddle(eng::core::rect<int>& rect)
{
    // The converted size is cut to a whole number before halving: a width of 1281 gives x = 640.
    const int x = int(ScnXToSwfX(float(SCREEN_WIDTH))) / 2;
    const int y = int(ScnYToSwfY(float(SCREEN_HEIGHT))) / 2;
    rect = eng::core::rect<int>(x, y, x, y);
}

void DlgPlayerLink::VisitOtherAquarium()
{
    LGM* lgm = LGM::s_instance.get();
    if (!lgm)
        return;
    if (Aquarium* tank = Aquarium::s_instance.get())
        tank->WillGoToOtherAquarium();
    if (auto* visit = dynamic_cast<DlgOtherAquarium*>(lgm->GetDlg(LGM::DLG_OTHER_AQUARIUM))) {
        // The dialog to return to and the tank's owner are set before the visit dialog is shown.
        // If that dialog is not there, the menu switch and the closing of this card still take
        // place.
        visit->SetLastDlg(lgm->GetDlg(LGM::DLG_AQUARIUM));
        visit->SetOwnerGuidAndName(m_userId, m_name);
        visit->Show(true);
    }
    SwithMainMenuAndAquarium(false);
    _Close();
}

// displayCallback tells the three clips apart by these ids, so both places must use the same ones.
void DlgPlayerLink::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    AddDisplayCallback(callback, m_group.m_player.m_pPortrait, kPlayerPortraitId);
    AddDisplayCallback(callback, m_group.m_mate.m_pPortrait, kMatePortraitId);
    AddDisplayCallback(callback, m_group.m_pTrophyView, kTrophyId);
}

void DlgPlayerLink::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    if (!m_bShown)
        return;
    if (id == kPlayerPortraitId || id == kMatePortraitId) {
        const st_player& box = id == kPlayerPortraitId ? m_group.m_player : m_group.m_mate;
        // The target's id comes from the card itself, since the box's own id stays empty until the
        // user record is found; the mate is known only through his box.
        const _UserId user = id == kPlayerPortraitId ? m_userId : box.m_id;
        if (vkrn::vkrn_client* client = CardClient())
            client->GetUser(user, true);
        ShowUserIcon(user, x, y, w, h, nullptr, false, nullptr);
        ShowUserTrophyIcon(user, x, y, w, h, nullptr, false);
        ShowUserVIP(user, box.m_pVip);
    } else if (id == kTrophyId) {
        // The callback delivers a position and a size, while the rectangle takes two corners.
        RenderTrophyModel(m_group.m_trophy, eng::core::rect<int>(x, y, x + w, y + h), 0.5f, 1.0f,
                          g_trophy_week_model_camPos, nullptr);
    }
}
