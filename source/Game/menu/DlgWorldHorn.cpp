/*
 * Puts one horn message into a banner clip and keeps its place and visibility current.
 * SetWorldHornMsg stores the text and kind, measures the text and asks the shared RollTextMgr for
 * a roll when it is too wide. Update then copies the roll's position to the text clip and applies
 * the kind's rule again, so entering or leaving a match shows or hides the banner. Init has to run
 * first, because the clips, the start x and the right limit come from it.
 */
#include "Game/menu/DlgWorldHorn.h"

#include "Game/Network/CGameSession.h"
#include "Game/engine/2d/RollTextMgr.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgChatControl.h"
#include "Game/menu/MenuCGM.h"
#include "fplayer/src/rezove/RoradeVO.h"

namespace {
constexpr float kLayoutWidth = 960.0f;

bool InMatch()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session && session->IsCurUserInGame();
}
} // namespace

DlgWorldHorn::DlgWorldHorn(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent) {}

bool DlgWorldHorn::Init()
{
    DlgBase::Init();
    m_pBanner = RoradeVO::Find("bghorn", m_pDlgChr);
    m_pBackground = RoradeVO::Find("bg", m_pBanner);
    m_pText = RoradeVO::Find("textAD", m_pBanner);
    m_pMask = RoradeVO::Find("mask_horn", m_pBanner);
    _InitText();
    if (m_pBanner)
        RegisterChNewPos(m_pBanner, ADJUST_TOP_LEFT);
    for (fplayer::character* clip : {m_pBackground, m_pMask, m_pText})
        if (clip)
            _AdjustCharacterWidthToFitScreen(clip);
    if (m_pText)
        m_textStartX = GetClipMember(m_pText, "_x");
    m_rightLimit = kLayoutWidth - kRightMargin;
    SetClipVisible(m_pDlgChr, false);
    return true;
}

void DlgWorldHorn::_InitText()
{
    if (m_pText && m_pMenu)
        m_pMenu->SetSWFText(m_pText, m_message.c_str(), eng::video::SColor(0));
}

bool DlgWorldHorn::ShownByType() const
{
    switch (m_type) {
    case WH_ALWAYS: return true;
    case WH_IN_MATCH: return InMatch();
    // Any other number lands here too, but RefreshWorldHornState returns before asking about a
    // kind it does not know.
    default: return !InMatch();
    }
}

void DlgWorldHorn::ResetChatPlace()
{
    CGM* cgm = CGM::s_instance.get();
    auto* chat = cgm ? dynamic_cast<DlgChatControl*>(cgm->GetDlg(CGM::DLG_CHAT_CONTROL)) : nullptr;
    if (chat)
        chat->ResetChatControlDlgPos(m_pBackground ? m_pBackground->get_height() / 20.0f : 0.0f);
}

void DlgWorldHorn::SetWorldHornMsg(const char* text, int type)
{
    m_message = text ? text : "";
    m_type = type;
    _InitText();
    ShowNotEffect(!m_message.empty());
    // Measured after _InitText, so that the width belongs to the new text.
    m_textWidth = GetClipMember(m_pText, "textWidth");
    m_textX = m_textStartX;
    RollTextMgr* rolls = RollTextMgr::s_instance.get();
    if (rolls)
        rolls->StopRollText(m_rollHandle);
    // Update takes a negative handle as no roll and leaves the text at its start.
    m_rollHandle = -1;
    // With a start x of 10 the room is 955 - 10 = 945, so a text 945 wide stands still and one 946
    // wide rolls.
    if (rolls && m_textWidth > m_rightLimit - m_textStartX)
        m_rollHandle = rolls->StartRollText(m_textStartX, m_rightLimit - m_textStartX, m_textWidth, true, false);
    SetClipMember(m_pText, "_x", m_textX);
    // False, because the chat is placed just below whether or not the visibility changed.
    RefreshWorldHornState(false);
    ResetChatPlace();
}

void DlgWorldHorn::Update(int dt)
{
    DlgBase::Update(dt);
    if (m_message.empty())
        return;
    RollTextMgr* rolls = RollTextMgr::s_instance.get();
    if (rolls && m_rollHandle >= 0 && rolls->GetXPosValue(m_rollHandle, m_textX))
        SetClipMember(m_pText, "_x", m_textX);
    RefreshWorldHornState(true);
}

void DlgWorldHorn::RefreshWorldHornState(bool adjustChat)
{
    if (!m_pBanner || (m_type != WH_ALWAYS && m_type != WH_OUT_OF_MATCH && m_type != WH_IN_MATCH))
        return;
    const bool shown = ShownByType();
    // Without this return for an unchanged state, Update would move the chat panel on every tick.
    if (m_pBanner->m_visible == shown || (m_type == WH_ALWAYS && m_pBanner->m_visible))
        return;
    m_pBanner->m_visible = shown;
    if (adjustChat)
        ResetChatPlace();
}

bool DlgWorldHorn::IsShowWorldHorn()
{
    return IsShow() && !m_message.empty() && ShownByType();
}
