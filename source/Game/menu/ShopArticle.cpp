/*
 * Lights, labels and hit-tests one shop cell through clip handles that other code fills in, and
 * switches a tab button between its two frames. ShowLight and ClickArticle both end in
 * ShowThePrintTip, which redraws the caption and the two bottom clips from the discount flag. A
 * changed flag shows only at the next of these calls, so set it first. Clicks are decided by
 * comparing the cursor with a clip's bounds in screen pixels.
 */
#include "Game/menu/ShopArticle.h"

#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/strings/StringManager.h"
#include "eng/core/SColor.h"
#include "fplayer/src/fplayer/character.h"

#include <new>
#include <utility>

namespace {

// The price caption on a highlighted cell, and on the others.
const eng::video::SColor kShopArticleCaptionDark(56, 84, 4, 255);
const eng::video::SColor kShopArticleCaptionWhite(255, 255, 255, 255);
constexpr int kShopArticleCaptionText = 1450;
constexpr int kShopArticleDiscountCaptionText = 1451;

// A null text is written as an empty string, so it clears the clip instead of leaving the old
// words.
void ShopArticleText(BaseMenu* menu, fplayer::character* clip, const char* text,
                     eng::video::SColor colour = eng::video::SColor(0))
{
    if (menu && clip)
        menu->SetSWFText(clip, text ? text : "", colour);
}

fplayer::character* ShopArticleChild(fplayer::character* parent, const char* name)
{
    return parent ? RoradeVO::Find(name, parent) : nullptr;
}

} // namespace

_st_article::~_st_article()
{
    delete attached;
}

void _st_article::reset()
{
    // The destructor deletes whatever is attached, so the pointer is swapped out first and the
    // destructor finds null. Rebuilding in place is needed because the cell's copy assignment is
    // deleted.
    Attachment* keep = nullptr;
    std::swap(keep, attached);
    this->~_st_article();
    new (this) _st_article();
}

// The flag and the cell's visibility change together here. A new cell counts as disabled, but its
// clip keeps its own visibility until the first call.
void _st_article::Enable(bool enable)
{
    m_enabled = enable;
    SetClipVisible(cell, enable);
}

bool _st_article::HitTest(fplayer::character* clip, const RoradeVO::Cursor& cursor)
{
    // Only the clip's own visible flag is read, so a hidden parent has to be ruled out by the
    // caller.
    if (!clip || !clip->m_visible)
        return false;
    fplayer::rect r;
    clip->get_bound(&r);
    // The bounds are relative to the parent, whose world matrix carries them to the stage; a clip
    // without a parent uses them as they are.
    if (fplayer::character* parent = clip->get_parent())
        parent->get_world_matrix().transform(&r);
    // Flash bounds are in twips, 20 to the pixel: an m_x_min of 400 is a left edge of 20.
    const float left = r.m_x_min / 20.0f, right = r.m_x_max / 20.0f;
    const float top = r.m_y_min / 20.0f, bottom = r.m_y_max / 20.0f;
    return cursor.x >= left && cursor.x <= right && cursor.y >= top && cursor.y <= bottom;
}

bool _st_article::IsArticleClicked(int, const RoradeVO::Cursor& cursor) const
{
    return HitTest(btnShop, cursor);
}

bool _st_article::IsBuyClicked(int, const RoradeVO::Cursor& cursor) const
{
    return HitTest(btnBuy, cursor);
}

void _st_article::SetBuyBtnVisible(bool visible)
{
    SetClipVisible(btnBuy, visible);
}

void _st_article::StopBuyButtonAim(RoradeVO*, int frame)
{
    StopClipOnFrame(bgBuy, frame);
}

void _st_article::SetTxtBuyInfo(BaseMenu* textMenu, const char* info)
{
    ShopArticleText(textMenu, txtPrepaidBuy, info);
    ShopArticleText(textMenu, ShopArticleChild(cell, "txtprepaidbuy01"), info);
}

void _st_article::SetTxtAttrInfo(BaseMenu* textMenu, const char* info)
{
    // Both clips are looked up by name under the cell at each call, so the stored attribute
    // handles need not be set. Only the first is made visible.
    fplayer::character* attribute = ShopArticleChild(cell, "txtattribute");
    ShopArticleText(textMenu, attribute, info);
    SetClipVisible(attribute, true);
    ShopArticleText(textMenu, ShopArticleChild(cell, "txtattribute01"), info);
}

void _st_article::SetPriceType(int type)
{
    const int frame = type == 3 ? 1 : 0;
    StopClipOnFrame(bgMoney01, frame);
    StopClipOnFrame(bgMoney02, frame);
}

void _st_article::ShowLight(bgordercard state)
{
    // The state is the index into lights: ORDERCARD_SELECTED shows lights[2], hides the other
    // three and leaves the caption white.
    for (int k = 0; k < 4; ++k)
        SetClipVisible(lights[k], k == int(state));
    ShowThePrintTip(m_discount, state == ORDERCARD_LIGHT);
}

void _st_article::ClickArticle(int controller, const RoradeVO::Cursor& cursor)
{
    // A miss puts the cell back to its ORDERCARD_SHOP look but does not hide blaze; ResetArticle
    // does that.
    const bool hit = IsArticleClicked(controller, cursor);
    if (hit)
        SetClipVisible(blaze, true);
    SetClipVisible(lights[ORDERCARD_LIGHT], hit);
    SetClipVisible(lights[ORDERCARD_SHOP], !hit);
    SetClipVisible(lights[ORDERCARD_SELECTED], false);
    SetClipVisible(lights[ORDERCARD_PRESSED], false);
    ShowThePrintTip(m_discount, hit);
}

void _st_article::ShowThePrintTip(bool discount, bool highlighted)
{
    if (!menu)
        return;
    const char* caption = CStringManager::GetString(discount ? kShopArticleDiscountCaptionText : kShopArticleCaptionText);
    ShopArticleText(menu, txtCostPrice, caption, highlighted ? kShopArticleCaptionDark : kShopArticleCaptionWhite);
    StopClipOnFrame(bgOttom01, highlighted ? 1 : 0);
    StopClipOnFrame(bgOttom02, highlighted ? 1 : 0);
}

void _st_article::ResetArticle(bool resetPreview, bool hideBlood)
{
    if (resetPreview)
        preview = ModelInfo();
    SetClipVisible(blaze, false);
    SetClipVisible(btnShop, true);
    // A btn01 standing on frame 2 is left there; any other frame goes back to 0.
    if (btn01 && btn01->get_current_frame() != 2)
        StopClipOnFrame(btn01, 0);
    if (hideBlood && !keepBlood)
        SetClipVisible(bgBloodGroup, false);
}

// Plain assignment is enough here, since a tab owns none of the objects it points to.
void _st_table::reset()
{
    *this = _st_table();
}

void _st_table::ResetTable()
{
    StopClipOnFrame(tab, 0);
}

void _st_table::ClickTable()
{
    StopClipOnFrame(tab, 1);
}
