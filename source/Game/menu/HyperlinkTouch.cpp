// Touches on the rich-text list: drags that scroll and grow the displayed window, coasting
// after a flick, clicks on links and portraits; and the portraits drawn over the list.
#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/Display.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/HyperlinkImpl.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/MenuWGM.h"
#include "Game/menu/ScrollBase.h"
#include "Game/menu/TrophyDisplay.h"
#include "eng/IDevice.h"
#include "eng/os/Timer.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/IVideoDriver.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/vkrn_client.h"

#include <algorithm>
#include <cmath>

extern const char* g_strUserIconAddr;
extern const char* g_strSystemIconAddr;
extern const char* g_strSystemLoveIconAddr;
extern const char* g_strGuildIconAddr;
extern const char* g_strNpcIconAddr;


namespace {

// A stage point (units) in a clip's own coordinates (units).
fplayer::point ToLocal(fplayer::character* clip, float x, float y)
{
    fplayer::matrix inverse;
    inverse.set_inverse(clip->get_world_matrix());
    fplayer::point local;
    inverse.transform(&local, fplayer::point(x * 20, y * 20));
    return fplayer::point(local.m_x / 20, local.m_y / 20);
}

// A point of a clip (units) on the screen (pixels).
eng::core::position2d<int> ToScreen(fplayer::character* clip, float x, float y)
{
    fplayer::point stage;
    clip->get_world_matrix().transform(&stage, fplayer::point(x * 20, y * 20));
    return eng::core::position2d<int>((int)(res_2_screen_offset_X_swf + stage.m_x / 20 * scaling_X_swf + 0.5f),
                                      (int)(res_2_screen_offset_Y_swf + stage.m_y / 20 * scaling_Y_swf + 0.5f));
}

} // namespace

HyperlinkImpl::tag_LinkItem* HyperlinkImpl::tag_TextItem::OnClick(float x, float y, HyperlinkImpl* list)
{
    const size_t start = IsContinuation() ? (size_t)HeaderLinks() : 0;
    for (size_t i = start; i < links.size(); ++i) {
        tag_LinkItem& link = links[i];
        if (x < link.rect[0] || x > link.rect[2] || y < link.rect[1] || y > link.rect[3])
            continue;
        if (link.handler)
            link.handler(link, list);
        if (link.IsOneShot())
            for (tag_LinkItem& other : links)
                if (other.IsOneShot())
                    other.used = true;
        return &link;
    }
    return nullptr;
}

float HyperlinkImpl::OffsetOf(int target) const
{
    const int c = Filter();
    const Category& cat = m_categories[c];
    float offset = 0;
    for (int age = cat.first; age < cat.end && age < target; ++age)
        if (InCategory(age, c))
            offset += GetItem(age)->Height();
    return offset;
}

void HyperlinkImpl::_GetTouchRegion(const tag_TextItem& item, const tag_LinkItem& link, eng::core::rect<int>& out)
{
    out = eng::core::rect<int>();
    if (!m_pTxtChat)
        return;
    float offset = 0;
    for (int age = 0; age < m_count; ++age)
        if (GetItem(age) == &item)
            offset = OffsetOf(age);
    out.UpperLeftCorner = ToScreen(m_pTxtChat, (float)link.rect[0], offset + link.rect[1]);
    out.LowerRightCorner = ToScreen(m_pTxtChat, (float)link.rect[2], offset + link.rect[3]);
}

bool HyperlinkImpl::onPressed(char* path, const fplayer::character* ch, int controller,
                              const RoradeVO::Cursor& cursor)
{
    if (!ch || ch != m_pBtnScroll)
        return false;
    if (m_scroll)
        m_scroll->onPressed(path, ch, controller, cursor);
    m_bDragging = 0;
    m_pressCursor = cursor;
    m_lastCursor = cursor;
    m_lastTime = eng::os::Timer::getRealTime();
    m_speed = 0;
    m_bCoasting = false;
    return true;
}

bool HyperlinkImpl::onDragged(char* path, const fplayer::character* ch, int controller,
                              const RoradeVO::Cursor& cursor)
{
    if (!ch || ch != m_pBtnScroll)
        return false;
    if (m_scroll)
        m_scroll->onDragged(path, ch, controller, cursor);
    UpdateDragPos(cursor);
    return true;
}

bool HyperlinkImpl::onReleased(char* path, const fplayer::character* ch, int controller,
                               const RoradeVO::Cursor& cursor)
{
    if (!ch || ch != m_pBtnScroll)
        return false;
    if (m_scroll)
        m_scroll->onReleased(path, ch, controller, cursor);
    m_releaseCursor = cursor;
    m_bCoasting = true;
    return true;
}

bool HyperlinkImpl::ExtendOlder(int c, float v)
{
    Category& cat = m_categories[c];
    int older = cat.first - 1;
    while (older >= 0 && !InCategory(older, c))
        --older;
    if (older < 0) {
        // The window starts at the oldest message: the content stops at the mask's top.
        if (v > m_top)
            SetClipMember(m_pTxtChat, "_y", m_top);
        return false;
    }
    if (!m_scroll || !m_scroll->IsTop(2))
        return false;
    cat.first = older;
    const float y = v - GetItem(older)->Height();
    SetClipMember(m_pTxtChat, "_y", y);
    int last = cat.end - 1;
    while (last > cat.first && !InCategory(last, c))
        --last;
    const float h = m_scroll->GetTotalHeight() - 10.0f;
    if (last > cat.first && h + 10 + y - GetItem(last)->Height() >= m_bottom)
        cat.end = last;
    return true;
}

bool HyperlinkImpl::ExtendNewer(int c, float v)
{
    Category& cat = m_categories[c];
    int newer = cat.end;
    while (newer < m_count && !InCategory(newer, c))
        ++newer;
    if (newer >= m_count || !m_scroll || !m_scroll->IsBottom(-2))
        return false;
    cat.end = newer + 1;
    int first = cat.first;
    while (first < cat.end && !InCategory(first, c))
        ++first;
    const float height = first < cat.end ? GetItem(first)->Height() : 0;
    if (first + 1 < cat.end && v + height <= m_top) {
        cat.first = first + 1;
        SetClipMember(m_pTxtChat, "_y", v + height);
    }
    return true;
}

void HyperlinkImpl::UpdateDragPos(const RoradeVO::Cursor& cursor)
{
    m_bDragging = 1;
    const float previousY = m_lastCursor.y;
    m_lastCursor = cursor;
    const uint32_t now = eng::os::Timer::getRealTime();
    const int c = Filter();
    if (!m_categories[c].scrollable) {
        m_lastTime = now;
        return;
    }
    if (!m_bCoasting) {
        const uint32_t elapsed = now - m_lastTime;
        m_speed = elapsed > 0 ? (cursor.y - previousY) / (float)elapsed : 0;
    }
    m_lastTime = now;
    const float v = GetClipMember(m_pTxtChat, "_y");
    const bool changed = cursor.y > previousY ? ExtendOlder(c, v) : ExtendNewer(c, v);
    if (!changed)
        return;
    if (m_scroll)
        m_scroll->ResetDragged();
    std::string text, times;
    ComposeWindow(c, text, times);
    SetFieldText(m_pTxtChat, text);
    SetFieldText(m_pTxtTime, times);
    if (m_scroll)
        m_scroll->SetTotalHeight(GetClipMember(m_pTxtChat, "textHeight") + 10.0f);
    m_lastY = cursor.y;
    int newest = -1;
    for (int age = m_count - 1; age >= 0 && newest < 0; --age)
        if (InCategory(age, c))
            newest = age;
    m_categories[c].newer = m_categories[c].end <= newest;
    m_bFollowNewest = !m_categories[c].newer;
    SetClipVisible(m_pLockedLine, m_categories[c].newer);
}

void HyperlinkImpl::UpdateAutoScroll()
{
    if ((int)std::fabs(m_speed) == 0) {
        m_speed = 0;
        m_bCoasting = false;
        return;
    }
    const uint32_t now = eng::os::Timer::getRealTime();
    const float elapsed = (float)(uint32_t)(now - m_lastTime);
    const float slower = m_speed > 0 ? m_speed - 0.02f : m_speed + 0.02f;
    m_speed = (slower > 0) == (m_speed > 0) ? slower : 0;
    m_releaseCursor.y += elapsed * m_speed;
    if (m_scroll)
        m_scroll->UpdateDragPos(m_releaseCursor, m_pBtnScroll);
    UpdateDragPos(m_releaseCursor);
}

void HyperlinkImpl::Update(int ms)
{
    if (m_bCoasting)
        UpdateAutoScroll();
    if (m_scroll)
        m_scroll->Update(ms);
    FollowTextWithTimes();
}

bool HyperlinkImpl::ClickLinks(const RoradeVO::Cursor& cursor)
{
    const fplayer::point local = ToLocal(m_pTxtChat, cursor.x, cursor.y);
    const int c = Filter();
    const Category& cat = m_categories[c];
    float offset = 0;
    for (int age = cat.first; age < cat.end && age < m_count; ++age) {
        if (!InCategory(age, c))
            continue;
        tag_TextItem* item = GetItem(age);
        if (item->OnClick(local.m_x, local.m_y - offset, this))
            return true;
        offset += item->Height();
    }
    return false;
}

bool HyperlinkImpl::ClickPortraits(const RoradeVO::Cursor& cursor)
{
    const int sx = (int)(res_2_screen_offset_X_swf + cursor.x * scaling_X_swf + 0.5f);
    const int sy = (int)(res_2_screen_offset_Y_swf + cursor.y * scaling_Y_swf + 0.5f);
    const int c = Filter();
    const Category& cat = m_categories[c];
    for (int age = cat.first; age < cat.end && age < m_count; ++age) {
        tag_TextItem* item = GetItem(age);
        if (!InCategory(age, c) || item->IsContinuation())
            continue;
        const int* r = item->portraitRect;
        if (sx < r[0] || sx > r[2] || sy < r[1] || sy > r[3])
            continue;
        const size_t leading = std::min((size_t)item->HeaderLinks(), item->links.size());
        for (size_t i = 0; i < leading; ++i) {
            tag_LinkItem& link = item->links[i];
            if (link.type != LINK_USER && link.type != LINK_USER_ID)
                continue;
            eng::core::rect<int> at;
            _GetTouchRegion(*item, link, at);
            if (CGM* cgm = CGM::s_instance.get())
                cgm->AddFriend(at, link.userId, link.userName.c_str(), this, false, false);
        }
        return true;
    }
    return false;
}

bool HyperlinkImpl::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (!ch || ch != m_pBtnScroll)
        return false;
    if (m_scroll && m_scroll->IsScroll(true))
        return false;
    if (m_pTxtChat && m_categories[Filter()].end > m_categories[Filter()].first) {
        if (!ClickLinks(m_pressCursor))
            ClickPortraits(m_pressCursor);
    }
    m_bDragging = 0;
    return true;
}

void HyperlinkImpl::displayCallback(int, int, int, int, int, eng::video::SColor*)
{
    if (!m_pTxtChat)
        return;
    const int side = (int)(scaling_Y_swf * (2 * m_lineHeight + 1.5f * m_lineGap) + 0.5f);
    const int inset = (int)(scaling_Y_swf * 5 + 0.5f);
    eng::core::rect<int> clip(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    if (m_scroll)
        m_scroll->AdjustClip(clip);
    eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
    IconMgr* icons = IconMgr::s_instance.get();
    CGameSession* session = CGameSession::s_instance.get();
    vkrn::vkrn_client* client = session ? &session->m_client : nullptr;
    const int c = Filter();
    const Category& cat = m_categories[c];
    float offset = 0;
    for (int age = cat.first; age < cat.end && age < m_count; ++age) {
        if (!InCategory(age, c))
            continue;
        tag_TextItem* item = GetItem(age);
        const float itemOffset = offset;
        offset += item->Height();
        if (item->IsContinuation())
            continue;
        const eng::core::position2d<int> at =
            ToScreen(m_pTxtChat, (float)item->portraitOffset[0], itemOffset + item->portraitOffset[1]);
        int* r = item->portraitRect;
        r[0] = std::max(0, (int)((at.X - side) * 0.5f + 0.5f));
        r[1] = at.Y;
        r[2] = r[0] + side;
        r[3] = r[1] + side;

        const tag_LinkItem* first = item->links.empty() ? nullptr : &item->links[0];
        const char* icon;
        if (item->kind == 1 && item->subKind == 211)
            icon = g_strNpcIconAddr;
        else if (item->kind == 12)
            icon = g_strGuildIconAddr;
        else if (item->kind == 8)
            icon = item->subKind == 209 ? g_strSystemLoveIconAddr : g_strSystemIconAddr;
        else {
            if (item->portraitName.empty() && first && first->type == LINK_USER && client)
                if (vkrn::User* user = client->GetUser(first->userId, false))
                    item->portraitName = user->m_portrait.str();
            if (item->portraitName.empty())
                item->portraitName = g_strUserIconAddr;
            icon = item->portraitName.c_str();
        }
        RenderIcon* record = icons ? icons->AddIcon(icon, false) : nullptr;
        if ((!record || !record->texture) && icons)
            record = icons->AddIcon(g_strUserIconAddr, false);
        if (record && record->texture && driver) {
            const eng::core::rect<int> dest(r[0] + inset, r[1] + inset, r[2] - inset, r[3] - inset);
            eng::video::C2DDriver::draw2DImage(driver, record->texture, dest, record->srcRect, &clip, nullptr, false);
        }
        if (item->subKind != 209 && first)
            ShowUserTrophyIcon(first->userId, r[0], r[1], side, side, m_pMask, true);
    }
}
