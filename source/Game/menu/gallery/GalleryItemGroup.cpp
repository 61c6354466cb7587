/*
 * Binds a gallery row and its six item slots to child clips found by path, and puts them in a
 * blank starting state. The row's clip must be set before init runs; init then gives each slot its
 * own clip and runs the slot's init in turn. Afterwards setShowExchangeGroup switches the row
 * between its two looks, and reset returns the row's own fields to their defaults while the slots
 * keep theirs.
 */
#include "Game/menu/gallery/GalleryItemGroup.h"

#include "Game/menu/ClipMember.h"
#include "Game/strings/MenuText.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <cstdio>

namespace {

constexpr int kGroupNotReachedText = 2033;

fplayer::character* GroupUnder(fplayer::character* parent, const char* path)
{
    return parent ? RoradeVO::Find(path, parent) : nullptr;
}

void GroupEmpty(fplayer::character* text)
{
    if (text)
        RoradeVO::SetText(text, "", false);
}

} // namespace

// The menu is stored even without a clip, but the child pointers then stay as they were. A bound
// slot starts with empty texts and its blaze hidden.
void _st_gallery_item::init(BaseMenu* menu)
{
    m_pMenu = menu;
    if (!m_pClip)
        return;
    m_pBtn = GroupUnder(m_pClip, "btn");
    m_pDC = GroupUnder(m_pClip, "displaycallback");
    m_pText = GroupUnder(m_pClip, "text");
    m_pBlaze = GroupUnder(m_pClip, "blaze");
    m_pAdd = GroupUnder(m_pClip, "bgadd01");
    m_pTextNumber = GroupUnder(m_pClip, "textnumber");
    GroupEmpty(m_pText);
    GroupEmpty(GroupUnder(m_pClip, "textdate"));
    GroupEmpty(m_pTextNumber);
    SetClipVisible(m_pBlaze, false);
}

void _st_gallery_item_group::init(BaseMenu* menu)
{
    m_pMenu = menu;
    if (!m_pClip)
        return;
    m_pBtnLeft = GroupUnder(m_pClip, "btn01");
    m_pBtnRight = GroupUnder(m_pClip, "btn02");
    m_pScissor = GroupUnder(m_pClip, "scissor_mask01");
    m_pGroup = GroupUnder(m_pClip, "bggroup");
    m_pReward = GroupUnder(m_pClip, "bgreward");
    m_pTxtSeries = GroupUnder(m_pClip, "bgtitle.txtseries");
    m_pTxtName = GroupUnder(m_pClip, "bgtitle.txtname");
    m_pTrophy = GroupUnder(m_pClip, "bgtitle.bgtrophy");
    m_pLock = GroupUnder(m_pClip, "bgtitle.bglock");
    m_pTxtExplain = GroupUnder(m_pClip, "bgtitle.txtexplain");
    m_pDC = GroupUnder(m_pClip, "displaycallback");
    m_pItemGroup = GroupUnder(m_pClip, "bgitemgroup");
    m_pChange = GroupUnder(m_pClip, "bgchange");
    m_pProductArea = GroupUnder(m_pClip, "bgduihuananniu.bgreward");
    m_pChangeText = GroupUnder(m_pClip, "bgchange.text");
    m_pProductBtn = GroupUnder(m_pClip, "bgduihuananniu.btn");
    for (fplayer::character* arrow : {m_pBtnLeft, m_pBtnRight}) {
        SetClipVisible(arrow, false);
        SetClipFrame(arrow, 0);
    }
    // Slot clips count from one with two digits, so k = 0 binds "bgitems01" and k = 5 binds
    // "bgitems06".
    for (int k = 0; k < kItems; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "bgitems%02d", k + 1);
        m_items[k].m_pClip = GroupUnder(m_pClip, name);
        m_items[k].init(menu);
    }
    SetClipVisible(m_pTrophy, false);
    SetClipVisible(m_pLock, false);
    SetClipFrame(m_pItemGroup, 0);
    SetClipFrame(m_pChange, 2);
    SetClipVisible(GroupUnder(m_pClip, "bgduihuananniu.btnduihuan"), false);
    // Runs after the lookups because it writes through the text pointers they fill in.
    initText();
    // These three calls leave the row in the same state as setShowExchangeGroup(false).
    SetClipVisible(m_pChange, false);
    SetClipVisible(m_pDC, true);
    SetClipVisible(m_pTxtExplain, true);
}

void _st_gallery_item_group::initText()
{
    GroupEmpty(m_pTxtSeries);
    GroupEmpty(m_pTxtName);
    GroupEmpty(m_pTxtExplain);
    if (m_pChangeText)
        RoradeVO::SetText(m_pChangeText, MenuText(kGroupNotReachedText), false);
}

void _st_gallery_item_group::setShowExchangeGroup(bool exchange)
{
    SetClipVisible(m_pChange, exchange);
    SetClipVisible(m_pDC, !exchange);
    SetClipVisible(m_pTxtExplain, !exchange);
}

// Only the clip, the menu and the slots survive. The other child pointers become null, so init has
// to run again before the row's texts and buttons can be reached.
void _st_gallery_item_group::reset()
{
    fplayer::character* clip = m_pClip;
    BaseMenu* menu = m_pMenu;
    // The assignment below overwrites the whole struct, slots included, so they are copied out
    // first, along with their models and flags.
    _st_gallery_item items[kItems];
    for (int k = 0; k < kItems; ++k)
        items[k] = m_items[k];
    *this = _st_gallery_item_group();
    m_pClip = clip;
    m_pMenu = menu;
    for (int k = 0; k < kItems; ++k)
        m_items[k] = items[k];
}
