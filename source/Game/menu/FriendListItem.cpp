/*
 * Ties one entry of a friend grid or of the hall panel to its clips and fills its texts, gender
 * mark and buttons. One of the three binders has to run first: it stores the menu that draws the
 * text and looks up the child clips by name. The later calls work on what was stored, and a child
 * that was not looked up stays null.
 */
#include "Game/menu/FriendListItem.h"

#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/strings/StringManager.h"
#include "eng/core/SColor.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <initializer_list>

namespace {

constexpr int kFriendItemInviteText = 539;
constexpr int kFriendItemRecommendAddText = 499;

// The null parent check lets lookups be chained: with no chat or invite button, the search for its
// caption yields null too.
fplayer::character* FriendItemChild(const char* name, fplayer::character* parent)
{
    return parent ? RoradeVO::Find(name, parent) : nullptr;
}

} // namespace

// Starts from a fresh entry, so binding again also drops the user, the rectangle and the press
// flags and sets m_bWhisperMode back to true. The recommended form leaves the item background,
// state icon and game icon callback null.
void _st_Item::Bind(fplayer::character* clip, BaseMenu* menu, bool recommend)
{
    *this = _st_Item();
    m_pMenu = menu;
    m_pClip = clip;
    if (!recommend) {
        m_pBgItem = FriendItemChild("bgItem", clip);
        // A layout without a background of its own uses the whole entry clip in that role.
        if (!m_pBgItem)
            m_pBgItem = clip;
        m_pStateIcon = FriendItemChild("bgchatsi", clip);
        m_pGameIconCallback = FriendItemChild("displaycallback_gameicon", clip);
    }
    m_pBgLabel = FriendItemChild("bglabel", clip);
    m_pDisplayCallback = FriendItemChild("displaycallback", clip);
    m_pTxtName = FriendItemChild("txtname", clip);
    m_pTxtState = FriendItemChild("txtstate", clip);
    m_pAddFriend = FriendItemChild("addfriend", clip);
    m_pBgPressed = FriendItemChild("bgmyfriendyellow", clip);
    m_pBgOnline = FriendItemChild("bgmyfriendblue", clip);
    m_pBgOffline = FriendItemChild("bgmyfriendgray", clip);
    m_pBgVip = FriendItemChild("bgvip", clip);
    m_pBtnChat = FriendItemChild("bgchat", clip);
    m_pTxtChat = FriendItemChild("text", m_pBtnChat);
    m_pBtnInvite = FriendItemChild("btninvite", clip);
    m_pTxtInvite = FriendItemChild("text", m_pBtnInvite);
    SetClipFrame(m_pAddFriend, 0);
    SetClipFrame(m_pBtnInvite, 0);
    SetClipFrame(m_pStateIcon, 0);
    for (fplayer::character* hidden : {m_pBgLabel, m_pBgVip, m_pBtnChat, m_pBgPressed, m_pBgOnline})
        SetClipVisible(hidden, false);
    SetClipVisible(m_pBgOffline, true);
    if (recommend)
        SetClipVisible(m_pTxtState, false);
}

void _st_Item::Init(fplayer::character* clip, BaseMenu* menu)
{
    if (clip)
        Bind(clip, menu, false);
}

void _st_Item::InitRecommend(fplayer::character* clip, BaseMenu* menu)
{
    if (clip)
        Bind(clip, menu, true);
}

// Binds fewer clips than Bind: the state text, chat and invite members stay null, and Text skips
// them.
void _st_Item::InitInHall(fplayer::character* clip, BaseMenu* menu)
{
    if (!clip)
        return;
    *this = _st_Item();
    m_pMenu = menu;
    m_pClip = clip;
    m_pBtnIcon = FriendItemChild("btnIcon", clip);
    SetClipVisible(m_pBtnIcon, false);
    m_pBgItem = FriendItemChild("bgItem", clip);
    if (!m_pBgItem)
        m_pBgItem = clip;
    SetClipFrame(m_pBgItem, 0);
    m_pDisplayCallback = FriendItemChild("displaycallback", clip);
    m_pTxtName = FriendItemChild("txtname", clip);
    m_pAddFriend = FriendItemChild("addfriend", clip);
    SetClipFrame(m_pAddFriend, 0);
    m_pBgVip = FriendItemChild("bgvip", clip);
    SetClipVisible(m_pBgVip, false);
}

void _st_Item::Text(fplayer::character* ch, const char* text) const
{
    if (m_pMenu && ch)
        m_pMenu->SetSWFText(ch, text ? text : "", eng::video::SColor(0));
}

void _st_Item::ClearTexts(int inviteText)
{
    Text(m_pTxtName, "");
    Text(m_pTxtState, "");
    Text(m_pTxtChat, "");
    Text(m_pTxtInvite, CStringManager::GetString(inviteText));
    SetClipVisible(m_pBgVip, false);
}

void _st_Item::initText()
{
    ClearTexts(kFriendItemInviteText);
}

void _st_Item::initRecommendText()
{
    ClearTexts(kFriendItemRecommendAddText);
}

// The state clip decides how far this goes: a hall entry, bound without one, gets only its name,
// while elsewhere writing the state also hides the chat button.
void _st_Item::setText(const std::string&, const std::string& name, const std::string& state)
{
    Text(m_pTxtName, name.c_str());
    if (m_pTxtState) {
        Text(m_pTxtState, state.c_str());
        SetClipVisible(m_pBtnChat, false);
    }
}

void _st_Item::setEmptyText()
{
    initText();
    setText("", "", "");
}

// Looked up on each call instead of being stored; an entry not yet bound has no menu and yields
// null.
fplayer::character* _st_Item::GenderMark() const
{
    return m_pMenu ? FriendItemChild("bggender", m_pClip) : nullptr;
}

void _st_Item::initGender()
{
    SetClipVisible(GenderMark(), false);
}

void _st_Item::setGender(int gender)
{
    fplayer::character* mark = GenderMark();
    if (!mark)
        return;
    // For 2, bgwomen is shown and bgman hidden before the mark itself appears; for 0 only the mark
    // is hidden and its two children keep their last state.
    const bool shown = gender == 1 || gender == 2;
    if (shown) {
        SetClipVisible(FriendItemChild("bgman", mark), gender == 1);
        SetClipVisible(FriendItemChild("bgwomen", mark), gender == 2);
    }
    SetClipVisible(mark, shown);
}

void _st_Item::SetIconAddFriendVisible(bool visible)
{
    SetClipVisible(m_pAddFriend, visible);
    SetClipVisible(m_pBtnInvite, visible);
}
