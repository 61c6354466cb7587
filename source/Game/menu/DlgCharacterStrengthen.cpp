/*
 * Runs the screen where a fish's attributes are trained: a carousel picks the fish, a list shows
 * its attribute slots, and m_window works on one slot. The records live in Game's shared vector;
 * m_selected indexes it and m_entries is built from the selected record, so both depend on its
 * order. Init finds the clips and sets up the lists, Show refreshes the page or asks for the
 * records, and Update follows the carousel, rebuilding the list when another fish reaches the
 * middle. Input is refused during a wait or a running effect.
 */
#include "Game/menu/DlgCharacterStrengthen.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/menu/ScreenBoxes.h"
#include "Game/app/UIColors.h"
#include "Game/engine/3d/AvatarModel.h"
#include "Game/engine/3d/Display.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/CFlexibleMenu.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgAfterSelectFish.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/GetHtmlString.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ModelOperation.h"
#include "Game/menu/ShopItemNames.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/menu/ToolFunction.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "eng/IDevice.h"
#include "eng/core/quaternion.h"
#include "eng/gui/CNoMipMaps.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The menu layout's width: the carousel's middle is half of it.
constexpr float kStrengthenLayoutWidth = 960.0f;
// Carousel speeds below this count as standing still: UpdateSelectedCharacter then keeps the
// selection, and ClickBreak accepts a click.
constexpr float kStrengthenAtRest = 1e-6f;
constexpr int kStrengthenBreakFeature = 11;
constexpr int kStrengthenBreakTip = 13;
constexpr int kStrengthenLockedFishText = 2067;
constexpr int kStrengthenTutorial = 392;
constexpr unsigned kStrengthenExchangeSlot = 67;
constexpr int kStrengthenShopTab = 4;
constexpr int kStrengthenCarouselLines = 5;
constexpr int kStrengthenCarouselSlots = 6;
constexpr int kStrengthenListLines = 4;
constexpr int kStrengthenListSlots = 9;
constexpr int kStrengthenListFills = 10;
// Display callback ids: 0 and 1 are the backgrounds, 2 the effect, 10 and up the carousel items,
// 50 and up the attribute items. The ranges must not meet, so the carousel can't have more than 40
// items.
constexpr int kStrengthenCallbackEffect = 2;
constexpr int kStrengthenCallbackItems = 10;
constexpr int kStrengthenCallbackAttributes = 50;
// The result that the message box callbacks take as consent; with another value they do nothing.
constexpr int kStrengthenConfirm = 10;
const char* const kStrengthenBackground = "texture/2d/syntheticbg.png";
// The limit stone, model or picture, at three quarters of its place.
constexpr float kStrengthenStoneScale = 0.75f;
// Labels of the lines hp, speed, endurance, anger and the bonus kind each reads.
constexpr int kStrengthenLineLabels[4] = {1951, 1952, 1953, 1954};
constexpr int kStrengthenLineKinds[4] = {3, 0, 1, 2};

eng::video::IVideoDriver* StrengthenDriver()
{
    return s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
}

// The fish id fills the low 32 bits beside the kind, so a cast of the guid to uint32_t gives the
// id back, as MoveSelectedFishToBegin does.
uint64_t StrengthenFishGuid(uint32_t fish)
{
    return Aquarium::kFishKind | fish;
}

uint64_t StrengthenActiveFish()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? session->m_characterGuid : 0;
}

// Hands out Game's own vector, not a copy: a reordering here is seen wherever it is read, and a
// pointer to a record holds only until the vector changes.
std::vector<st_strengthen_info>* StrengthenRecords()
{
    Game* game = Game::getInstance();
    return game ? &game->m_vecStrengthenInfo : nullptr;
}

} // namespace

DlgCharacterStrengthen::DlgCharacterStrengthen(BaseMenu* menu, const char* clipName, DlgBase* parent)
    : DlgBase(menu, clipName, parent)
{
}

DlgCharacterStrengthen::~DlgCharacterStrengthen() = default;

bool DlgCharacterStrengthen::Init()
{
    DlgBase::Init();
    m_window.init(this, m_pMenu, FindChildCharacter("bgwindow"));
    for (int j = 0; j < kAttributeItems; ++j) {
        st_attribute_item& item = m_attributeItems[j];
        item.menu = m_pMenu;
        // Clip names count from 1 while the arrays count from 0: item 0 is bgattributeoptions01.
        item.clip = FindChildCharacter(NumberedName("bgattributegroup.group.bgattributeoptions%02d", j + 1).c_str());
        if (!item.clip)
            continue;
        item.text = FindUnder("text", item.clip);
        item.text01 = FindUnder("text01", item.clip);
        item.lock = FindUnder("bglock", item.clip);
        item.smallWindow = FindUnder("bgsmallwindow01", item.clip);
        item.starGroup = FindUnder("bgstargroup", item.clip);
        item.displayCallback = FindUnder("displaycallback", item.clip);
        StopClipOnFrame(item.clip, 0);
        SetClipVisible(item.lock, false);
        SetAttributeStar(m_pMenu, item.clip, 0);
    }
    for (int k = 0; k < kAttributeLines; ++k) {
        m_lines[k].menu = m_pMenu;
        m_lines[k].clip = FindChildCharacter(NumberedName("bgattribute%02d", k + 1).c_str());
        m_lines[k].text = m_lines[k].clip ? FindUnder("text02", m_lines[k].clip) : nullptr;
    }
    for (int i = 0; i < kCarouselItems; ++i) {
        st_character_item& item = m_items[i];
        item.menu = m_pMenu;
        item.clip = FindChildCharacter(NumberedName("bggroup01.group.anim.bg%02d", i + 1).c_str());
        item.frameClip = item.clip;
        if (!item.clip)
            continue;
        item.displayCallback = FindUnder("displaycallback", item.clip);
        item.btnRelease = FindUnder("btnrelease", item.clip);
        item.btnReleaseText = item.btnRelease ? FindUnder("text", item.btnRelease) : nullptr;
        item.chooseState = FindUnder("bgchoosestate", item.clip);
        StopClipOnFrame(item.btnRelease, 0);
        SetClipVisible(item.btnRelease, false);
        StopClipOnFrame(item.chooseState, 0);
        // Frame 1 is the look of a fish beside the middle; RefreshCharacterStatus later gives the
        // middle one frame 0.
        StopClipOnFrame(item.clip, 1);
    }
    m_carouselGroup = FindChildCharacter("bggroup01.group");
    m_carouselMask = FindChildCharacter("bggroup01.mask");
    m_carouselTouch = FindChildCharacter("bggroup01.btnscroll01");
    m_listMask = FindChildCharacter("bgattributegroup.mask");
    m_listGroup = FindChildCharacter("bgattributegroup.group");
    m_listTouch = FindChildCharacter("bgattributegroup.btnscroll");
    m_pScrollBtn = m_listTouch;
    m_btnLeft = FindChildCharacter("btnleft");
    m_btnRight = FindChildCharacter("btnright");
    m_callbackBg1 = FindChildCharacter("displaycallback_bg01");
    m_callbackBg2 = FindChildCharacter("displaycallback_bg02");
    m_gold = FindChildCharacter("bggold");
    m_goldButton = m_gold ? FindUnder("btngold", m_gold) : nullptr;
    m_goldText = m_gold ? FindUnder("textgold", m_gold) : nullptr;
    m_goldAdd = m_gold ? FindUnder("bgadd01", m_gold) : nullptr;
    m_pearl = FindChildCharacter("bgpearl");
    m_pearlButton = m_pearl ? FindUnder("btngold", m_pearl) : nullptr;
    m_pearlText = m_pearl ? FindUnder("textgold", m_pearl) : nullptr;
    m_pearlAdd = m_pearl ? FindUnder("bgadd01", m_pearl) : nullptr;
    m_btnBreak = FindChildCharacter("btn_zhenzhu");
    StopClipOnFrame(m_goldAdd, 0);
    SetClipVisible(m_goldAdd, true);
    StopClipOnFrame(m_pearlAdd, 0);
    SetClipVisible(m_pearlAdd, false);
    StopClipOnFrame(m_btnBreak, 0);
    SetClipVisible(m_btnLeft, false);
    SetClipVisible(m_btnRight, false);
    // These calls move the clips at once and from where they stand, so running them twice would
    // push the clips out twice as far.
    RegisterChNewPos(m_btnBreak, ADJUST_TOP_LEFT);
    RegisterChNewPos(m_callbackBg1, ADJUST_BOTTOM);
    RegisterChNewPos(m_gold, ADJUST_TOP_RIGHT);
    RegisterChNewPos(m_pearl, ADJUST_TOP_RIGHT);
    _InitText();
    DlgBase::Show(false);
    // Comes after the searches above, because the setup table copies the group, touch and first
    // two slot clips by value.
    SetupLists();
    return true;
}

// Takes both lists through the same steps, one table row each. The member pointers tie a book to
// its fill and clear methods here; the carousel has 5 lines in view over 6 slots, the attribute
// list 4 lines over 9 slots.
void DlgCharacterStrengthen::SetupLists()
{
    struct Setup {
        Book<DlgCharacterStrengthen>& book;
        fplayer::character* group;
        fplayer::character* first;
        fplayer::character* second;
        fplayer::character* touch;
        int lines, slots, fills;
        int (DlgCharacterStrengthen::*fill)(int, int, int);
        void (DlgCharacterStrengthen::*clear)();
    } setups[] = {
        {m_carousel, m_carouselGroup, m_items[0].clip, m_items[1].clip, m_carouselTouch, kStrengthenCarouselLines,
         kStrengthenCarouselSlots, kStrengthenCarouselSlots, &DlgCharacterStrengthen::SetCharacterItem,
         &DlgCharacterStrengthen::ClearCharacterBook},
        {m_attributeList, m_listGroup, m_attributeItems[0].clip, m_attributeItems[1].clip, m_listTouch,
         kStrengthenListLines, kStrengthenListSlots, kStrengthenListFills, &DlgCharacterStrengthen::SetAttributeItem,
         &DlgCharacterStrengthen::ClearAttributeBook},
    };
    for (Setup& s : setups) {
        s.book.ResetBook();
        // Touches reach the lists through this screen, which refuses them during a wait.
        s.book.SetCommonInfo(m_pMenu, this, s.fill, s.clear, false);
        s.book.m_bEnabled = 1;
        s.book.SetAxis(1);
        s.book.m_pListClip = s.group;
        s.book.m_pSlotClip0 = s.first;
        s.book.m_pSlotClip1 = s.second;
        s.book.m_perRow = 1;
        s.book.m_visibleRows = s.lines;
        s.book.m_slotRows = s.slots;
        s.book.m_slotCount = s.fills;
        // The measuring calls need the group and two slot clips to work from, so a book that lacks
        // one of them skips them.
        if (s.group && s.first && s.second) {
            s.book.UpdateAnimstartAndItemwidth();
            s.book.InitAnimStart();
            s.book.InitFirstItemIdx();
            s.book.UpdateMoveScope();
        }
        // The item count is still 0 here; RefreshCharacterBook and RefreshAttributeBook set the
        // bar up again with the real count.
        s.book.m_scrollBar.Init(1, m_pMenu, nullptr, float(s.lines), 0);
    }
}

// Runs in Init and again at each Show(true), so the texts of an earlier visit are blanked before
// the lists are filled.
void DlgCharacterStrengthen::_InitText()
{
    if (fplayer::character* title = FindChildCharacter("txttitle"))
        SetText(title, MenuText(1614));
    DlgBase::_InitText();
    m_window.initText();
    for (st_attribute_item& item : m_attributeItems) {
        SetText(item.text, "");
        SetText(item.text01, "");
    }
    for (st_attribute& line : m_lines)
        SetText(line.text, "");
    if (m_btnBreak)
        SetText(FindUnder("text", m_btnBreak), MenuText(1835));
}

bool DlgCharacterStrengthen::IsShow()
{
    return m_pDlgChr && m_pDlgChr->m_visible;
}

// ---- showing ----

void DlgCharacterStrengthen::Show(bool show)
{
    if (!show) {
        ReleaseBackground();
        // A wish to show a certain fish doesn't outlive the screen: it has to be made after hiding
        // and before the next refresh.
        m_showTarFish = false;
        if (TuitionMgr* tuition = TuitionMgr::s_instance.get())
            tuition->FinishTuition(kStrengthenTutorial);
        DlgBase::Show(false);
        return;
    }
    if (TuitionParser* parser = TuitionParser::s_instance.get()) {
        // The tutorial reads these shared fields, so what was picked on an earlier visit is wiped
        // first; -1 stands for no attribute.
        parser->m_enhancedAttr = -1;
        parser->m_attrEnhanced = false;
        parser->m_selectedAttr = -1;
    }
    m_clipMap.clear();
    _InitText();
    m_chooseAnimating = false;
    LoadBackground();
    m_window.show(false, m_selected, m_curSlot);
    m_attributeList.SetFirstItemIdx(0, true);
    std::vector<st_strengthen_info>* records = StrengthenRecords();
    // Records already in memory fill the page at once. Otherwise only the query goes out, and the
    // lists stay as they are until RefreshThisPage runs.
    if (records && !records->empty())
        RefreshThisPage();
    else
        SendEnhanceQuery();
    DlgBase::Show(true);
}

void DlgCharacterStrengthen::LoadBackground()
{
    // A background still held is kept, so showing the screen twice in a row loads the texture
    // once.
    if (m_background)
        return;
    eng::video::IVideoDriver* driver = StrengthenDriver();
    if (!driver || !driver->getTextureManager())
        return;
    // Drawn once across the screen: a mip chain would only cost memory.
    eng::gui::CNoMipMaps noMipMaps(driver);
    m_background = driver->getTextureManager()->getTexture(kStrengthenBackground, nullptr);
}

void DlgCharacterStrengthen::ReleaseBackground()
{
    if (!m_background)
        return;
    eng::video::releaseTexture(StrengthenDriver(), m_background);
}

// The order matters. Moving the active fish changes which record an index means,
// RefreshCharacterBook then settles m_selected, InitAttributeData builds the rows from that
// record, and only then can the list, the totals and the button states be right.
void DlgCharacterStrengthen::RefreshThisPage()
{
    MoveSelectedFishToBegin();
    RefreshCharacterBook();
    InitAttributeData();
    RefreshAttributeBook();
    SetCharacterAttribute(m_selected);
    RefreshCharacterStatus(m_selected);
    RefreshItemCount(false);
}

void DlgCharacterStrengthen::RefreshCharacterAttribute()
{
    SetCharacterAttribute(m_selected);
}

// The request serves once: the next RefreshCharacterBook selects the fish and clears the flag.
void DlgCharacterStrengthen::SetIfShowTarFish(bool show, uint64_t fish)
{
    m_showTarFish = show;
    m_tarFish = fish;
}

void DlgCharacterStrengthen::MoveSelectedFishToBegin()
{
    std::vector<st_strengthen_info>* records = StrengthenRecords();
    if (!records)
        return;
    const uint32_t active = uint32_t(StrengthenActiveFish());
    auto it = std::find_if(records->begin(), records->end(),
                           [active](const st_strengthen_info& r) { return r.characterId == active; });
    // Rotating just this stretch keeps the order of the others: with C active, A B C D becomes C A
    // B D. An active fish that is absent or already first changes nothing.
    if (it != records->end() && it != records->begin())
        std::rotate(records->begin(), it, it + 1);
}

// Null when there are no records or m_selected lies outside them. The index is worked out from
// clip positions while the carousel moves, so callers have to expect null.
const st_strengthen_info* DlgCharacterStrengthen::SelectedRecord() const
{
    const std::vector<st_strengthen_info>* records = StrengthenRecords();
    if (!records || m_selected < 0 || size_t(m_selected) >= records->size())
        return nullptr;
    return &(*records)[size_t(m_selected)];
}

st_strengthen_info* DlgCharacterStrengthen::SelectedRecord()
{
    // The cast only takes off the const that the other overload added; the records themselves are
    // mutable.
    return const_cast<st_strengthen_info*>(static_cast<const DlgCharacterStrengthen*>(this)->SelectedRecord());
}

// An entry's first tells an attribute slot (true) from a limit stone row (false), and second is
// the attribute's index. Stone rows give null, and so does an index the record no longer has;
// SetAttributeData tells the two apart by first.
const st_strengthen_attri* DlgCharacterStrengthen::EntrySlot(const AttributeEntry& entry) const
{
    const st_strengthen_info* record = SelectedRecord();
    if (!entry.first || !record || entry.second < 0 || size_t(entry.second) >= record->attributes.size())
        return nullptr;
    return &record->attributes[size_t(entry.second)];
}

// ---- the carousel ----

void DlgCharacterStrengthen::RefreshCharacterBook()
{
    std::vector<st_strengthen_info>* records = StrengthenRecords();
    const int count = records ? int(records->size()) : 0;
    // The padding makes room for the blank places at both ends, without which the first and last
    // fish could never reach the middle line.
    m_carousel.m_itemCount = count + kCarouselPadding;
    // Keeps the selection within the records: 5 of 3 fish becomes 2, and with no fish the inner
    // minimum of -1 is lifted to 0.
    m_selected = std::max(0, std::min(m_selected, count - 1));
    if (m_showTarFish) {
        m_showTarFish = false;
        // If the wanted fish isn't among the records, the first one is shown.
        m_selected = 0;
        for (int i = 0; i < count; ++i)
            if ((*records)[size_t(i)].characterId == uint32_t(m_tarFish)) {
                m_selected = i;
                break;
            }
        // The fish's own number serves as first index: the middle is slot 2 and an item index is
        // the fish number plus 2, so the two shifts cancel. First index 3 puts item 5, fish 3, in
        // the middle.
        m_carousel.SetFirstItemIdx(m_selected, true);
    }
    m_carousel.m_bNeedsRebind = 1;
    m_carousel.UpdateMoveScope();
    m_carousel.Rebind();
    m_carousel.m_scrollBar.Init(1, m_pMenu, nullptr, float(kStrengthenCarouselLines), float(m_carousel.m_itemCount));
}

// Fills one carousel slot for the book and returns the index that follows. An item index is two
// ahead of the fish number, and blank places only hide their clip.
int DlgCharacterStrengthen::SetCharacterItem(int slot, int index, int)
{
    const auto fill = [this](int s, int i) {
        if (s < 0 || s >= kCarouselItems)
            return;
        // With 7 items, indexes 2 to 4 are valid and stand for fish 0 to 2; 0, 1, 5 and 6 stay
        // blank.
        const bool valid = i >= 2 && i < m_carousel.m_itemCount - 2;
        SetClipVisible(m_items[s].clip, valid);
        if (valid)
            SetCharacterData(s, i - 2);
    };
    fill(slot, index);
    // The book knows six slots only, so its last one also fills the next two clips; otherwise they
    // would keep the fish of an earlier position. The check in fill drops slots that have no clip
    // entry.
    if (slot == kStrengthenCarouselSlots - 1) {
        fill(slot + 1, index + 1);
        fill(slot + 2, index + 2);
    }
    return index + 1;
}

void DlgCharacterStrengthen::SetCharacterData(int slot, int fish)
{
    std::vector<st_strengthen_info>* records = StrengthenRecords();
    if (!records || fish < 0 || size_t(fish) >= records->size())
        return;
    // The slot isn't tested here; SetCharacterItem has done that before the call.
    st_character_item& item = m_items[slot];
    item.fishId = (*records)[size_t(fish)].characterId;
    // A new model is made even when the unit can't be found, so a reused slot doesn't go on
    // showing its former fish. The assignment frees the old model.
    item.model = std::make_unique<CAvatarModel>();
    if (auto* unit = dynamic_cast<Player*>(ObjectMgr::FindUnit(StrengthenFishGuid(item.fishId))))
        unit->ReloadPlayerModel(item.model.get(), -1, false);
}

void DlgCharacterStrengthen::ClearCharacterBook()
{
    for (st_character_item& item : m_items)
        SetClipVisible(item.clip, false);
}

// Makes the fish nearest to the middle the selected one while the carousel moves, and refreshes
// what depends on it. At rest it returns early, which leaves a selection set by
// RefreshCharacterBook alone.
void DlgCharacterStrengthen::UpdateSelectedCharacter()
{
    if (std::fabs(m_carousel.m_speed) < kStrengthenAtRest)
        return;
    int nearest = -1;
    float distance = 9999.0f;
    for (int i = 0; i < kCarouselItems; ++i) {
        if (!m_items[i].clip)
            continue;
        // Measured from x 480, half of the layout's width. On a tie the lower slot wins, because
        // only a smaller distance replaces the best.
        const float d = std::fabs(GetChrCenterSwfX(m_items[i].clip) - kStrengthenLayoutWidth / 2);
        if (d < distance) {
            distance = d;
            nearest = i;
        }
    }
    if (nearest < 0)
        return;
    // Slot to fish number: slot 3 with first index 4 gives fish 5. RefreshCharacterStatus uses the
    // reverse.
    const int selected = nearest - 2 + m_carousel.m_firstItemIdx;
    if (selected == m_selected)
        return;
    m_selected = selected;
    // The rows must be rebuilt before RefreshAttributeBook, which takes its item count from
    // m_entries.
    InitAttributeData();
    m_attributeList.m_bNeedsRebind = 1;
    m_attributeList.m_dragDelta = 0;
    RefreshAttributeBook();
    SetCharacterAttribute(m_selected);
    RefreshCharacterStatus(m_selected);
}

void DlgCharacterStrengthen::RefreshCharacterStatus(int selected)
{
    // The slot that holds the selected fish: fish 5 with first index 4 sits in slot 3.
    const int centre = selected - m_carousel.m_firstItemIdx + 2;
    const st_strengthen_info* record = SelectedRecord();
    const bool active = record && StrengthenFishGuid(record->characterId) == StrengthenActiveFish();
    for (int i = 0; i < kCarouselItems; ++i) {
        st_character_item& item = m_items[i];
        StopClipOnFrame(item.frameClip, i == centre ? 0 : 1);
        // Only the middle fish can offer its button, and only if it isn't the active one. So at
        // most one item is SELECTABLE, which the press and click handlers rely on.
        if (i == centre && !active) {
            item.state = st_character_item::SELECTABLE;
            SetClipVisible(item.btnRelease, true);
            StopClipOnFrame(item.btnRelease, 0);
            SetText(item.btnReleaseText, MenuText(1464));
            StopClipOnFrame(item.chooseState, 0);
        } else if (i == centre) {
            item.state = st_character_item::ACTIVE;
            SetClipVisible(item.btnRelease, false);
            // The last frame is where the choosing animation ends, so a fish that was active
            // before looks the same as one just chosen. The maximum covers a clip that reports no
            // frames.
            if (item.chooseState)
                StopClipOnFrame(item.chooseState, std::max(0, item.chooseState->get_frame_count() - 1));
        } else {
            item.state = st_character_item::OTHER;
            SetClipVisible(item.btnRelease, false);
            StopClipOnFrame(item.chooseState, 0);
        }
    }
}

// Writes the selected fish's lines as base plus coloured bonus; the argument isn't used,
// m_selected decides. The totals include the bonus, so it is taken off first: a total of 120 with
// a bonus of 20 reads 100+20.
void DlgCharacterStrengthen::SetCharacterAttribute(int)
{
    const st_strengthen_info* record = SelectedRecord();
    if (!record)
        return;
    int totals[DlgAfterSelectFish::kAttributes] = {};
    DlgAfterSelectFish::GetFishTotalAttribute(record->characterId, totals);
    for (int k = 0; k < kAttributeLines; ++k) {
        const size_t kind = size_t(kStrengthenLineKinds[k]);
        const int32_t bonus = kind < record->values.size() ? int32_t(record->values[kind]) : 0;
        // The totals may be 0 (an unknown fish): the base never shows below 0.
        const long long base = std::max(0LL, (long long)totals[k] - (long long)bonus);
        char bonusText[128];
        std::snprintf(bonusText, sizeof bonusText, "+%u", unsigned(bonus));
        kqv::string_t<128> coloured;
        GetHtmlString(bonusText, coloured, false, eng::video::SColor(0, 255, 59, 255));
        char line[256];
        std::snprintf(line, sizeof line, "%s %lld%s", MenuText(kStrengthenLineLabels[k]), base,
                      coloured.c_str());
        SetText(m_lines[k].text, line);
    }
}

// ---- the attribute list ----

void DlgCharacterStrengthen::InitAttributeData()
{
    // Cleared before the record is looked up, so without a selected fish the list ends up empty
    // instead of keeping the last fish's rows.
    m_entries.clear();
    st_strengthen_info* record = SelectedRecord();
    if (!record)
        return;
    for (size_t k = 0; k < record->attributes.size(); ++k) {
        // A flagged slot gets a stone row just ahead of it. Three slots with the middle one
        // flagged make four rows: slot 0, stone for 1, slot 1, slot 2. From there on a row number
        // and a slot number differ.
        if (record->attributes[k].flagA)
            m_entries.push_back({false, int(k)});
        m_entries.push_back({true, int(k)});
    }
}

void DlgCharacterStrengthen::RefreshAttributeBook()
{
    const int count = int(m_entries.size());
    // A shorter list goes back to the top, since the old first index might lie past its new end.
    // Otherwise the scroll position is kept and applied again below, after the scope is updated.
    if (count < m_attributeList.m_itemCount)
        m_attributeList.SetFirstItemIdx(0, true);
    m_attributeList.m_itemCount = count;
    m_attributeList.m_bNeedsRebind = 1;
    m_attributeList.UpdateMoveScope();
    m_attributeList.SetFirstItemIdx(m_attributeList.m_firstItemIdx, false);
    m_attributeList.Rebind();
    m_attributeList.m_scrollBar.Init(1, m_pMenu, nullptr, float(kStrengthenListLines), float(count));
}

int DlgCharacterStrengthen::SetAttributeItem(int slot, int index, int)
{
    // A slot without a clip entry still returns the next index, so the numbering goes on evenly.
    if (slot < 0 || slot >= kAttributeItems)
        return index + 1;
    const bool valid = index >= 0 && index < m_attributeList.m_itemCount;
    SetClipVisible(m_attributeItems[slot].clip, valid);
    if (valid)
        SetAttributeData(slot, index);
    return index + 1;
}

// Fills a slot with one row: an attribute, a limit stone, or blank texts if the attribute is gone.
// Slots are reused while scrolling, so whatever one kind of row sets the other has to reset.
void DlgCharacterStrengthen::SetAttributeData(int slot, int index)
{
    st_attribute_item& item = m_attributeItems[slot];
    // A reused clip must lose its old index first. If it showed row 2 and now takes row 9,
    // AttributeClip(2) would otherwise still return the clip that now shows row 9.
    for (auto it = m_clipMap.begin(); it != m_clipMap.end();)
        it = it->second == item.clip ? m_clipMap.erase(it) : std::next(it);
    m_clipMap[uint32_t(index)] = item.clip;
    item.picture = ModelInfo();
    item.hasModel = false;
    if (size_t(index) >= m_entries.size())
        return;
    const AttributeEntry& entry = m_entries[size_t(index)];
    const st_strengthen_info* record = SelectedRecord();
    const bool broken = record && record->limitBroken;
    const st_strengthen_attri* attr = EntrySlot(entry);
    if (entry.first && !attr) {
        // The slot left the record since the list was built: an empty item until it is rebuilt.
        SetText(item.text, "");
        SetText(item.text01, "");
    } else if (attr) {
        // Slots are numbered from 1 for the player: index 0 reads as 1.
        SetText(item.text, FillText(MenuText(1615), {entry.second + 1}).c_str());
        // A slot is locked while it has no detail, or while it is flagged and the fish's limit
        // isn't broken. A locked slot shows no bonus text.
        const bool locked = !attr->hasDetail || (attr->flagA && !broken);
        if (locked)
            SetText(item.text01, "");
        else
            SetAttributeAddInfo(m_pMenu, item.text01, attr->detail2, attr->detail3);
        SetClipVisible(item.lock, locked);
        SetAttributeStar(m_pMenu, item.clip, unsigned(StrengthenShownStars(*attr)));
        StopClipOnFrame(item.clip, attr->flagB || attr->flagA ? 1 : 0);
    } else {
        Game* game = Game::getInstance();
        const int stone = game ? int(game->m_strengthenValue2) : 0;
        kqv::string_t<512> name;
        GetItemAttriName(stone, name);
        SetText(item.text, name.c_str());
        // Once the limit is broken the stone appears as a model, before that as a flat picture.
        // Both set hasModel, which is what lets displayCallback draw the row.
        if (broken) {
            item.picture.initFishOrAvatarModel(unsigned(stone), 1, false, true, 1.0f, kStrengthenStoneScale);
            item.hasModel = true;
        } else {
            item.picture.m_picture = "stone02.png";
            item.picture.m_pictureScale = kStrengthenStoneScale;
            item.hasModel = true;
        }
        SetText(item.text01, "");
        StopClipOnFrame(item.clip, 1);
        // The clip may have shown a locked attribute before, so the lock has to be hidden
        // explicitly.
        SetClipVisible(item.lock, false);
    }
    // Stars and small window belong to attribute rows; a stone row or a vanished slot has a null
    // attr and hides them.
    SetClipVisible(item.smallWindow, attr != nullptr);
    SetClipVisible(item.starGroup, attr != nullptr);
}

void DlgCharacterStrengthen::ClearAttributeBook()
{
    for (st_attribute_item& item : m_attributeItems)
        SetClipVisible(item.clip, false);
}

// Null when no clip holds that row at the moment, for instance because it is scrolled out of the
// slots.
fplayer::character* DlgCharacterStrengthen::AttributeClip(uint32_t index) const
{
    const auto it = m_clipMap.find(index);
    return it == m_clipMap.end() ? nullptr : it->second;
}

// ---- counts ----

void DlgCharacterStrengthen::RefreshItemCount(bool animate)
{
    const int pearls = MenuBar::BagCount(g_pearl_item_id);
    // The change is counted from the last refresh: 50 pearls then and 42 now show -8. A call
    // without animation just sets the new starting point, as RefreshThisPage does.
    if (animate)
        MenuBar::ShowMoneyChange(MONEY_PEARLS, pearls - m_previousPearls, 10);
    SetText(m_pearlText, std::to_string(pearls).c_str());
    m_previousPearls = pearls;
}

void DlgCharacterStrengthen::ShowGold()
{
    CGameSession* session = CGameSession::s_instance.get();
    // Without a session or a known user the old text stays.
    if (!session || session->m_client.GetCurUser().m_userId.empty())
        return;
    const int gold = MoneyBalance(0);
    char text[32];
    // From the cap on, the text is one less with a plus sign: a cap of 1000 would read 999+.
    if (gold >= kGoldCap)
        std::snprintf(text, sizeof text, "%d+", kGoldCap - 1);
    else
        std::snprintf(text, sizeof text, "%d", gold);
    SetText(m_goldText, text);
}

// Counts how far a fish is trained. An unknown fish gives false and 0, as do missing records.
void DlgCharacterStrengthen::getStrengthenLvl(uint32_t fish, bool& trained, int& level)
{
    trained = false;
    level = 0;
    const std::vector<st_strengthen_info>* records = StrengthenRecords();
    if (!records)
        return;
    for (const st_strengthen_info& record : *records) {
        if (record.characterId != fish)
            continue;
        // The first slot alone decides whether the fish counts as trained.
        trained = !record.attributes.empty() && record.attributes[0].detail6 != 0;
        for (const st_strengthen_attri& attr : record.attributes) {
            // Slots without detail and flagged ones are passed over without ending the count,
            // while an open slot at 0 ends it. Slots with detail6 of 3, flagged, 2, 0, 4 give
            // level 2; the last isn't reached.
            if (!attr.hasDetail || attr.flagA)
                continue;
            if (attr.detail6 == 0)
                break;
            ++level;
        }
        return;
    }
}

// ---- the roll window's forwards ----

void DlgCharacterStrengthen::RefreshStrengthenWindow(bool notice, bool ok)
{
    // Nothing is redrawn here: with a notice, the request flag makes the next Update refresh the
    // list and totals. Without one, a request already made is left standing.
    m_window.m_noticePending = notice;
    if (notice)
        m_window.m_refreshRequested = true;
    m_window.m_state = ok ? st_strengthen_window::STATE_REVEALING : st_strengthen_window::STATE_FAILED;
}

void DlgCharacterStrengthen::SetCurLevelInfo(uint32_t kind, uint32_t value, uint32_t quality)
{
    m_window.m_rolledKind = kind;
    m_window.m_rolledValue = value;
    m_window.m_rolledQuality = quality;
}

void DlgCharacterStrengthen::RefreshStrengthenWindowAttri(uint32_t fishId, uint32_t slotId)
{
    m_window.refreshAttri(fishId, slotId);
}

// ---- per frame ----

void DlgCharacterStrengthen::Update(int ms)
{
    DlgBase::Update(ms);
    // Goes before the test of m_refreshRequested, so a request raised while the window updates is
    // served in the same frame.
    m_window.update(ms);
    if (m_window.m_refreshRequested) {
        // m_entries needn't be rebuilt for this: it holds only indexes, and the refilled rows read
        // the record's present values.
        RefreshAttributeBook();
        SetCharacterAttribute(m_selected);
        m_window.m_refreshRequested = false;
    }
    UpdateSelectedCharacter();
    ShowGold();
    UpdateChooseAnimation();
    // When the carousel moves on by an item, the selected fish sits in another slot, though
    // m_selected may be the same. The middle frame and the button have to follow it.
    if (m_carousel.m_firstItemIdx != m_statusFirstVisible) {
        RefreshCharacterStatus(m_selected);
        m_statusFirstVisible = m_carousel.m_firstItemIdx;
    }
    // The books move last, so the selection above works from the positions that the previous frame
    // left.
    for (Book<DlgCharacterStrengthen>* book : {&m_carousel, &m_attributeList})
        if (book->m_pListClip)
            book->Update(ms);
}

void DlgCharacterStrengthen::UpdateChooseAnimation()
{
    if (!m_chooseAnimating)
        return;
    // Also ends the wait when the item has no such clip or something else has stopped it.
    if (!m_chooseClip || m_chooseClip->get_play_state() != fplayer::character::PLAY) {
        m_chooseAnimating = false;
        return;
    }
    const int last = m_chooseClip->get_frame_count() - 1;
    if (m_chooseClip->get_current_frame() >= last) {
        // Stopped by hand on the last frame, so that the clip can't run on past its end and start
        // over.
        StopClipOnFrame(m_chooseClip, last);
        m_chooseAnimating = false;
    }
}

// ---- drawing ----

void DlgCharacterStrengthen::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    const auto add = [this, callback](fplayer::character* clip, int id) {
        if (clip)
            AddDisplayCallback(callback, clip, id);
    };
    add(m_callbackBg1, 0);
    add(m_callbackBg2, 1);
    // The ids given here are what displayCallback decodes, so both must use the same constants and
    // offsets.
    add(m_window.ballCallbackClip(), kStrengthenCallbackEffect);
    for (int i = 0; i < kCarouselItems; ++i)
        add(m_items[i].displayCallback, kStrengthenCallbackItems + i);
    for (int j = 0; j < kAttributeItems; ++j)
        add(m_attributeItems[j].displayCallback, kStrengthenCallbackAttributes + j);
}

// Draws what the clips leave room for. The id says which: the background, the effect, a fish or a
// limit stone; an item with nothing to show returns without drawing.
void DlgCharacterStrengthen::displayCallback(int x, int y, int w, int h, int index, eng::video::SColor* colour)
{
    if (index == 0 || index == 1) {
        eng::video::IVideoDriver* driver = StrengthenDriver();
        if (!m_background || !driver)
            return;
        const auto size = m_background->getSize();
        const eng::video::SColor tint = colour ? *colour : eng::video::SColor(0xFFFFFFFF);
        eng::video::SColor colours[4] = {tint, tint, tint, tint};
        // The picture ignores the clip's x and width and runs from 0 to 1.2 screen widths, so a
        // screen of 1000 draws 1200 across. The source leaves out the top four rows.
        eng::video::C2DDriver::draw2DImage(driver, m_background,
                                           eng::core::rect<int>(0, y, int(float(SCREEN_WIDTH) * 1.2f), y + h),
                                           eng::core::rect<int>(0, 4, int(size.Width), int(size.Height)), nullptr,
                                           colours, true);
        return;
    }
    if (index == kStrengthenCallbackEffect) {
        // An effect of 0 means that there is none to draw.
        if (const int effect = m_window.shownEffect()) {
            const float eye[3] = {-6, 0, 0};
            ToolFunction::RenderEffect(effect, x, y, w, h, eye);
        }
        return;
    }
    if (index >= kStrengthenCallbackItems && index < kStrengthenCallbackItems + kCarouselItems) {
        st_character_item& item = m_items[index - kStrengthenCallbackItems];
        if (!item.model)
            return;
        // The same slot formula as in RefreshCharacterStatus; if one changes, the bright model and
        // the middle frame would part.
        const bool centre = index - kStrengthenCallbackItems == m_selected - m_carousel.m_firstItemIdx + 2;
        item.model->SwitchTechnique(centre ? TECH_0 : TECH_ALPHA);
        item.model->SetFadeColor(centre ? g_normal_model_color : g_dark_model_color);
        eng::core::vector3d<float> offset(0, centre ? 0.0f : -0.4f, 0);
        // The quaternion is a quarter turn about the y axis, 0.7071068 being the sine and cosine
        // of 45 degrees.
        ModelOperation::Display(item.model.get(), eng::core::quaternion(0, -0.7071068f, 0, 0.7071068f),
                                centre ? 2.7f : 2.1f, eng::core::rect<int>(x, y, x + w, y + h), false, false, &offset);
        return;
    }
    if (index >= kStrengthenCallbackAttributes && index < kStrengthenCallbackAttributes + kAttributeItems) {
        st_attribute_item& item = m_attributeItems[index - kStrengthenCallbackAttributes];
        // Only stone rows set hasModel, so attribute rows draw nothing here.
        if (!item.hasModel)
            return;
        eng::core::rect<int> dest(x, y, x + w, y + h);
        item.picture.displayCallback(dest, colour, 1.0f, nullptr, nullptr);
    }
}

// ---- input ----

bool DlgCharacterStrengthen::InputRefused() const
{
    // Asked first by the press, release, drag and click handlers, so none of them can change the
    // selection or send anything while a wait or an effect is on.
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    return (waits && waits->IsWaiting()) || EffectRunning();
}

bool DlgCharacterStrengthen::onPressed(char*, const fplayer::character* ch, int controller,
                                       const RoradeVO::Cursor& cursor)
{
    if (!ch || InputRefused())
        return false;
    if (m_window.isVisible())
        m_window.onPressed(ch);
    if (ch == m_listTouch)
        m_attributeList.OnPressed(cursor);
    if (ch == m_carouselTouch) {
        m_carousel.OnPressed(cursor);
        // The carousel's touch area takes the press in place of the buttons, so the button under
        // the cursor is found by its bounds.
        for (st_character_item& item : m_items)
            if (item.state == st_character_item::SELECTABLE && item.btnRelease && item.btnRelease->m_visible &&
                IsCursorOnChr(item.btnRelease, controller, cursor))
                StopClipOnFrame(item.btnRelease, 1);
    }
    if (ch == m_btnLeft || ch == m_btnRight)
        StopClipOnFrame(const_cast<fplayer::character*>(ch), 1);
    if (ch == m_goldButton)
        StopClipOnFrame(m_goldAdd, 1);
    if (ch == m_pearlButton)
        StopClipOnFrame(m_pearlAdd, 1);
    if (ch == m_btnBreak)
        StopClipOnFrame(m_btnBreak, 1);
    return true;
}

bool DlgCharacterStrengthen::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    if (!ch || InputRefused())
        return false;
    if (m_window.isVisible())
        m_window.onReleased(ch);
    if (ch == m_listTouch)
        m_attributeList.OnReleased(cursor);
    if (ch == m_carouselTouch) {
        m_carousel.OnReleased(cursor);
        // The cursor isn't tested on release: it may have left the button since the press, and the
        // button must still go back to frame 0.
        for (st_character_item& item : m_items)
            if (item.state == st_character_item::SELECTABLE)
                StopClipOnFrame(item.btnRelease, 0);
    }
    if (ch == m_btnLeft || ch == m_btnRight)
        StopClipOnFrame(const_cast<fplayer::character*>(ch), 0);
    if (ch == m_goldButton)
        StopClipOnFrame(m_goldAdd, 0);
    if (ch == m_pearlButton)
        StopClipOnFrame(m_pearlAdd, 0);
    if (ch == m_btnBreak)
        StopClipOnFrame(m_btnBreak, 0);
    return true;
}

bool DlgCharacterStrengthen::onDragged(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    // With the roll window open the lists behind it must not scroll.
    if (!ch || InputRefused() || m_window.isVisible())
        return false;
    if (ch == m_listTouch)
        m_attributeList.OnDragged(cursor);
    else if (ch == m_carouselTouch)
        m_carousel.OnDragged(cursor);
    return ch == m_listTouch || ch == m_carouselTouch;
}

bool DlgCharacterStrengthen::onClicked(char* path, const fplayer::character* ch, int controller,
                                       const RoradeVO::Cursor& cursor)
{
    if (!ch || InputRefused())
        return false;
    // Tested ahead of the window, so this button works even while the window is open; the other
    // clicks then go to the window alone.
    if (ch == m_btnBreak) {
        ClickBreak();
        return true;
    }
    if (m_window.isVisible())
        return m_window.onClicked(ch);
    if (ch == m_listTouch) {
        m_attributeList.OnClicked(cursor);
        // The book tells a tap from the end of a drag; only a tap may open a row.
        if (m_attributeList.m_moveState == BookImpl::MOVE_CLICKED)
            onClickedAttributeScroll(controller, cursor);
        return true;
    }
    if (ch == m_carouselTouch) {
        m_carousel.OnClicked(cursor);
        if (m_carousel.m_moveState == BookImpl::MOVE_CLICKED)
            onClickedCarousel(controller, cursor);
        return true;
    }
    if (ch == m_btnLeft || ch == m_btnRight) {
        if (m_carousel.m_itemCount > 0) {
            // The arrows only start the movement. The book's Update carries it out, and as the
            // speed is above the resting limit, UpdateSelectedCharacter picks up the new middle
            // fish.
            m_carousel.m_moveState = BookImpl::MOVE_STEPPING;
            m_carousel.m_speed = ch == m_btnLeft ? 1.0f : -1.0f;
        }
        return true;
    }
    if (ch == m_goldButton || ch == m_pearlButton) {
        OpenShop(ch == m_goldButton);
        return true;
    }
    return DlgBase::onClicked(path, ch, controller, cursor);
}

void DlgCharacterStrengthen::onClickedAttributeScroll(int controller, const RoradeVO::Cursor& cursor)
{
    for (int j = 0; j < kAttributeItems; ++j) {
        fplayer::character* clip = m_attributeItems[j].clip;
        if (!clip || !clip->m_visible || !IsCursorOnChr(clip, controller, cursor))
            continue;
        PlayClickNormalSound(clip);
        // Slot to row: slot 2 with first index 3 is row 5. A row past the entries ends the search,
        // as no other slot can be meant.
        const int index = m_attributeList.m_firstItemIdx + j;
        if (index < 0 || size_t(index) >= m_entries.size())
            return;
        if (TuitionParser* parser = TuitionParser::s_instance.get())
            parser->m_selectedAttr = index;
        const AttributeEntry& entry = m_entries[size_t(index)];
        // Holds the attribute's index, not the row, because stone rows shift the numbering.
        // CallbackUseLimitStone reads it once the player has answered.
        m_curSlot = entry.second;
        if (entry.first) {
            m_window.show(true, m_selected, m_curSlot);
        } else {
            const st_strengthen_info* record = SelectedRecord();
            if (record && !record->limitBroken)
                SetLimitStoneTip();
        }
        return;
    }
}

void DlgCharacterStrengthen::onClickedCarousel(int controller, const RoradeVO::Cursor& cursor)
{
    for (st_character_item& item : m_items) {
        if (item.state != st_character_item::SELECTABLE || !item.btnRelease || !item.btnRelease->m_visible ||
            !IsCursorOnChr(item.btnRelease, controller, cursor))
            continue;
        // The tank is given the full guid, not the bare id that the item stores.
        if (Aquarium* tank = Aquarium::s_instance.get())
            tank->SaveSelectedFish(StrengthenFishGuid(item.fishId));
        // No longer SELECTABLE, so a second click finds no button. The state lasts until
        // RefreshCharacterStatus next sets the items.
        item.state = st_character_item::JUST_CHOSEN;
        SetClipVisible(item.btnRelease, false);
        if (item.chooseState)
            RoradeVO::GotoFrame(item.chooseState, 0, true, -1);
        m_chooseClip = item.chooseState;
        m_chooseAnimating = true;
        return;
    }
}

void DlgCharacterStrengthen::ClickBreak()
{
    // While the carousel moves, the middle fish may still change, so a click could open the
    // exchange for the wrong one.
    if (std::fabs(m_carousel.m_speed) >= kStrengthenAtRest)
        return;
    if (!IsFunctionTypeUnlocked(kStrengthenBreakFeature)) {
        ShowLockedTip(kStrengthenBreakTip);
        return;
    }
    const st_strengthen_info* record = SelectedRecord();
    if (!record)
        return;
    if (DlgAfterSelectFish::IsFishLocked(record->characterId)) {
        sessionui::ShowNotice(MenuText(kStrengthenLockedFishText));
        return;
    }
    auto* exchange = sessionui::LobbyDlg<DlgFishExchange>(kStrengthenExchangeSlot);
    if (!exchange)
        return;
    exchange->SetLastDlg(this);
    // Set before Show, so that the dialog knows its fish when it opens.
    exchange->m_fishGuid = StrengthenFishGuid(record->characterId);
    exchange->Show(true);
}

void DlgCharacterStrengthen::OpenShop(bool gold)
{
    Show(false);
    auto* shop = sessionui::LobbyDlg<DlgChestShop>(LGM::DLG_SHOP);
    if (!shop)
        return;
    shop->SetLastDlg(this);
    shop->DisplayShop(kStrengthenShopTab);
    // The gold button passes the gold item's store id to locate; the pearl button passes 0.
    shop->SetLocateInfo(true, 0, kStrengthenShopTab, true, gold ? g_gold_store_id : 0);
}

// With the stone at hand the player is asked whether to use it, otherwise whether to buy one.
// Either way the answer comes later through a callback on this screen, so the screen has to
// outlive the box.
void DlgCharacterStrengthen::SetLimitStoneTip()
{
    Game* game = Game::getInstance();
    const int stone = game ? int(game->m_strengthenValue2) : 0;
    if (GetItem(stone)) {
        sessionui::ShowOffer(MenuText(1799),
                             new CallbackFuncMember<DlgCharacterStrengthen>(
                                 &DlgCharacterStrengthen::CallbackUseLimitStone, this));
        return;
    }
    DlgMsgBox* box = sessionui::OverlayMsgBox();
    if (!box)
        return;
    DlgMsgBox::tag_MsgItem item;
    item.text = MenuText(1800);
    item.yesLabel = CStringManager::GetString(40);
    item.noLabel = CStringManager::GetString(209);
    item.customLabels = 1;
    item.buttons = 30;
    item.callback = new CallbackFuncMember<DlgCharacterStrengthen>(&DlgCharacterStrengthen::CallbackBuyLimitStone, this);
    box->ShowMsg(item, false);
}

void DlgCharacterStrengthen::CallbackUseLimitStone(void* result)
{
    if (!result || *static_cast<int*>(result) != kStrengthenConfirm)
        return;
    // Record and slot are looked up again, because the selection may have changed between the
    // question and the answer.
    const st_strengthen_info* record = SelectedRecord();
    if (!record || m_curSlot < 0 || size_t(m_curSlot) >= record->attributes.size())
        return;
    // Only the request is sent, with the attribute's id and not its index. The record isn't
    // changed here, so the row stays locked until the record says otherwise.
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendBreakEnhanceCharacterAttrLimit(record->characterId, record->attributes[size_t(m_curSlot)].attrId);
}

void DlgCharacterStrengthen::CallbackBuyLimitStone(void* result)
{
    if (!result || *static_cast<int*>(result) != kStrengthenConfirm)
        return;
    // This screen gives way to the shop, and SetLastDlg below names it as the dialog the shop was
    // opened from.
    Show(false);
    auto* shop = sessionui::LobbyDlg<DlgChestShop>(LGM::DLG_SHOP);
    Game* game = Game::getInstance();
    if (!shop || !game)
        return;
    shop->SetLastDlg(this);
    shop->SetTarLocateStore(int(game->m_strengthenValue3), kStrengthenShopTab);
    shop->DisplayShop();
}
