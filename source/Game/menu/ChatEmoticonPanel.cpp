// The emoticon palette in place of the keyboard: two tabs, the scrolled columns of icons, delete
// and done. A plain emoticon adds its name to the text being written; an effect emoticon is sent
// at once (a targeted one only to the whisper target); a priced one asks first.
#include "Game/menu/DlgChatControl.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/game/MoneyChecks.h"
#include "Game/menu/BaseMenu.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgChatText.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <cstdio>
#include <string>

namespace {
// Height of the panel layout in its own units, scaled to the screen in ShowExpression.
constexpr float kLayoutHeight = 640.0f;
// UI texts: the tabs, the price question and "everyone".
constexpr int kTextTabPlain = 1178, kTextTabEffects = 1179, kTextPriceQuestion = 1180, kTextEveryone = 1191;

DlgChatText* PaletteChatBar()
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<DlgChatText*>(cgm->GetDlg(CGM::DLG_CHAT_TEXT)) : nullptr;
}

// True only when the icon manager returns a render icon for the row. TouchedExpression uses it to
// ignore a tap on an emoticon that has no picture.
bool IconCached(const ChatExpression& row)
{
    IconMgr* icons = IconMgr::s_instance.get();
    return icons && icons->GetRenderIcon(DlgChatControl::ExpressionIcon(row).c_str()) != nullptr;
}
} // namespace

// Finds the palette's clips by name, so m_pEmoticonPanel and m_pInputList must be set before. Clip
// names count from 01 while the arrays count from 0: tab 0 is "bgexpression01" and column 0 is
// "bgface01".
void DlgChatControl::BindExpressionPanel()
{
    fplayer::character* panel = m_pEmoticonPanel;
    m_pSwitchEmoticonIcon = RoradeVO::Find("btnswitching.bgexpression", m_pInputList);
    m_pSwitchKeyboardIcon = RoradeVO::Find("btnswitching.bgkeyboard", m_pInputList);
    for (int t = 0; t < 2; ++t) {
        char name[32];
        std::snprintf(name, sizeof name, "bgexpression%02d", t + 1);
        m_emoticonTabs[t].tab = RoradeVO::Find(name, panel);
        m_emoticonTabs[t].button = RoradeVO::Find("btn", m_emoticonTabs[t].tab);
        m_emoticonTabs[t].text = RoradeVO::Find("text", m_emoticonTabs[t].tab);
    }
    m_pBtnEmoticonScroll = RoradeVO::Find("btnscroll", panel);
    m_pBtnDelete = RoradeVO::Find("btndelete", panel);
    m_pBtnDone = RoradeVO::Find("btndone", panel);
    // InitExpressionList carries this touch area across each reset of the book, so setting it once
    // here is enough.
    m_expressionBook.m_pTouchArea = m_pBtnEmoticonScroll;
    m_expressionColumns.assign(kExpressionColumns, {});
    for (int i = 0; i < kExpressionColumns; ++i) {
        char name[48];
        std::snprintf(name, sizeof name, "bgfacegroup.bgface%02d", i + 1);
        m_expressionColumns[size_t(i)].init(RoradeVO::Find(name, panel));
    }
    if (m_pMenu) {
        m_pMenu->SetSWFText(m_emoticonTabs[0].text, CStringManager::GetString(kTextTabPlain), eng::video::SColor(0));
        m_pMenu->SetSWFText(m_emoticonTabs[1].text, CStringManager::GetString(kTextTabEffects), eng::video::SColor(0));
    }
}

void DlgChatControl::RefreshExpressionTabs()
{
    for (int t = 0; t < 2; ++t)
        StopClipOnFrame(m_emoticonTabs[t].tab, t == m_expressionTab ? 1 : 0);
}

// With showPanel the palette follows the icon: it opens when the keyboard icon is displayed and
// closes when the emoticon icon is. Without showPanel the palette and its tabs are hidden
// whichever icon is chosen, which is how sending an effect and the done button close it.
void DlgChatControl::SetExpressionIconVisible(bool emoticonIcon, bool showPanel)
{
    SetClipVisible(m_pSwitchEmoticonIcon, emoticonIcon);
    SetClipVisible(m_pSwitchKeyboardIcon, !emoticonIcon);
    if (showPanel) {
        ShowExpression(!emoticonIcon);
        return;
    }
    SetClipVisible(m_pEmoticonPanel, false);
    for (const _st_emoticon_tab& tab : m_emoticonTabs)
        SetClipVisible(tab.tab, false);
    RefreshExpressionTabs();
    GetChannelExpression(m_curChannel);
}

// Only opening reports a height. The code that closes the palette through SendExpression or the
// done button calls OnKeyboardHeightChange(0) itself.
void DlgChatControl::ShowExpression(bool show)
{
    if (!m_pEmoticonPanel)
        return;
    // The height runs from the panel's top to the bottom of the layout, and the screen offset
    // cancels out. With scale 1.5, offset 20 and panel top 400 it is 980 - 620 = 360; adding 0.5
    // makes the cast round instead of cut.
    if (show)
        OnKeyboardHeightChange(int(res_2_screen_offset_Y_swf + scaling_Y_swf * kLayoutHeight -
                                   (res_2_screen_offset_Y_swf + scaling_Y_swf * m_emoticonPanelY) + 0.5f));
    SetClipVisible(m_pEmoticonPanel, show);
    for (const _st_emoticon_tab& tab : m_emoticonTabs)
        SetClipVisible(tab.tab, show);
    RefreshExpressionTabs();
    GetChannelExpression(m_curChannel);
}

// Returns an index into m_channelExpressions, not a table row, or -1 when the tap hits no button,
// an unfilled cell or an emoticon without an icon.
int DlgChatControl::TouchedExpression(const RoradeVO::Cursor& cursor)
{
    const int first = m_expressionBook.m_firstItemIdx;
    for (int i = 0; i < int(m_expressionColumns.size()); ++i) {
        const _st_res_expressionItem& column = m_expressionColumns[size_t(i)];
        if (!column.column || !column.column->m_visible)
            continue;
        for (int j = 0; j < int(column.cells.size()); ++j) {
            fplayer::character* button = column.cells[size_t(j)].button;
            if (!button || !IsCursorOnChr(button, 0, cursor))
                continue;
            // Cells fill column by column, starting at the first scrolled column. If a column held
            // 3 cells, cell 1 of visible column 1 with first column 2 would give 1 + (1 + 2) * 3 =
            // 10.
            const int index = j + (i + first) * kExpressionCells;
            if (index < 0 || index >= int(m_channelExpressions.size()))
                return -1;
            return IconCached(*m_channelExpressions[size_t(index)].row) ? index : -1;
        }
    }
    return -1;
}

// A free emoticon goes straight to SendExpression; a priced one opens a question whose answer
// arrives in CallbackUseChargeExp. An index of -1 from TouchedExpression is ignored here.
void DlgChatControl::UseExpression(int index)
{
    DlgChatText* bar = PaletteChatBar();
    if (index < 0 || index >= int(m_channelExpressions.size()) || !bar)
        return;
    // Kept in a member because the price question is answered after this method has returned.
    m_selectedExpression = index;
    const _st_expression_info& info = m_channelExpressions[size_t(index)];
    const ChatExpression& row = *info.row;
    if (row.flags & kExpressionFree) {
        SendExpression();
        return;
    }
    const uint32_t price = ExpressionPrice(row);
    if (price < 1)
        return;
    CGM* cgm = CGM::s_instance.get();
    auto* box = cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr;
    if (!box)
        return;
    const std::string priceText = GetMoneyTextOrAvatarName(ExpressionMoneyType(row), int(price)).c_str();
    // The question names the whisper target only on the whisper channel with a target set;
    // otherwise it uses the "everyone" text.
    const std::string target = m_curChannel == CHAT_CHANNEL_WHISPER && !bar->GetTargetName().empty()
                                   ? bar->GetTargetName()
                                   : std::string(CStringManager::GetString(kTextEveryone));
    const std::string name = info.name;
    const std::string text = FillText(CStringManager::GetString(kTextPriceQuestion), {priceText, name, target});
    // The callback holds a plain pointer to this panel, so the panel must outlive the open
    // question.
    box->ShowMsg(text.c_str(), new CallbackFuncMember<DlgChatControl>(&DlgChatControl::CallbackUseChargeExp, this),
                 30, 2, 1, false, false, true, false, false, "", "", false, false);
}

// Only the result 10 goes on to the purchase; a null or any other result ends it.
void DlgChatControl::CallbackUseChargeExp(void* result)
{
    if (!result || *static_cast<int*>(result) != 10)
        return;
    // Checked again because GetChannelExpression may have rebuilt the list, perhaps shorter, while
    // the question was open.
    if (m_selectedExpression < 0 || m_selectedExpression >= int(m_channelExpressions.size()))
        return;
    const ChatExpression& row = *m_channelExpressions[size_t(m_selectedExpression)].row;
    // A row with a nonzero price1 is checked against money type 1, any other against type 0. If
    // the money does not suffice, nothing is sent.
    if (IsMoneyEnough(row.price1 ? 1 : 0, int(ExpressionPrice(row)), true, this, nullptr))
        SendExpression();
}

void DlgChatControl::SendExpression()
{
    DlgChatText* bar = PaletteChatBar();
    if (!bar || m_selectedExpression < 0 || m_selectedExpression >= int(m_channelExpressions.size()))
        return;
    const _st_expression_info& info = m_channelExpressions[size_t(m_selectedExpression)];
    const ChatExpression& row = *info.row;
    // A plain emoticon only extends the text, in both the bar and the visible field, and leaves
    // the palette open so more can be added.
    if (!(row.flags & kExpressionEffects)) {
        std::string text = bar->GetInputText() + info.name;
        bar->SetInputText(text);
        SetSwfInputText(text.c_str());
        return;
    }
    _UserId targetId;
    std::string targetName;
    // An effect without the public flag needs the whisper channel and a target id. A public one is
    // sent with the empty id and name.
    if (!(row.flags & kExpressionPublicEffect)) {
        if (m_curChannel != CHAT_CHANNEL_WHISPER || bar->GetTargetId().empty())
            return;
        targetId = bar->GetTargetId();
        targetName = bar->GetTargetName();
    }
    // The last argument is true when the row has no price1.
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendUseEffectExpression(targetId, targetName.c_str(), row.id, row.price1 == 0);
    m_bKeyboardOffered = false;
    SetExpressionIconVisible(true, false);
    OnKeyboardHeightChange(0);
}

// Returns true when the click belonged to the palette, even if it changed nothing, such as delete
// on empty text.
bool DlgChatControl::OnClickExpressionPanel(const fplayer::character* ch, const RoradeVO::Cursor& cursor)
{
    if (!ch || !m_pEmoticonPanel)
        return false;
    if (ch == m_pBtnDelete) {
        if (DlgChatText* bar = PaletteChatBar(); bar && !bar->GetInputText().empty()) {
            std::string text = bar->GetInputText();
            // The last character, all of its bytes: half a character would go out as garbage.
            int last = int(text.size()) - 1;
            // In UTF-8 every byte after the first of a character has the form 10xxxxxx. For the
            // bytes C3 A9 the loop steps back from A9 to C3, and both are removed.
            while (last > 0 && (static_cast<unsigned char>(text[size_t(last)]) & 0xC0) == 0x80)
                --last;
            // Removes a whole emoticon name when the text ends in one: if "[smile]" is known,
            // "hi[smile]" becomes "hi" with one press.
            DeleteStringRangeExpression(text, last, int(text.size()) - last);
            bar->SetInputText(text);
            SetSwfInputText(text.c_str());
        }
        return true;
    }
    if (ch == m_pBtnDone) {
        m_bKeyboardOffered = false;
        SetExpressionIconVisible(true, false);
        OnKeyboardHeightChange(0);
        return true;
    }
    for (int t = 0; t < 2; ++t)
        if (ch == m_emoticonTabs[t].button && ch) {
            m_expressionTab = t;
            RefreshExpressionTabs();
            // The listed emoticons depend on the tab, so the list is rebuilt after m_expressionTab
            // has changed.
            GetChannelExpression(m_curChannel);
            return true;
        }
    if (ch != m_pBtnEmoticonScroll)
        return false;
    // Cleared before the drag test, so a scroll does not leave an earlier pick selected.
    m_selectedExpression = -1;
    // The book took the touch first; a drag or fling picks nothing.
    if (m_expressionBook.m_moveState != BookImpl::MOVE_CLICKED)
        return true;
    UseExpression(TouchedExpression(cursor));
    return true;
}
