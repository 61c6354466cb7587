/*
 * Builds a scrolling list of fish or item cards, four to a row, from the records of the
 * GalleryManager singleton, and handles its input and drawing. Showing it builds the chosen
 * entries if needed, binds the book to the clips, fills the row slots and sets the title, in that
 * order. A slot and card pair finds its entry through the book's first item index, which filling,
 * taps and the title share. Entries hold raw pointers into the manager's collection, so
 * ResetGalList has to drop them when that collection is rebuilt. Update then swaps name and date
 * on completed cards and moves the book.
 */
#include "Game/menu/gallery/DlgGalleryList.h"

#include "Game/Network/CGameSession.h"
#include "Game/app/UIColors.h"
#include "Game/data/AchievementRecord.h"
#include "Game/data/ItemRows.h"
#include "Game/data/RaceFamilies.h"
#include "Game/data/ShopRows.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/Gallery/Gallery.h"
#include "Game/game/Gallery/GalleryManager.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ModelOperation.h"
#include "Game/game/ModelPool.h"
#include "Game/menu/gallery/DlgAttributeInfo.h"
#include "Game/menu/gallery/DlgGallery.h"
#include "Game/menu/gallery/GalleryColumn.h"
#include "Game/menu/gallery/GalleryTexts.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <tuple>

namespace {

constexpr int kListKindFish = 29;
constexpr int kListKindItem = 30;
constexpr int kListCardFamily = 1000;
constexpr int kListAlternateMs = 2000;
// Items sold under other shop tabs are left out of the card list and its completion count.
constexpr int kListCardTabs[] = {5, 7, 8};

int ListKind(const Achievement& row)
{
    return row.c7_49[0];
}

// Element 10 is the race id for a fish row and the item id for a card row.
int ListTarget(const Achievement& row)
{
    return row.c7_49[17 - 7];
}

// The downcast is valid only when the row is the base part of an AchievementRecord, as the rows
// stored by BuildFish and BuildCards are.
bool ListComplete(const Achievement& row)
{
    return static_cast<const AchievementRecord&>(row).Completed();
}

// Without a session this yields a default id, which still compares against m_builtFor like a real
// one.
_UserId ListUser()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? session->m_client.GetCurUser().m_userId : _UserId();
}

std::string ListNumbered(const char* format, int n)
{
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

} // namespace

// A null card leaves the child pointers null, and later code tests them before use. Both show
// flags start false, so UpdateSubGalleryInfo passes over the card until a completed entry is put
// on it.
void DlgGalleryList::_st_gallery_list_item::init(BaseMenu* menu, fplayer::character* card)
{
    m_pMenu = menu;
    m_pClip = card;
    m_pBtn = card ? RoradeVO::Find("btn", card) : nullptr;
    m_pDC = card ? RoradeVO::Find("displaycallback", card) : nullptr;
    m_pBgName = card ? RoradeVO::Find("bgname", card) : nullptr;
    m_pNameText = card ? RoradeVO::Find("bgname.text", card) : nullptr;
    m_pBlaze = card ? RoradeVO::Find("blaze", card) : nullptr;
    if (m_pNameText)
        RoradeVO::SetText(m_pNameText, "", false);
    SetClipVisible(m_pBlaze, false);
    m_name.clear();
    m_date.clear();
    m_bShowName = m_bShowDate = false;
    m_timer = 0;
}

void DlgGalleryList::_st_gallery_list_item::reset()
{
    *this = _st_gallery_list_item();
}

void DlgGalleryList::_st_gallery_list_group::reset()
{
    m_pClip = nullptr;
    for (_st_gallery_list_item& item : m_items)
        item.reset();
}

DlgGalleryList::DlgGalleryList(BaseMenu* menu)
{
    m_pMenu = menu;
    for (_st_gallery_list_group& group : m_groups)
        group.reset();
}

// Binds rows bgitemgroup01 to 04 and, inside each, cards bgitems01 to 04. Without a list clip
// nothing is bound. A missing row clip is skipped and its cards keep their null pointers.
void DlgGalleryList::Init(DlgBase* owner, fplayer::character* list, fplayer::character* scrollButton,
                          fplayer::character* barButton, fplayer::character* barClip)
{
    if (!list)
        return;
    m_pOwner = owner;
    m_pList = list;
    m_pScrollBtn = scrollButton;
    m_pBarBtn = barButton;
    m_pBarClip = barClip;
    m_pTitle = RoradeVO::Find("txttitle", list);
    for (int row = 0; row < kRows; ++row) {
        _st_gallery_list_group& group = m_groups[row];
        group.m_pClip = RoradeVO::Find(ListNumbered("bgitemgroup%02d", row + 1).c_str(), list);
        if (!group.m_pClip)
            continue;
        for (int card = 0; card < kCards; ++card)
            group.m_items[card].init(m_pMenu,
                                     RoradeVO::Find(ListNumbered("bgitems%02d", card + 1).c_str(), group.m_pClip));
    }
    _InitText();
    SetClipVisible(list, false);
    m_book.SetCommonInfo(m_pMenu, this, &DlgGalleryList::SetGalListItem, &DlgGalleryList::ClearGalList, false);
    m_book.m_pTouchArea = scrollButton;
    m_book.m_pBarButton = barButton;
}

void DlgGalleryList::_InitText()
{
    if (m_pTitle)
        RoradeVO::SetText(m_pTitle, "", false);
}

bool DlgGalleryList::IsListShown() const
{
    return m_pList && m_pList->m_visible;
}

// A negative kind reopens the list last shown, and a kind other than LIST_CARD means fish. The
// order matters: InitGalList sets the entry count from which InitGalListBook works out its rows,
// and the title needs the first item index and the row visibility that the book set-up leaves
// behind.
void DlgGalleryList::Show(bool show, int kind)
{
    if (show) {
        _InitText();
        if (kind >= 0)
            m_curKind = kind == LIST_CARD ? LIST_CARD : LIST_FISH;
        InitGalList(m_curKind);
        InitGalListBook();
        RefreshGalListTitle();
    }
    SetClipVisible(m_pList, show);
}

// The completion counts and m_realFishNum keep their last values until the next build.
void DlgGalleryList::ResetGalList()
{
    m_bBuilt[LIST_FISH] = m_bBuilt[LIST_CARD] = false;
    // The entries point into the collection, which each gallery reply rebuilds.
    m_fish.clear();
    m_cards.clear();
    m_entryCount = 0;
}

// Collects the fish, sorts them by family, stars and race id, then pads each family to whole rows.
void DlgGalleryList::BuildFish()
{
    m_fish.clear();
    m_completeNum[LIST_FISH] = 0;
    GalleryManager* manager = GalleryManager::s_instance.get();
    if (manager)
        for (const auto& [id, item] : manager->Items()) {
            // This must stay a reference: the entry keeps its address, and a local copy would
            // leave a dangling pointer.
            const AchievementRecord& record = item->m_record;
            if (ListKind(record) != kListKindFish)
                continue;
            _st_galItem_attri entry;
            entry.item = &record;
            entry.target = ListTarget(record);
            entry.stars = GetFishHalfStarNum(entry.target);
            entry.sortKey = entry.stars;
            entry.family = GetRaceFamilyIdByRaceId(entry.target);
            m_fish.push_back(entry);
            m_completeNum[LIST_FISH] += record.Completed() ? 1 : 0;
        }
    const auto order = [](const _st_galItem_attri& a, const _st_galItem_attri& b) {
        return std::tie(a.family, a.sortKey, a.target) < std::tie(b.family, b.sortKey, b.target);
    };
    // Padding finds the end of a family by comparing neighbours, so members of one family must be
    // adjacent first.
    std::stable_sort(m_fish.begin(), m_fish.end(), order);
    // Counted before padding, because the list's size later includes the fillers.
    m_realFishNum = int(m_fish.size());
    // Each family's run is padded to whole rows, so the next family starts a new row.
    std::vector<_st_galItem_attri> padded;
    for (size_t i = 0; i < m_fish.size(); ++i) {
        padded.push_back(m_fish[i]);
        const bool runEnds = i + 1 == m_fish.size() || m_fish[i + 1].family != m_fish[i].family;
        if (!runEnds)
            continue;
        _st_galItem_attri filler;
        // The title is taken from the last card of a row, which may be a filler, so fillers need
        // the family too. Their null item and target of -1 make EntryAt treat them as empty.
        filler.family = m_fish[i].family;
        // Earlier runs already end on a multiple of four, so the total size is enough to test. A
        // first family of 5 fish gets 3 fillers, and the next family starts at index 8.
        while (padded.size() % kCards != 0)
            padded.push_back(filler);
    }
    m_fish.swap(padded);
    m_bBuilt[LIST_FISH] = true;
}

// The cards share one family number, so the shop tab and then the item id decide their order.
// Nothing is padded here, so one row can hold cards of two tabs.
void DlgGalleryList::BuildCards()
{
    m_cards.clear();
    m_completeNum[LIST_CARD] = 0;
    GalleryManager* manager = GalleryManager::s_instance.get();
    if (manager)
        for (const auto& [id, item] : manager->Items()) {
            const AchievementRecord& record = item->m_record;
            if (ListKind(record) != kListKindItem)
                continue;
            const int tab = GetAchTabOfStore(ListTarget(record));
            if (std::find(std::begin(kListCardTabs), std::end(kListCardTabs), tab) == std::end(kListCardTabs))
                continue;
            _st_galItem_attri entry;
            entry.item = &record;
            entry.target = ListTarget(record);
            entry.sortKey = tab;
            entry.family = kListCardFamily;
            entry.tab = tab;
            m_cards.push_back(entry);
            m_completeNum[LIST_CARD] += record.Completed() ? 1 : 0;
        }
    std::stable_sort(m_cards.begin(), m_cards.end(), [](const _st_galItem_attri& a, const _st_galItem_attri& b) {
        return std::tie(a.family, a.sortKey, a.target) < std::tie(b.family, b.sortKey, b.target);
    });
    m_bBuilt[LIST_CARD] = true;
}

// Entries belong to the user they were built for. When the current user differs, each list is
// marked for rebuilding, but only the requested one is built now.
void DlgGalleryList::InitGalList(int kind)
{
    const _UserId me = ListUser();
    for (int k = 0; k < LIST_COUNT; ++k)
        if (m_builtFor[k] != me) {
            m_bBuilt[k] = false;
            m_builtFor[k] = me;
        }
    if (kind == LIST_FISH && !m_bBuilt[LIST_FISH])
        BuildFish();
    if (kind == LIST_CARD && !m_bBuilt[LIST_CARD])
        BuildCards();
    // Fillers count as entries, so the fish count is a whole number of rows.
    m_entryCount = int(GetList(kind).size());
}

void DlgGalleryList::InitGalListBook()
{
    Book<DlgGalleryList>& book = m_book;
    book.ResetBook();
    book.SetCommonInfo(m_pMenu, this, &DlgGalleryList::SetGalListItem, &DlgGalleryList::ClearGalList, false);
    book.m_pTouchArea = m_pScrollBtn;
    book.m_pBarButton = m_pBarBtn;
    // Rounds up, so 9 cards give (9 + 3) / 4 = 3 rows.
    const int rows = (m_entryCount + kCards - 1) / kCards;
    fplayer::character* moving = m_pList ? RoradeVO::Find("bgcollectiongroup", m_pList) : nullptr;
    SetGalleryColumn(book, moving, kRows, 1, rows);
    book.m_pSlotClip0 = m_groups[0].m_pClip;
    book.m_pSlotClip1 = m_groups[1].m_pClip;
    // These steps work on the moving clip and the first two row clips, so they are skipped when
    // one is missing.
    if (moving && book.m_pSlotClip0 && book.m_pSlotClip1) {
        book.UpdateAnimstartAndItemwidth();
        book.InitAnimStart();
        book.InitFirstItemIdx();
        book.UpdateMoveScope();
    }
    // Filled after the set-up above, since the contents of each slot depend on the first item
    // index.
    for (int slot = 0; slot < kRows; ++slot)
        SetGalListItem(slot, book.m_firstItemIdx + slot, 1);
    book.m_pScrollBarClip = m_pBarClip;
    if (m_pBarClip)
        book.m_scrollBar.Init(2, m_pMenu, m_pBarClip, 1.0f, float(rows));
    SetClipFrame(moving, 0);
    SetClipVisible(moving, true);
    SetClipVisible(m_pBarClip, 1 < rows);
}

// The row only decides whether the slot is visible. The contents come from the first item index
// plus the slot, so the caller has to pass the matching row, as InitGalListBook does. The next row
// number is returned even for a slot out of range.
int DlgGalleryList::SetGalListItem(int slot, int row, int)
{
    if (slot < 0 || slot >= kRows)
        return row + 1;
    const int rows = (m_entryCount + kCards - 1) / kCards;
    if (row >= 0 && row < rows) {
        ShowGalListGroupInfo(slot, 0);
        SetClipVisible(m_groups[slot].m_pClip, true);
    } else {
        SetClipVisible(m_groups[slot].m_pClip, false);
    }
    return row + 1;
}

void DlgGalleryList::ClearGalList()
{
    for (_st_gallery_list_group& group : m_groups)
        SetClipVisible(group.m_pClip, false);
    m_fish.clear();
    m_cards.clear();
}

const _st_galItem_attri* DlgGalleryList::EntryAt(int slot, int card) const
{
    const std::vector<_st_galItem_attri>& list = Current();
    // With first item index 2, slot 1 and card 3 the entry is (2 + 1) * 4 + 3 = 15.
    const int index = (m_book.m_firstItemIdx + slot) * kCards + card;
    if (index < 0 || index >= int(list.size()))
        return nullptr;
    const _st_galItem_attri& entry = list[size_t(index)];
    return entry.target < 0 || !entry.item ? nullptr : &entry;
}

// Fills the four cards of a slot from the entries now behind it. Slots are reused while scrolling,
// so each branch also has to overwrite or hide what the previous entry left.
void DlgGalleryList::ShowGalListGroupInfo(int slot, int)
{
    if (slot < 0 || slot >= kRows)
        return;
    for (int c = 0; c < kCards; ++c) {
        _st_gallery_list_item& card = m_groups[slot].m_items[c];
        const _st_galItem_attri* entry = EntryAt(slot, c);
        if (!entry) {
            SetClipVisible(card.m_pClip, false);
            // Clearing both flags stops UpdateSubGalleryInfo from writing the old entry's text.
            card.m_bShowName = card.m_bShowDate = false;
            continue;
        }
        if (!card.m_pClip)
            continue;
        const Achievement& item = *entry->item;
        SetClipVisible(card.m_pClip, true);
        const bool isCard = ListKind(item) == kListKindItem;
        if (card.m_render.InitCharacterAndAvatarModel(isCard ? 1 : 0, ListTarget(item))) {
            // Entries not yet completed are drawn in the dark colour.
            card.m_bDark = !ListComplete(item);
            const eng::video::SColor colour =
                card.m_bDark ? g_dark_model_color : eng::video::SColor(255, 255, 255, 255);
            if (card.m_render.m_key.type != 0)
                card.m_render.InitRenderInfo({0, 0.6981317f, 0}, true, 1.2f, {0, 2.4f, 4}, {0, 0, 0}, colour);
            else
                card.m_render.InitRenderInfo({0, -1.5707964f, 0}, false, 0.65f, {0, 2.4f, 4}, {0, 0, 0}, colour);
        } else {
            // Without a model the old rendering state is dropped, and the icon chosen below can be
            // drawn instead.
            card.m_render.Reset();
            card.m_bDark = !ListComplete(item);
        }
        card.m_icon = item.c60;
        // Only item cards fall back to the display table. A fish without an icon name of its own
        // keeps an empty one and depends on its model.
        if (card.m_icon.empty() && isCard) {
            CTableCache<ItemDisplayInfo>* icons = DatabaseMgr::GetTable<ItemDisplayInfo>();
            if (const ItemDisplayInfo* row = icons ? icons->GetEntry(ListTarget(item)) : nullptr)
                card.m_icon = row->icon;
        }
        // The colour index has to be set before SetGalleryItemName runs, because that call picks
        // the font colour with it. Item cards use colour 0, while fish take theirs from the star
        // rating.
        if (m_curKind == LIST_CARD) {
            card.m_colorIdx = 0;
        } else {
            const int stars = GetFishHalfStarNum(ListTarget(item));
            ShowStar(m_pMenu, card.m_pClip, stars);
            card.m_colorIdx = GetColorIdx(stars);
        }
        SetClipFrame(RoradeVO::Find("bgcard", card.m_pClip), card.m_colorIdx);
        SetClipVisible(RoradeVO::Find("bgstargroup", card.m_pClip), m_curKind == LIST_FISH);
        SetGalleryItemName(slot, c, &item);
    }
}

// Writes the name at once. A completed entry also gets its date and starts the alternation with
// the date, while an incomplete one keeps both flags false, so its name stays put. A null item
// only blanks the text.
void DlgGalleryList::SetGalleryItemName(int slot, int c, const Achievement* item)
{
    if (slot < 0 || slot >= kRows || c < 0 || c >= kCards)
        return;
    _st_gallery_list_item& card = m_groups[slot].m_items[c];
    BaseMenu* menu = m_pMenu;
    if (!item) {
        if (menu && card.m_pNameText)
            menu->SetSWFText(card.m_pNameText, "", g_card_font_color[card.m_colorIdx]);
        return;
    }
    if (card.m_pNameText) {
        card.m_name = GalleryEntryName(*item);
        if (menu)
            menu->SetSWFText(card.m_pNameText, card.m_name.c_str(), g_card_font_color[card.m_colorIdx]);
    }
    if (ListComplete(*item)) {
        card.m_date = DlgGallery::GetCompletedTime(GalleryRecordTime(static_cast<const AchievementRecord&>(*item)), 622);
        card.m_bShowDate = true;
        card.m_bShowName = false;
        card.m_timer = 0;
    } else {
        card.m_bShowName = card.m_bShowDate = false;
    }
}

// Exactly one of the two flags is set on an alternating card, and flipping both keeps it that way.
// The text is chosen before the timer is advanced, so a flip shows on the next update.
void DlgGalleryList::UpdateSubGalleryInfo(int ms)
{
    for (_st_gallery_list_group& group : m_groups)
        for (_st_gallery_list_item& card : group.m_items) {
            if (!card.m_bShowName && !card.m_bShowDate)
                continue;
            const std::string& text = card.m_bShowName ? card.m_name : card.m_date;
            if (!text.empty() && card.m_pNameText && m_pMenu)
                m_pMenu->SetSWFText(card.m_pNameText, text.c_str(), g_card_font_color[card.m_colorIdx]);
            card.m_timer += ms;
            // The limit itself does not flip: with updates of 500 ms the fourth reaches 2000 and
            // the fifth, at 2500, switches the text.
            if (card.m_timer > kListAlternateMs) {
                card.m_bShowName = !card.m_bShowName;
                card.m_bShowDate = !card.m_bShowDate;
                card.m_timer = 0;
            }
        }
}

// Names the family or shop tab of the topmost row in view. That is the first visible slot whose
// first card has its button centre inside the scroll area, or slot 0 if none has.
void DlgGalleryList::RefreshGalListTitle()
{
    int top = 0;
    for (int slot = 0; slot < kRows; ++slot) {
        fplayer::character* btn = m_groups[slot].m_items[0].m_pBtn;
        if (!btn || !m_groups[slot].m_pClip || !m_groups[slot].m_pClip->m_visible)
            continue;
        RoradeVO::Cursor centre;
        centre.x = GetChrCenterSwfX(btn);
        centre.y = GetChrCenterSwfY(btn);
        if (IsCursorOnChr(m_pScrollBtn, 0, centre)) {
            top = slot;
            break;
        }
    }
    const int rows = (m_entryCount + kCards - 1) / kCards;
    // Picks the last card of the top row: first item index 2 and top slot 1 give (2 + 1 + 1) * 4 -
    // 1 = 15. A card row with two tabs is thus named after its last card. An index outside the
    // list leaves the title as it was.
    const int index = std::min((m_book.m_firstItemIdx + top + 1) * kCards, rows * kCards) - 1;
    const std::vector<_st_galItem_attri>& list = Current();
    if (index < 0 || index >= int(list.size()))
        return;
    std::string title;
    if (m_curKind == LIST_FISH) {
        title = GetRaceFamilyName(list[size_t(index)].family);
    } else {
        const int tab = list[size_t(index)].tab;
        // The card list holds only tabs 5, 7 and 8, so the last choice stands for tab 8.
        title = MenuText(tab == 5 ? 217 : tab == 7 ? 218 : 220);
    }
    if (m_pTitle)
        RoradeVO::SetText(m_pTitle, title.c_str(), false);
}

void DlgGalleryList::Update(int ms)
{
    UpdateSubGalleryInfo(ms);
    // The title can only change while rows move, so a resting book skips the search.
    if (std::fabs(m_book.m_speed) > 1e-6f)
        RefreshGalListTitle();
    if (m_book.m_pListClip)
        m_book.Update(ms);
}

// Opens the attribute dialog for the card under the cursor. The result tells whether an entry was
// hit, even when the dialog is not available.
bool DlgGalleryList::TapCard(const RoradeVO::Cursor& cursor)
{
    for (int slot = 0; slot < kRows; ++slot)
        for (int c = 0; c < kCards; ++c) {
            const _st_gallery_list_item& card = m_groups[slot].m_items[c];
            if (!card.m_pClip || !card.m_pClip->m_visible || !IsCursorOnChr(card.m_pBtn, 0, cursor))
                continue;
            const _st_galItem_attri* entry = EntryAt(slot, c);
            // Hiding a row leaves the visible flags of its cards alone, so a card can pass the
            // test above and still have no entry behind it.
            if (!entry)
                return false;
            LGM* lgm = LGM::s_instance.get();
            if (auto* info = lgm ? dynamic_cast<DlgAttributeInfo*>(lgm->GetDlg(LGM::DLG_ATTRIBUTE_INFO)) : nullptr) {
                info->Show(true);
                info->setInfo(entry->item, nullptr, nullptr);
            }
            return true;
        }
    return false;
}

bool DlgGalleryList::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    // The null test matters: an unbound button is null too and would otherwise match a null
    // character.
    if (ch && ch == m_pBarBtn) {
        m_book.OnPressedBtnBar(cursor);
        return true;
    }
    if (ch && ch == m_pScrollBtn) {
        m_book.OnPressed(cursor);
        return true;
    }
    return false;
}

bool DlgGalleryList::onDragged(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    if (ch && ch == m_pBarBtn) {
        m_book.OnDraggedBtnBar(cursor);
        // Dragging the bar refreshes the title here, while dragging the list leaves that to
        // Update, which does it as long as the book has speed.
        RefreshGalListTitle();
        return true;
    }
    if (ch && ch == m_pScrollBtn) {
        m_book.OnDragged(cursor);
        return true;
    }
    return false;
}

bool DlgGalleryList::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    if (ch && ch == m_pBarBtn) {
        m_book.OnReleasedBtnBar(cursor);
        return true;
    }
    if (ch && ch == m_pScrollBtn) {
        m_book.OnReleased(cursor);
        return true;
    }
    return false;
}

bool DlgGalleryList::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    if (!ch || ch != m_pScrollBtn)
        return false;
    const int before = m_book.m_moveState;
    m_book.OnClicked(cursor);
    (void)before;
    // The book handles the click first, and its state then tells a tap from the end of a scroll.
    // In other states no card is opened, but the click still counts as handled.
    if (m_book.m_moveState == BookImpl::MOVE_CLICKED || m_book.m_moveState == BookImpl::MOVE_IDLE)
        TapCard(cursor);
    return true;
}

// Ids name screen slots and not entries, so scrolling needs no new registration. Slot 2, card 1
// gets 100 + 4 * 2 + 1 = 109. The parameter objects are allocated here and handed over in the
// caller's vector; this class keeps no pointer to free them by.
void DlgGalleryList::RegisterDisplayCallback(SwfDisplayCallback draw, std::vector<DlgBase::DisplayCallbackParams*>& params)
{
    if (!draw)
        return;
    for (int slot = 0; slot < kRows; ++slot)
        for (int c = 0; c < kCards; ++c) {
            fplayer::character* dc = m_groups[slot].m_items[c].m_pDC;
            if (!dc)
                continue;
            auto* p = new DisplayCallbackParams(_list_param_orig_index + kCards * slot + c, m_pMenu);
            params.push_back(p);
            RoradeVO::RegisterDisplayCallback(dc, draw, p);
        }
}

void DlgGalleryList::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    // Reverses the numbering used at registration: 109 becomes 9, which is slot 2, card 1. Ids
    // outside the sixteen cards are ignored.
    const int local = id - _list_param_orig_index;
    if (local < 0 || local >= kRows * kCards)
        return;
    _st_gallery_list_item& card = m_groups[local / kCards].m_items[local % kCards];
    ModelPool* pool = ModelPool::s_instance.get();
    Model* model = pool ? pool->GetModel(card.m_render.m_key) : nullptr;
    if (card.m_icon.empty() && !model)
        return;
    eng::core::rect<int> rect(x, y, x + w, y + h);
    const eng::video::SColor white(255, 255, 255, 255);
    if (model) {
        // Item models are drawn by their own rendering state. Fish, with key type 0, are set up
        // and drawn below.
        if (card.m_render.m_key.type != 0) {
            card.m_render.Render(rect, nullptr);
            return;
        }
        // The pool finds models by key, so one may come back with settings from another draw.
        // Technique and colour are therefore set for both the dark and the normal case.
        model->SwitchTechnique(card.m_bDark ? TECH_ALPHA : TECH_0);
        model->SetFadeColor(card.m_bDark ? g_dark_model_color : white);
        eng::core::vector3d<float> at(0, 0, 0);
        ModelOperation::Display(model, eng::core::quaternion(0, -0.70710677f, 0, 0.70710677f), 3.0f, rect, false, false,
                                &at);
        return;
    }
    eng::video::SColor colour = card.m_bDark ? g_dark_model_color : white;
    // Leaves a margin of 35 percent on each side, so a box 200 wide shows the icon 60 wide in the
    // middle.
    const int dx = int(w * 0.35f), dy = int(h * 0.35f);
    DrawImage(("ui/icons/item/" + card.m_icon).c_str(), x + dx, y + dy, w - 2 * dx, h - 2 * dy, &colour);
}

// Looks only at the first reward of the series and its first goods entry, where kind 1 means the
// fish list and other kinds the card list. An item whose shop tab is not listed gives null. The
// pointer returned lasts only as long as the manager's collection.
const Achievement* DlgGalleryList::GetAchieveOfGalleryRewardTarget(const Gallery* gallery)
{
    if (!gallery || gallery->m_rewards.empty())
        return nullptr;
    const Store& reward = gallery->m_rewards.front();
    const int kind = reward.goodsKind[0] == 1 ? LIST_FISH : LIST_CARD;
    // Each showing drops the lists (their entries point into the collection): the one searched is
    // built from the collection as it is now.
    if (!m_bBuilt[kind] || m_builtFor[kind] != ListUser()) {
        // Only the searched list is rebuilt. The kind on show and the entry count stay as they
        // are, so the book is not set up again.
        m_builtFor[kind] = ListUser();
        if (kind == LIST_FISH)
            BuildFish();
        else
            BuildCards();
    }
    const std::vector<_st_galItem_attri>& list = GetList(kind);
    for (const _st_galItem_attri& entry : list)
        if (entry.item && ListTarget(*entry.item) == reward.goodsId[0])
            return entry.item;
    return nullptr;
}
