/*
 * Runs a small box with one yes button that stays up for a channel reward until the player clicks
 * it. ShowAchievement fills the reward lines and sets m_armed; while that flag is up, Update keeps
 * the top-up group in view in place of the VIP group, and a click on the button clears it and
 * hides the box. ShowVipMsg leaves the box alone and passes the request on to the menu bar.
 */
#include "Game/menu/DlgMsgVipBox.h"

#include "Game/game/Game.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/DlgUnlockAchievement.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/StringManager.h"

#include <cstdio>

namespace {

constexpr int kVipBoxYesText = 105;

} // namespace

DlgMsgVipBox::DlgMsgVipBox(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent) {}

bool DlgMsgVipBox::Init()
{
    DlgBase::Init();
    m_btnYes = FindUnder("btnYes01");
    SetClipFrame(m_btnYes, 0);
    m_topUpGroup = FindUnder("bgtopupgroup");
    m_vipGroup = FindUnder("bgvipgroup");
    SetClipVisible(m_topUpGroup, false);
    SetClipVisible(m_vipGroup, false);
    // Clip names count from 1 with two digits, so slot 0 is txttopupinfo01. Without the top-up
    // group the slots stay null, and ShowAchievement skips null slots.
    for (int i = 0; i < kTopUpLines; ++i) {
        m_topUpLines[i] =
            m_topUpGroup ? FindUnder(NumberedName("txttopupinfo%02d", i + 1).c_str(), m_topUpGroup) : nullptr;
    }
    _InitText();
    Show(false);
    return true;
}

void DlgMsgVipBox::_InitText()
{
    if (m_btnYes)
        SetText(FindUnder("textbtn", m_btnYes), CStringManager::GetString(kVipBoxYesText));
    if (m_vipGroup) {
        SetText(FindUnder("txtvip01", m_vipGroup), CStringManager::GetString(177));
        SetText(FindUnder("txtvip03", m_vipGroup), CStringManager::GetString(1200));
    }
    if (m_topUpGroup) {
        SetText(FindUnder("txttopup01", m_topUpGroup), CStringManager::GetString(750));
        SetText(FindUnder("txttopup02", m_topUpGroup), CStringManager::GetString(751));
    }
}

void DlgMsgVipBox::Show(bool show)
{
    // Only the fixed captions are looked up again here; the three reward lines are left as
    // ShowAchievement wrote them.
    if (show)
        _InitText();
    DlgBase::Show(show);
}

void DlgMsgVipBox::Update(int ms)
{
    DlgBase::Update(ms);
    if (!m_armed)
        return;
    SetClipVisible(m_vipGroup, false);
    SetClipVisible(m_topUpGroup, true);
}

void DlgMsgVipBox::ShowVipMsg(std::string, std::string, MenuBar* bar)
{
    m_menuBar = bar;
    if (bar)
        bar->ShowVIP();
}

void DlgMsgVipBox::ShowAchievement(std::string& line1, std::string& line2, std::string& line3,
                                   DlgUnlockAchievement* popup)
{
    m_popup = popup;
    const std::string* lines[kTopUpLines] = {&line1, &line2, &line3};
    for (int i = 0; i < kTopUpLines; ++i)
        if (m_topUpLines[i])
            SetText(m_topUpLines[i], lines[i]->c_str());
    m_armed = true;
    if (Game::IsHaveInstance())
        Game::getInstance()->m_bRewardNews = true;
    if (popup)
        popup->CallbackCloseChannelReward();
}

bool DlgMsgVipBox::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (InputClosed())
        return false;
    if (ch && ch == m_btnYes)
        SetClipFrame(m_btnYes, 1);
    return true;
}

bool DlgMsgVipBox::onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    // A drag counts as a press, so a finger sliding onto the button also switches it to its
    // pressed frame.
    return onPressed(path, ch, controller, cursor);
}

bool DlgMsgVipBox::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (InputClosed())
        return false;
    if (ch && ch == m_btnYes)
        SetClipFrame(m_btnYes, 0);
    return true;
}

bool DlgMsgVipBox::onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                           const RoradeVO::Cursor& cursor)
{
    return onReleased(path, ch, controller, cursor);
}

bool DlgMsgVipBox::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (InputClosed())
        return false;
    // An unarmed click is consumed but closes nothing. Disarming comes with the hide, so that
    // Update stops forcing the top-up group.
    if (ch && ch == m_btnYes && m_armed) {
        m_armed = false;
        Show(false);
    }
    return true;
}
