/*
 * Keeps chat messages in a ring of kSlots records and shows those of the chosen category as one
 * html text with a matching column of times. AddItem only stores a message; UpdateUI lays it out,
 * ComposeView picks the run of messages that fits the mask, and ShowComposed writes it and sets
 * the scrolling. Messages are addressed by age, 0 being the oldest, and each category's window
 * runs from first up to but not including end. Init has to come before any layout, since it finds
 * the clips and measures the line height.
 */
#include "Game/menu/HyperlinkImpl.h"

#include "Game/Network/CGameSession.h"
#include "Game/menu/BaseMenu.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/GetHtmlString.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/ScrollBase.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/vkrn_client.h"

#include <algorithm>

int g_iMsgFilterType = 0;
bool g_bMsgLockDisplay = false;

namespace {

const char* const kOneLineSample = "A";
const char* const kTwoLineSample = "A\nA";

} // namespace

HyperlinkImpl::HyperlinkImpl(bool) : DlgBase(nullptr, nullptr, nullptr)
{
    // Every slot gets its record up front. Later code assigns into the records or moves them
    // between slots, so no slot is left null.
    m_ring.reserve(kSlots);
    for (int i = 0; i < kSlots; ++i)
        m_ring.emplace_back(new tag_TextItem());
}

HyperlinkImpl::~HyperlinkImpl() = default;

// A filter value out of range falls back to category 0, which LayoutOne gives to every message
// with links.
int HyperlinkImpl::Filter()
{
    return g_iMsgFilterType >= 0 && g_iMsgFilterType < kCategories ? g_iMsgFilterType : 0;
}

HyperlinkImpl::tag_TextItem* HyperlinkImpl::GetItem(int age) const
{
    return age >= 0 && age < m_count ? m_ring[(size_t)SlotOf(age)].get() : nullptr;
}

void HyperlinkImpl::Init(fplayer::character* group, BaseMenu* menu)
{
    if (!group)
        return;
    if (menu)
        m_pMenu = menu;
    m_pMask = RoradeVO::Find("mask", group);
    m_pBtnScroll = RoradeVO::Find("btnScroll", group);
    m_pTxtChat = RoradeVO::Find("txtchat", group);
    m_pTxtTime = RoradeVO::Find("txtchat01", group);
    m_pBgChat = RoradeVO::Find("bgchat", group);
    m_pScrollBar = RoradeVO::Find("scrollBar", group);
    m_pLineTop = RoradeVO::Find("lineTop", group);
    m_pLineBottom = RoradeVO::Find("lineBottom", group);
    m_pLockedLine = RoradeVO::Find("lockedDisplayLine", group);
    SetClipVisible(m_pLockedLine, false);
    _Init();
}

void HyperlinkImpl::_Init()
{
    if (m_pTxtChat) {
        // Clip sizes come in twips, twenty to a pixel; the division brings them to the pixel scale
        // of _y and textHeight.
        m_textWidth = m_pTxtChat->get_width() / 20;
        m_textHeight = m_pTxtChat->get_height() / 20;
    }
    m_maskHeight = m_pMask ? m_pMask->get_height() / 20 : 0;
    m_top = GetClipMember(m_pMask, "_y");
    SetClipMember(m_pBgChat, "_y", m_top);
    // The distance that FollowTextWithTimes keeps between the text and the background clip while
    // the text moves.
    m_timeOffset = m_top - GetClipMember(m_pTxtChat, "_y");
    m_bottom = m_top + m_maskHeight;
    m_lineHeight = MeasureHeight(kOneLineSample);
    m_lineGap = MeasureHeight(kTwoLineSample) - 2 * m_lineHeight;
    SetFieldText(m_pTxtChat, "");

    ScrollBase::ScrollParams params;
    params.group = m_pTxtChat;
    params.mask = m_pMask;
    params.dragArea = m_pBtnScroll;
    params.vBar = m_pScrollBar;
    params.lineTop = m_pLineTop;
    params.lineBottom = m_pLineBottom;
    m_scroll.reset(new ScrollFade());
    m_scroll->Init(params, m_pMenu);
}

// Chooses no new window; the next ComposeView works with the new height.
void HyperlinkImpl::SetMaskHeight(float height)
{
    m_maskHeight = height;
    m_bottom = m_top + height;
    if (m_scroll)
        m_scroll->SetMaskHeight(height);
}

void HyperlinkImpl::SetFieldText(fplayer::character* field, const std::string& html)
{
    if (field)
        RoradeVO::SetText(field, html.c_str(), true);
}

// Overwrites the chat field with the measured text, so the view has to be composed again after any
// measuring.
float HyperlinkImpl::MeasureHeight(const std::string& html)
{
    SetFieldText(m_pTxtChat, html);
    return GetClipMember(m_pTxtChat, "textHeight");
}

// Adding one gap makes the height a whole multiple of line plus gap: three lines of 16 with gaps
// of 3 are 54 high, and 57.1 / 19 gives 3. The 0.1 absorbs rounding, and an unmeasured line height
// gives 0.
int HyperlinkImpl::LinesOf(float height) const
{
    const float line = m_lineGap + m_lineHeight;
    return line > 0 ? (int)((m_lineGap + height + 0.1f) / line) : 0;
}

// Picks the oldest message whose categories are all above their quota. With category 0 at 120 of
// 100 and category 1 at 30 of 30, a message in both is kept and the oldest one in category 0 alone
// goes.
int HyperlinkImpl::FindVictim() const
{
    for (int age = 0; age < m_count; ++age) {
        const int bits = GetItem(age)->flags & FLAG_CATEGORIES;
        bool qualifies = true;
        for (int c = 0; c < kCategories; ++c)
            if ((bits & (1 << c)) && m_categories[c].count <= m_categories[c].quota)
                qualifies = false;
        if (qualifies)
            return age;
    }
    // Every message holds a category within its quota (possible only through categories the
    // filler set on messages without links, which are not counted): the oldest goes.
    return 0;
}

void HyperlinkImpl::_PopBackListItem()
{
    const int victim = FindVictim();
    const int bits = m_ring[(size_t)SlotOf(victim)]->flags & FLAG_CATEGORIES;
    // The messages older than the victim move one slot on; the victim's record is reused.
    std::unique_ptr<tag_TextItem> freed = std::move(m_ring[(size_t)SlotOf(victim)]);
    // Runs from the victim down to age 0, so each target slot has already been emptied. For victim
    // 2, age 1 moves into its slot and age 0 into that of age 1; the freed record lands in the old
    // first slot, which then becomes the last of the ring.
    for (int age = victim; age > 0; --age)
        m_ring[(size_t)SlotOf(age)] = std::move(m_ring[(size_t)SlotOf(age - 1)]);
    m_ring[(size_t)m_oldest] = std::move(freed);
    m_oldest = (m_oldest + 1) % kSlots;
    --m_count;
    // Only categories the victim held lose a count. One that drops to zero keeps its window
    // unshifted, and ComposeView resets it when it finds nothing to show.
    for (int c = 0; c < kCategories; ++c) {
        Category& cat = m_categories[c];
        if ((bits & (1 << c)) && --cat.count < 1)
            continue;
        // Windows are kept in ages: every message younger than the victim is one younger now,
        // whichever categories the victim held.
        if (cat.first > victim)
            --cat.first;
        // A window from 5 to 9 becomes 4 to 8 when age 3 goes, and 5 to 8 when age 6 goes.
        if (cat.end > victim)
            --cat.end;
    }
}

// Copies the item into the record after the newest one; a full ring gives up one message first.
// Nothing appears until UpdateUI runs.
void HyperlinkImpl::AddItem(tag_TextItem& item)
{
    if (m_count == kSlots)
        _PopBackListItem();
    *m_ring[(size_t)SlotOf(m_count)] = item;
    ++m_count;
}

// Empties the view only; the messages and their counts stay, so the next ComposeView shows them
// again.
void HyperlinkImpl::ClearInfo()
{
    if (m_scroll)
        m_scroll->Reset();
    SetFieldText(m_pTxtChat, "");
    SetFieldText(m_pTxtTime, "");
}

void HyperlinkImpl::LayoutPlain(tag_TextItem& item)
{
    kqv::string_t<128> html;
    if (item.flags & FLAG_NO_COLOR)
        GetHtmlStringNColor(item.rawText.c_str(), html, true);
    else
        GetHtmlString(item.rawText.c_str(), html, true, item.color);
    item.bodyHtml = html.str();
    // The height carries one trailing gap so that message heights can simply be added up; the line
    // count is taken without it.
    item.bodyHeight = MeasureHeight(item.bodyHtml) + m_lineGap;
    item.bodyLines = LinesOf(item.bodyHeight - m_lineGap);
    item.headerHtml.clear();
    item.headerHeight = 0;
    item.headerLines = 0;
    item.fullHtml = item.bodyHtml;
}

// Categories are assigned and counted only on the first layout, so parsing a message again does
// not count it twice. Messages without links return early, uncounted and without FLAG_LAID_OUT,
// which is why UpdateUI lays them out on every call.
void HyperlinkImpl::LayoutOne(tag_TextItem& item)
{
    if (item.links.empty()) {
        LayoutPlain(item);
        return;
    }
    const bool first = !(item.flags & FLAG_LAID_OUT);
    _LinkParse(item);
    for (const tag_LinkItem& link : item.links) {
        // The first user link places the portrait, centred on the link's height: with rect[1] 40,
        // rect[3] 60 and a line height of 16, the offset is 50 - 8 = 42.
        if (link.type == LINK_USER) {
            item.portraitOffset[0] = link.rect[0];
            item.portraitOffset[1] = (int)((link.rect[1] + link.rect[3]) / 2 - m_lineHeight / 2);
            break;
        }
    }
    if (!first)
        return;
    // Every message with links is in category 0; kind 0 also joins category 1, and kinds 6 and 12
    // join category 2. A message of kind 0 thus ends with the bits 3.
    item.flags &= ~FLAG_CATEGORIES;
    item.flags |= 1;
    if (item.kind == 0)
        item.flags |= 2;
    if (item.kind == 6 || item.kind == 12)
        item.flags |= 4;
    for (int c = 0; c < kCategories; ++c)
        if (item.flags & (1 << c))
            ++m_categories[c].count;
    item.flags |= FLAG_LAID_OUT;
}

void HyperlinkImpl::UpdateUI(bool relayoutAll)
{
    for (int age = 0; age < m_count; ++age) {
        tag_TextItem* item = GetItem(age);
        if (relayoutAll || !(item->flags & FLAG_LAID_OUT) || item->links.empty()) {
            if (relayoutAll)
                item->flags &= ~FLAG_LAID_OUT;
            // A full relayout takes the old counts back first, because LayoutOne, with the flag
            // cleared, counts the message again.
            if (relayoutAll && !item->links.empty())
                for (int c = 0; c < kCategories; ++c)
                    if (item->flags & (1 << c))
                        --m_categories[c].count;
            LayoutOne(*item);
        }
    }
    // Always needed, since the layouts above left measuring text in the chat field.
    ComposeView();
}

void HyperlinkImpl::GetHtmlTimeText(const tag_TextItem& item, std::string& out) const
{
    out = item.IsContinuation() ? "" : item.timeText;
    // One break for each line of the message keeps the next time level with the next message: a
    // header of one line and a body of two give the time and three breaks. A continuation has
    // neither time nor header and adds breaks for its body alone.
    const int breaks = item.bodyLines + (item.IsContinuation() ? 0 : item.headerLines);
    // A line feed, not a break tag: the text field's markup breaks no line for one.
    out.append((size_t)std::max(breaks, 0), '\n');
}

// Text and times are built in the same pass over the window, so both columns cover the same
// messages.
void HyperlinkImpl::ComposeWindow(int c, std::string& text, std::string& times) const
{
    text.clear();
    times.clear();
    const Category& cat = m_categories[c];
    for (int age = cat.first; age < cat.end && age < m_count; ++age) {
        if (!InCategory(age, c))
            continue;
        const tag_TextItem* item = GetItem(age);
        if (!item->IsContinuation())
            text += item->headerHtml;
        text += item->bodyHtml;
        std::string time;
        GetHtmlTimeText(*item, time);
        times += time;
    }
}

// Used when everything fits or nothing is there: the window covers all ages and the view follows
// the newest message again.
void HyperlinkImpl::ClearView(int c)
{
    Category& cat = m_categories[c];
    cat.scrollable = false;
    cat.newer = false;
    m_bFollowNewest = 1;
    SetClipVisible(m_pLockedLine, false);
    cat.first = 0;
    cat.end = m_count;
}

void HyperlinkImpl::ComposeView()
{
    const int c = Filter();
    Category& cat = m_categories[c];
    float sum = 0;
    int newest = -1, oldest = -1;
    for (int age = 0; age < m_count; ++age) {
        if (!InCategory(age, c))
            continue;
        sum += GetItem(age)->Height();
        newest = age;
        if (oldest < 0)
            oldest = age;
    }
    if (sum <= 0) {
        ClearView(c);
        if (m_scroll)
            m_scroll->Reset();
        SetFieldText(m_pTxtChat, "");
        SetFieldText(m_pTxtTime, "");
        return;
    }
    if (sum > m_maskHeight) {
        cat.scrollable = true;
        if (!cat.newer) {
            float acc = 0;
            cat.end = newest + 1;
            cat.first = oldest;
            // Walks back from the newest until the mask is overfilled, keeping the message that
            // crosses the edge. With a mask of 100 and five messages of 40, the sum reaches 120 at
            // age 2, so the window is 2 to 5.
            for (int age = newest; age >= 0; --age) {
                if (!InCategory(age, c))
                    continue;
                acc += GetItem(age)->Height();
                if (acc > m_maskHeight) {
                    cat.first = age;
                    break;
                }
            }
        } else {
            // A locked view never reaches further back than the category's newest quota.
            int kept = 0, floorAge = oldest;
            for (int age = newest; age >= 0; --age) {
                if (InCategory(age, c) && ++kept == cat.quota) {
                    floorAge = age;
                    break;
                }
            }
            cat.first = std::max(cat.first, floorAge);
            float acc = 0;
            cat.end = newest + 1;
            // A locked view keeps its first message and fills downwards: from age 1, with the same
            // mask and heights, the sum passes 100 at age 3 and end becomes 4.
            for (int age = cat.first; age <= newest; ++age) {
                if (!InCategory(age, c))
                    continue;
                acc += GetItem(age)->Height();
                if (acc > m_maskHeight) {
                    cat.end = age + 1;
                    break;
                }
            }
        }
    } else {
        ClearView(c);
    }
    ShowComposed(c);
}

void HyperlinkImpl::ShowComposed(int c)
{
    Category& cat = m_categories[c];
    std::string text, times;
    ComposeWindow(c, text, times);
    SetFieldText(m_pTxtChat, text);
    if (m_pMenu)
        m_pMenu->SetSWFText(m_pTxtTime, times.c_str(), eng::video::SColor(179, 248, 255, 255));
    else
        SetFieldText(m_pTxtTime, times);
    int newest = -1;
    for (int age = m_count - 1; age >= 0 && newest < 0; --age)
        if (InCategory(age, c))
            newest = age;
    // With end 4 and newest 4, message 4 is still hidden and the locked line shows; with end 5
    // nothing is hidden and the view follows again.
    cat.newer = cat.end <= newest;
    m_bFollowNewest = !cat.newer;
    SetClipVisible(m_pLockedLine, cat.newer);
    const float content = GetClipMember(m_pTxtChat, "textHeight") + 10.0f;
    if (!m_scroll)
        return;
    m_scroll->SetTotalHeight(content);
    // When following, the end of the text is set on the bottom of the mask: content 130 in a mask
    // of 100 puts the text 30 above the mask's top. A locked view keeps its position.
    if (m_bFollowNewest) {
        if (content <= m_maskHeight)
            m_scroll->Reset();
        else
            SetClipMember(m_pTxtChat, "_y", GetClipMember(m_pMask, "_y") - (content - m_maskHeight));
    }
    FollowTextWithTimes();
}

void HyperlinkImpl::FollowTextWithTimes()
{
    if (m_pBgChat && m_pTxtChat)
        SetClipMember(m_pBgChat, "_y", GetClipMember(m_pTxtChat, "_y") + m_timeOffset);
}

// Changes the flags and the line clip but not the window. The next ShowComposed sets newer afresh
// from whether a message is really hidden below.
void HyperlinkImpl::SetLockDisplay(bool lock)
{
    m_categories[Filter()].newer = lock;
    g_bMsgLockDisplay = lock;
    m_bFollowNewest = !lock;
    SetClipVisible(m_pLockedLine, lock);
}

// Skips messages of kind 7 and gives null when none is left. The pointer is into the message's own
// string, so it must not be kept across a new layout or AddItem.
const char* HyperlinkImpl::GetNewestHtmlText()
{
    const int c = Filter();
    for (int age = m_count - 1; age >= 0; --age) {
        tag_TextItem* item = GetItem(age);
        if (InCategory(age, c) && item->kind != 7)
            return item->fullHtml.c_str();
    }
    return nullptr;
}

// Searches from the newest message and takes its first user link that is not the current user;
// without a session nobody is excluded. The result points into the message's link list and lasts
// only as long as that list is unchanged.
HyperlinkImpl::tag_LinkItem* HyperlinkImpl::GetFirstPrivateUserLink()
{
    if (m_categories[1].count == 0)
        return nullptr;
    const CGameSession* session = CGameSession::s_instance.get();
    const vkrn::vkrn_client* client = session ? &session->m_client : nullptr;
    for (int age = m_count - 1; age >= 0; --age) {
        if (!InCategory(age, 1))
            continue;
        for (tag_LinkItem& link : GetItem(age)->links) {
            if (link.type != LINK_USER_ID && link.type != LINK_USER)
                continue;
            if (client && link.userId == client->GetCurUser().m_userId)
                continue;
            return &link;
        }
    }
    return nullptr;
}

// Takes over the callback; a later call replaces it.
void HyperlinkImpl::SetStaticRegionTouched(CallbackFuncBase* callback)
{
    m_staticRegionTouched.reset(callback);
}

// Stops any leftover scroll motion on showing as well as on hiding.
void HyperlinkImpl::Show(bool show)
{
    m_bCoasting = false;
    m_speed = 0;
    DlgBase::Show(show);
}

// Brings the sender details of messages in the current category up to date, for those whose first
// link is a user the client already knows. Without a client the messages stay as they are, but the
// view is still updated.
void HyperlinkImpl::UpdateDisplayItems()
{
    CGameSession* session = CGameSession::s_instance.get();
    vkrn::vkrn_client* client = session ? &session->m_client : nullptr;
    const int c = Filter();
    for (int age = 0; client && age < m_count; ++age) {
        tag_TextItem* item = GetItem(age);
        if (!InCategory(age, c) || item->links.empty() || item->links[0].type != LINK_USER)
            continue;
        tag_LinkItem& sender = item->links[0];
        vkrn::User* user = client->GetUser(sender.userId, false);
        if (!user)
            continue;
        item->portraitName = user->m_portrait.str();
        // An attribute the user record lacks falls back to the message's own value and so counts
        // as unchanged.
        const int honour = user->ExistsGameUserAttr(34) ? (int)user->m_attrs.Get(34).ToUInt() : item->honorValue;
        const int ring = user->ExistsGameUserAttr(38) ? (int)user->m_attrs.Get(38).ToUInt() : item->ringValue;
        const std::string name = user->GetName();
        const std::string guild = user->GetGuildName() ? user->GetGuildName() : "";
        const int flowers = (int)user->m_flowers;
        // Parsing is skipped when nothing compared here has changed; the portrait name is already
        // set above and does not force it.
        if (honour == item->honorValue && ring == item->ringValue && name == sender.text && guild == item->guildName &&
            flowers == item->flowerCount)
            continue;
        item->honorValue = honour;
        item->ringValue = ring;
        sender.text = name;
        sender.userName = name;
        item->guildName = guild;
        item->flowerCount = flowers;
        // A message not yet laid out needs no parse here, because UpdateUI below parses it with
        // the new name.
        if (item->flags & FLAG_LAID_OUT)
            _LinkParse(*item);
    }
    UpdateUI(false);
}
