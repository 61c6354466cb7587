// The popup's gift side: who may receive which goods, the receiver panel and its scrolled list,
// opening the form and sending the gift.
#include "Game/menu/DlgShopBuyList.h"
#include "Game/menu/DlgGuildHomepage.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/app/ConsoleFlags.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/ItemRows.h"
#include "Game/data/ShopRows.h"
#include "Game/data/StringRows.h"
#include "Game/game/AccountChecks.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/menu/BaseMenu.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/ShopPrices.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

// Works out who may receive the goods, lists these people in the receiver panel, opens the gift
// form and sends the gift. The eligibility checks fill m_candidates, copies of users that the
// list, its clicks and its portraits all index, so a check has to run before ShowDlgSend builds
// the list. ShowDlgSend also clears the receiver, and a click in the list sets the one SendGift
// needs. ShopFaceShown separates shop goods from a bag item both when the form is filled and when
// the gift is sent. Guild members that arrive later are put in the panel by the next Update.
constexpr uint8_t kGiftGuildBoundFlag = 4;
constexpr uint8_t kGiftFriendFlags = 1 | 2 | 8 | 16;
constexpr uint32_t kGiftCouponType = 3;
constexpr int kGiftPermanentText = 237;
constexpr int kGiftDaysLeftText = 1157;
constexpr int kGiftMessageText = 1170;
constexpr int kGiftFriendsTitle = 517;
constexpr int kGiftGuildTitle = 919;
constexpr int kGiftPanelFrame = 10;
constexpr size_t kGiftDetailBytes = 127;
constexpr size_t kGiftMessageBytes = 511;
constexpr float kGiftPreviewModelScale = 0.6f;
constexpr float kGiftPreviewPictureScale = 0.32f;
constexpr float kGiftPreviewCouponScale = 1.1f;
// The list's fill window: nine candidates from the first shown one.
constexpr int kGiftFillWindow = 9;
constexpr const char* kGiftListClip = "listfriend";

const ItemPrototype* GiftEntryProto(const GameRoomUserItem* entry)
{
    return entry && entry->m_item ? entry->m_item->GetProto() : nullptr;
}

// A bag item any mutual friend may get by the send-type-0 rule: a coupon, or sub-type 0.
bool GiftCouponLike(const ItemPrototype* proto)
{
    return proto && (proto->kind == kGiftCouponType || proto->subKind == 0);
}

std::string GiftStoreName(const Store& article)
{
    std::string name;
    CDbStringMgr<String_Store>::GetUtf8String(article.nameId, name, DatabaseMgr::m_curLang.load(), false);
    return name;
}

// The name stays empty when the item table or the item's row is missing.
std::string GiftItemName(int protoId)
{
    CTableCache<ItemPrototype>* protos = DatabaseMgr::GetTable<ItemPrototype>();
    const ItemPrototype* proto = protos ? protos->GetEntry(protoId) : nullptr;
    std::string name;
    if (proto)
        CDbStringMgr<String_Item>::GetUtf8String(int(proto->nameId), name, DatabaseMgr::m_curLang.load(), false);
    return name;
}

CGameSession* GiftSession()
{
    return CGameSession::s_instance.get();
}

// The intimacy a level number asks for: the threshold before it; false outside the levels.
bool GiftThreshold(const Game& game, int level, uint32_t& threshold)
{
    // Levels count from 1: level 1 reads entry 0, and with three entries level 3 is the last valid
    // one. Level 0 therefore works as "no level", and threshold is left untouched on false.
    if (level < 1 || size_t(level) > game.m_vecFreeGift.size())
        return false;
    threshold = game.m_vecFreeGift[size_t(level - 1)];
    return true;
}

// A send type outside 0 to 3 gives level 0, which GiftThreshold refuses.
int GiftSendLevel(const Game& game, int sendType)
{
    return sendType >= 0 && sendType < 4 ? game.m_freeGiftValues[sendType] : 0;
}

} // namespace

// The article takes precedence over the bag entry. Coupon goods give 0; otherwise the first goods
// kind decides: 1 gives 3, 0 gives 1, and the rest, an article without goods included, gives 2. A
// bag entry gives 0 or -1, and for -1 GetFriendNumOfIntimacySatifiedWith counts nobody.
int DlgShopBuyList::GetGoodsSendType(const Store* article, const GameRoomUserItem* bagEntry)
{
    if (article) {
        if (IsCouponByStore(article))
            return 0;
        const int kind = article->GoodsInUse() > 0 ? article->goodsKind[0] : -1;
        return kind == 1 ? 3 : kind == 0 ? 1 : 2;
    }
    if (bagEntry)
        return GiftCouponLike(GiftEntryProto(bagEntry)) ? 0 : -1;
    return -1;
}

// Appends without clearing, so the caller empties m_candidates first. Without a session nothing is
// added.
void DlgShopBuyList::AppendFriendsFrom(uint32_t threshold)
{
    CGameSession* session = GiftSession();
    if (!session)
        return;
    const vkrn::vkrn_client& client = session->m_client;
    for (uint32_t i = 0; i < client.GetFriendCount(); ++i) {
        const vkrn::User* user = client.GetFriendByIndex(i);
        if (user && user->IsRealFriend() && user->GetFriendIntimacy() >= threshold)
            m_candidates.push_back(*user);
    }
}

// Counting also rebuilds m_candidates, so the receiver list shows the friends counted here. A send
// type whose level has no threshold leaves the list empty.
int DlgShopBuyList::GetFriendNumOfIntimacySatifiedWith(int sendType)
{
    const Game* game = Game::getInstance();
    if (!game || sendType < 0)
        return 0;
    m_candidates.clear();
    uint32_t threshold = 0;
    if (!GiftThreshold(*game, GiftSendLevel(*game, sendType), threshold))
        return 0;
    AppendFriendsFrom(threshold);
    return int(m_candidates.size());
}

void DlgShopBuyList::FillFromGuildMembers()
{
    m_candidates.clear();
    CGameSession* session = GiftSession();
    const _UserId self = session ? session->m_client.GetCurUser().m_userId : _UserId();
    const long now = long(std::time(nullptr));
    for (const vkrn::User& member : m_guildMembers) {
        // The player is in the member list too and must not be offered as a receiver.
        if (member.m_userId == self)
            continue;
        // Members who joined too recently are left out unless the console flag turns the check
        // off: with a limit of 3 days, a member of 2 days is skipped and one of 3 days stays.
        if (!g_disable_judge_guild_member_days &&
            GetTimeIntervalDays(now, long(member.GetJoinTime())) < long(g_days_judge_guild_member))
            continue;
        m_candidates.push_back(member);
    }
}

// Besides answering, this rebuilds m_candidates for the entry. For an item that is not guild-bound
// the answer is whether a friend qualifies; a guild-bound one gives true even while the list is
// empty.
bool DlgShopBuyList::CanSendItem(const GameRoomUserItem* bagEntry)
{
    m_candidates.clear();
    if (!bagEntry)
        return false;
    const uint8_t flags = bagEntry->m_flags;
    if (!(flags & kGiftGuildBoundFlag)) {
        // An entry with no flags passes both tests. One with flags needs at least one of the
        // friend flags and no guild id: flags 2 with guild id 0 goes on, flags 32 is refused.
        if (flags != 0 && !(flags & kGiftFriendFlags))
            return false;
        if (flags != 0 && bagEntry->m_guildId != 0)
            return false;
        const Game* game = Game::getInstance();
        if (!game)
            return false;
        // Items that are not coupon-like take level 0, for which GiftThreshold fails, so the
        // threshold drops to 0 and intimacy excludes no real friend.
        const int level = GiftCouponLike(GiftEntryProto(bagEntry)) ? GiftSendLevel(*game, 0) : 0;
        uint32_t threshold = 0;
        if (!GiftThreshold(*game, level, threshold))
            threshold = 0;
        AppendFriendsFrom(threshold);
        return !m_candidates.empty();
    }
    CGameSession* session = GiftSession();
    // For another guild's item the members are not at hand here. The form may open with an empty
    // list; ShowDlgSend requests the guild's details and SetItemBindGuildMembers fills the list.
    if (bagEntry->m_guildId == 0 || !session)
        return true;
    const GUILD* own = session->m_client.GetCurUserGuild();
    if (!own || own->id != bagEntry->m_guildId)
        return true;
    DlgGuildHomepage::InitGuildMemberVec(m_guildMembers, session->m_client.GuildMembers());
    FillFromGuildMembers();
    return true;
}

void DlgShopBuyList::SetItemBindGuildMembers(const GUILD& guild, const std::map<_UserId, vkrn::User>& members)
{
    // The selected item may have changed since the guild was requested, so members of a guild
    // other than the current item's are ignored.
    if (!m_pBagEntry || m_pBagEntry->m_guildId != guild.id)
        return;
    DlgGuildHomepage::InitGuildMemberVec(m_guildMembers, members);
    FillFromGuildMembers();
    // The list is not rebuilt here but in the next Update, which clears the flag.
    m_bRebuildPending = true;
    if (m_friendPanel.root && m_friendPanel.root->m_visible) {
        m_guildName = guild.name.c_str();
        m_friendPanel.setTitle(true, true, CStringManager::GetString(kGiftGuildTitle), m_guildName.c_str());
    }
}

// The pointer leads into m_candidates and is good only until the list is next refilled. An index
// outside the list gives null, which callers use to recognise an empty slot.
const vkrn::User* DlgShopBuyList::GetFriendOfCanSendCurGoods(int index) const
{
    return index >= 0 && size_t(index) < m_candidates.size() ? &m_candidates[size_t(index)] : nullptr;
}

fplayer::character* DlgShopBuyList::SlotClip(int slot) const
{
    if (slot < 0 || size_t(slot) >= m_friendPanel.rows.size())
        return nullptr;
    const _st_Item& row = m_friendPanel.rows[size_t(slot)];
    return row.m_pBgItem ? row.m_pBgItem : row.m_pClip;
}

fplayer::character* DlgShopBuyList::SlotChild(int slot, const char* name) const
{
    if (slot < 0 || size_t(slot) >= m_friendPanel.rows.size() || !m_friendPanel.rows[size_t(slot)].m_pClip)
        return nullptr;
    return RoradeVO::Find(name, m_friendPanel.rows[size_t(slot)].m_pClip);
}

void DlgShopBuyList::BindFriendPanel()
{
    m_friendPanel.init(m_pMenu);
    // displayCallback indexes m_slotRects with ids checked against the panel's rows, so both must
    // have the same size.
    m_slotRects.assign(m_friendPanel.rows.size(), FriendSlotRect());
}

void DlgShopBuyList::SetFriendBookDataCount()
{
    const int count = int(m_candidates.size());
    m_friendBook.SetItemCount(count);
    if (count > 0)
        SetClipVisible(m_friendPanel.scroll, true);
    // The bar appears from the sixth candidate on, as five fit in the panel.
    SetClipVisible(m_friendBook.m_pScrollBarClip, count > kVisibleFriends);
}

void DlgShopBuyList::InitFriendBook()
{
    fplayer::character* list = m_friendPanel.root ? RoradeVO::Find(kGiftListClip, m_friendPanel.root) : nullptr;
    fplayer::character* bar = m_friendPanel.root ? RoradeVO::Find("bgScrollbargroup", m_friendPanel.root) : nullptr;
    m_friendBook.ResetBook();
    m_friendBook.m_pTouchArea = m_friendPanel.scroll;
    m_friendBook.SetCommonInfo(m_pMenu, this, &DlgShopBuyList::SetFriendItem, &DlgShopBuyList::ClearFriendItemList,
                               true);
    m_friendBook.SetAxis(1);
    m_friendBook.m_pListClip = list;
    m_friendBook.m_pScrollBarClip = bar;
    m_friendBook.m_pBarButton = bar ? RoradeVO::Find("btnBar", bar) : nullptr;
    SetFriendBookDataCount();
    fplayer::character* first = m_friendPanel.rows.size() > 1 ? m_friendPanel.rows[0].m_pClip : nullptr;
    fplayer::character* second = m_friendPanel.rows.size() > 1 ? m_friendPanel.rows[1].m_pClip : nullptr;
    // The two slot clips are handed over as a pair or not at all; without them the row pitch comes
    // from the fallback below.
    m_friendBook.m_pSlotClip0 = first && second ? first : nullptr;
    m_friendBook.m_pSlotClip1 = first && second ? second : nullptr;
    m_friendBook.m_perRow = 1;
    // One friend per row makes the row and slot counts equal. Ten slots against five visible rows
    // leave spare ones for scrolling.
    m_friendBook.m_slotRows = m_friendBook.m_slotCount = kFriendSlots;
    m_friendBook.m_visibleRows = kVisibleFriends;
    if (list) {
        m_friendBook.UpdateAnimstartAndItemwidth();
        // This has to follow UpdateAnimstartAndItemwidth so that the fallback pitch is the one
        // that stays. A scroll area 450 wide gives 450 / 9 = 50 per row.
        if (!m_friendBook.m_pSlotClip0)
            m_friendBook.m_itemWidth = GetClipMember(m_friendPanel.scroll, "_width") / float(kGiftFillWindow);
        m_friendBook.InitAnimStart();
        m_friendBook.InitFirstItemIdx();
        m_friendBook.UpdateMoveScope();
        // The bar's thumb follows the list, and a drag on it moves the list.
        const float pitch = m_friendBook.m_itemWidth;
        // The pitch must be settled by now, since both lengths come from it: at 50 per row and 12
        // candidates the bar covers 250 of 600.
        m_friendBook.m_scrollBar.Init(1, m_pMenu, bar, pitch * float(kVisibleFriends),
                                      pitch * float(m_candidates.size()));
    }
    for (int slot = 0; slot < kFriendSlots; ++slot)
        SetFriendItem(slot, m_friendBook.m_firstItemIdx + slot, 1);
    m_friendPanel.initShow(0);
    SetClipVisible(m_friendPanel.scroll, true);
    SetClipVisible(bar, m_candidates.size() > size_t(kVisibleFriends));
}

// Refills the slots from the book's current first item, without the full setup InitFriendBook
// does.
void DlgShopBuyList::RefreshFriendList()
{
    SetFriendBookDataCount();
    const int first = std::max(0, m_friendBook.m_firstItemIdx);
    for (int slot = 0; slot < kFriendSlots; ++slot)
        SetFriendItem(slot, first + slot, 1);
}

int DlgShopBuyList::SetFriendItem(int slot, int index, int rows)
{
    return DlgHall::SetPullFriendItem(int(m_candidates.size()), slot, index, rows, m_friendPanel, m_pMenu, false,
                                      true);
}

void DlgShopBuyList::ClearFriendItemList()
{
    DlgHall::ClearPullFriendItemList(m_friendPanel, m_pMenu);
}

void DlgShopBuyList::OnClickedFriendList(int controller, const RoradeVO::Cursor& cursor)
{
    int chosen = -1;
    // The search stops at the first slot under the cursor.
    for (int slot = 0; slot < int(m_friendPanel.rows.size()) && chosen < 0; ++slot)
        if (IsCursorOnChr(SlotClip(slot), controller, cursor))
            chosen = slot;
    if (chosen < 0)
        return;
    const int first = std::max(0, m_friendBook.m_firstItemIdx);
    // Slots are relative to the scroll position: with first item 3, slot 2 stands for candidate 5.
    // A click on a slot past the end of the list leaves the current receiver alone.
    if (!GetFriendOfCanSendCurGoods(first + chosen))
        return;
    m_receiverIntimacy = 0;
    for (int slot = 0; slot < int(m_friendPanel.rows.size()); ++slot) {
        const vkrn::User* user = GetFriendOfCanSendCurGoods(first + slot);
        if (!user)
            continue;
        if (slot == chosen) {
            if (m_pMenu)
                m_pMenu->SetSWFText(m_sendInfo.name, user->GetName(), eng::video::SColor(0));
            m_receiver = user->m_userId;
            // A guild member need not be a friend; such a receiver is sent with intimacy 0.
            m_receiverIntimacy = user->IsRealFriend() ? int(user->GetFriendIntimacy()) : 0;
            StopClipOnFrame(SlotClip(slot), 1);
        } else {
            // The other filled slots are reset too, which takes the mark off the former choice:
            // frame 1 is the chosen row, 0 an online user, 2 an offline one.
            StopClipOnFrame(SlotClip(slot), user->IsOnline() ? 0 : 2);
        }
    }
}

// Empty without an article, or when BuyListRowPrice gives a negative price for the option.
std::string DlgShopBuyList::GiftRowPriceText(int option)
{
    if (!m_pStore)
        return {};
    const int price = BuyListRowPrice(*m_pStore, option, m_bLocked, m_coupons);
    if (price < 0)
        return {};
    int type = m_pStore->MoneyType(0);
    // Converts the type in place, so it has to come before the text lookup that uses it.
    ChangedStoreMoneyTypeToARPVType(type);
    return GetMoneyTextOrAvatarName(type, price).c_str();
}

void DlgShopBuyList::SetPanelTitleForGoods(bool guildKnown)
{
    const bool bagFace = !ShopFaceShown();
    if (bagFace && m_pBagEntry && (m_pBagEntry->m_flags & kGiftGuildBoundFlag)) {
        // With no guild id there is no guild to name, and the panel keeps the title it has.
        if (m_pBagEntry->m_guildId == 0)
            return;
        CGameSession* session = GiftSession();
        const GUILD* own = session ? session->m_client.GetCurUserGuild() : nullptr;
        std::string name;
        // The player's own guild gives its name directly, another guild the name stored by
        // SetItemBindGuildMembers. While the details are still awaited the name is empty, and that
        // method sets the title again when they arrive.
        if (own && own->id == m_pBagEntry->m_guildId)
            name = own->name;
        else if (guildKnown)
            name = m_guildName.c_str();
        m_friendPanel.setTitle(true, true, CStringManager::GetString(kGiftGuildTitle), name.c_str());
        return;
    }
    m_friendPanel.setTitle(true, false, CStringManager::GetString(kGiftFriendsTitle), "");
}

void DlgShopBuyList::ShowDlgSend(int option)
{
    SetBuyListPos(nullptr, m_index);
    // Dropping the former receiver makes SendGift refuse until a row of the new list is clicked.
    m_receiver = _UserId();
    m_itemObjectId = 0;
    m_bGuildBound = false;
    m_sendInfo.preview = ModelInfo();
    std::string name, detail;
    bool show = false;
    bool guildKnown = true;
    DlgChestShop* shop = Shop();
    if (!ShopFaceShown()) {
        if (m_pBagEntry && m_pBagEntry->m_item) {
            const Item& item = *m_pBagEntry->m_item;
            m_itemObjectId = unsigned(item.GetGUID());
            m_bGuildBound = (m_pBagEntry->m_flags & kGiftGuildBoundFlag) != 0;
            name = GiftItemName(item.m_protoId);
            const long expiry = long(m_pBagEntry->m_value64);
            // An expiry of 0 marks a permanent item; other values are a time from which the days
            // left are counted.
            if (expiry == 0)
                detail = CStringManager::GetString(kGiftPermanentText);
            else
                detail = FillText(CStringManager::GetString(kGiftDaysLeftText),
                                  {int(GetTimeIntervalDays(expiry, long(std::time(nullptr))))}, kGiftDetailBytes);
            DlgChestShop::SetBagGoodsModel(item.m_protoId, m_sendInfo.preview, 1);
            CGameSession* session = GiftSession();
            const GUILD* own = session ? session->m_client.GetCurUserGuild() : nullptr;
            // Details are requested when the guild-bound flag stands alone, the item belongs to a
            // guild other than the player's and no candidates are loaded. guildKnown then keeps a
            // name stored for an earlier guild out of the title.
            if (m_pBagEntry->m_flags == kGiftGuildBoundFlag && m_pBagEntry->m_guildId != 0 &&
                (!own || own->id != m_pBagEntry->m_guildId) && m_candidates.empty()) {
                if (session)
                    session->m_client.GetGuildDetail(m_pBagEntry->m_guildId);
                guildKnown = false;
            }
            show = true;
        }
    } else if (m_pStore && shop) {
        name = GiftStoreName(*m_pStore);
        // The coupons must be loaded before the price text, which reads m_coupons for the given
        // option.
        GetStoreCoupon(m_pStore, m_coupons);
        detail = GiftRowPriceText(option);
        DlgChestShop::SetStoreModel(m_pStore, m_sendInfo.preview, dynamic_cast<Player*>(shop->ViewUnit()), false);
        show = true;
    }
    // show is false when there is no bag item, or on the shop face no article or shop. The list
    // and the texts below are still reset in that case.
    Show(show);
    if (show) {
        // The price list's parts are hidden one by one because the form and the receiver panel
        // belong to the same popup.
        SetClipVisible(m_btnBack, false);
        SetClipVisible(m_frame, false);
        SetClipVisible(FindUnder("bglist"), false);
        for (_st_buy_list& row : m_rows)
            SetClipVisible(row.row, false);
        SetClipVisible(m_buyGroup, false);
        SetClipVisible(m_friendPanel.root, true);
        SetClipVisible(m_sendInfo.group, true);
        SetPanelTitleForGoods(guildKnown);
    }
    InitFriendBook();
    m_friendPanel.initShow(kGiftPanelFrame);
    Put(m_sendInfo.item, name.c_str());
    Put(m_sendInfo.itemDetail, detail.c_str());
    // The default message names the goods and is both stored and shown, so an unedited form sends
    // what the player sees. It replaces a message left from an earlier gift.
    m_sendInfo.message = FillText(CStringManager::GetString(kGiftMessageText), {name}, kGiftMessageBytes);
    Put(m_sendInfo.info, m_sendInfo.message.c_str());
    Put(m_sendInfo.name, "");
}

void DlgShopBuyList::SendGift()
{
    CGameSession* session = GiftSession();
    // Nothing is sent until a receiver has been picked in the list.
    if (m_receiver.empty() || !session)
        return;
    const int language = CStringManager::m_nLanguage;
    if (!ShopFaceShown()) {
        // The player already owns a bag item, so this path has no price or money check. The
        // leading 0 goes with the item's object id, where the shop path sends 1 with the article's
        // id.
        session->SendAccountSendItem(0, m_itemObjectId, m_receiver, unsigned(m_receiverIntimacy), 0, 0, 0,
                                     m_sendInfo.title, m_sendInfo.message, language, 1, m_bGuildBound);
        ShowNotEffect(false);
        return;
    }
    if (!m_pStore)
        return;
    // A gift is charged option 0 whatever row opened the form: the packet carries no option.
    int price = BuyListRowPrice(*m_pStore, 0, m_bLocked, m_coupons);
    // The coupon's discount is taken off before the money check, so the player needs only the
    // reduced amount. The packet names the coupon by its prototype id, 0 when there is none.
    if (m_couponProtoId != 0)
        price = GetPrice(price, GetDiscountFromCoupon(m_couponProtoId));
    auto* recharge = new CallbackFuncMember<DlgShopBuyList>(&DlgShopBuyList::CallbackToRecharge, this);
    // With too little money nothing is sent and the form is not closed here; the callback receives
    // the answer to the recharge question.
    if (!IsMoneyEnough(m_pStore->MoneyType(0), price, true, this, recharge)) {
        if (DlgChestShop* shop = Shop())
            shop->ResetAvatar();
        return;
    }
    session->SendAccountSendItem(1, m_pStore->id, m_receiver, unsigned(m_receiverIntimacy), 0,
                                 m_pStore->pricePercent, m_couponProtoId, m_sendInfo.title, m_sendInfo.message,
                                 language, 1, false);
    // The popup goes away as soon as the request is out, without waiting for the result.
    ShowNotEffect(false);
}

void DlgShopBuyList::Update(int ms)
{
    m_friendPanel.updateState();
    // The receiver list is one of the base dialog's lists: its update below steps it and refills
    // the slots through SetFriendItem.
    m_sendInfo.updateInput();
    // The rebuild comes before the base update, so the list is stepped with the new candidates in
    // the same frame.
    if (m_bRebuildPending) {
        m_bRebuildPending = false;
        InitFriendBook();
        m_friendPanel.initShow(kGiftPanelFrame);
    }
    DlgBase::Update(ms);
}

// The panel's rows must be bound first, as the ids follow from them: with ten rows the portraits
// get 0 to 9 and the preview 10. displayCallback relies on the same numbering.
void DlgShopBuyList::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    for (int slot = 0; slot < int(m_friendPanel.rows.size()); ++slot)
        AddDisplayCallback(callback, SlotChild(slot, "displaycallback"), slot);
    AddDisplayCallback(callback, m_sendInfo.displayCallback, int(m_friendPanel.rows.size()));
}

void DlgShopBuyList::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    const int slots = int(m_friendPanel.rows.size());
    if (id >= 0 && id < slots) {
        // Adding the first shown item makes the portraits follow the scrolling. A slot without a
        // candidate is drawn with an empty user id.
        const vkrn::User* user = GetFriendOfCanSendCurGoods(std::max(0, m_friendBook.m_firstItemIdx) + id);
        ShowUserIcon(user ? user->m_userId : _UserId(), x, y, w, h, m_friendPanel.root, true, nullptr);
        FriendSlotRect& r = m_slotRects[size_t(id)];
        r.left = int(ScnXToSwfX(float(x)));
        r.top = int(ScnYToSwfY(float(y)));
        // The corner is converted with the screen offset, but a size needs only the scale: with
        // left at 100, a width of 60 and a scale of 1.5, right is 100 + 40 = 140.
        r.right = int(float(r.left) + float(w) / scaling_X_swf);
        r.bottom = int(float(r.top) + float(h) / scaling_Y_swf);
        if (user)
            ShowUserVIP(user->m_userId, SlotChild(id, "bgvip"));
        return;
    }
    // The id just past the slots is the form's preview, showing the model ShowDlgSend put in
    // m_sendInfo.preview.
    if (id == slots)
        DlgChestShop::RenderModel(m_sendInfo.preview, x, y, w, h, colour, m_sendInfo.displayCallback,
                                  kGiftPreviewModelScale, kGiftPreviewPictureScale, nullptr, false,
                                  kGiftPreviewCouponScale, true);
}
