#include "Game/menu/DlgTopTipMsg.h"

#include "Game/Network/CGameSession.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/SoundUIDefine.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <algorithm>

DlgTopTipMsg::DlgTopTipMsg(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent) {}

DlgTopTipMsg::~DlgTopTipMsg() = default;

bool DlgTopTipMsg::Init()
{
    DlgBase::Init();
    m_pTxtTip = m_pDlgChr ? RoradeVO::Find("txttip", m_pDlgChr) : nullptr;
    m_pTipAnim = m_pDlgChr;
    if (m_pTipAnim) {
        Rewind();
        RegisterChNewPos(m_pTipAnim, ADJUST_TOP);
    }
    Show(false);
    return true;
}

void DlgTopTipMsg::Rewind()
{
    m_pTipAnim->goto_frame(0);
    m_pTipAnim->set_play_state(fplayer::character::STOP);
}

void DlgTopTipMsg::SetTopTipMsg(const char* text, TOP_TIP_MSG_TYPE type)
{
    if (!text || !*text)
        return;
    Show(true);
    m_msgs.push_back({text, type});
}

void DlgTopTipMsg::ClearMsg(int type)
{
    // The banner under way belongs to the first tip: dropping that tip ends its banner, so the
    // next tip starts its own instead of being removed when the old one ends.
    if (!m_msgs.empty() && m_msgs.front().type == type && m_pTipAnim) {
        Rewind();
        m_bHolding = m_bHeld = false;
    }
    m_msgs.erase(std::remove_if(m_msgs.begin(), m_msgs.end(), [type](const _st_ttm& m) { return m.type == type; }),
                 m_msgs.end());
}

void DlgTopTipMsg::Show(bool show)
{
    CGameSession* session = CGameSession::s_instance.get();
    if (!show && session && session->IsCurUserInGame())
        ClearMsg(TOP_TIP_MSG_INVITED);
    DlgBase::Show(show);
}

void DlgTopTipMsg::StartTip()
{
    m_bHolding = false;
    m_bHeld = false;
    m_pTipAnim->goto_frame(0);
    m_pTipAnim->set_play_state(fplayer::character::PLAY);
    if (m_pTxtTip && m_pMenu)
        m_pMenu->SetSWFText(m_pTxtTip, m_msgs.front().text.c_str(), eng::video::SColor(0), false);
}

void DlgTopTipMsg::HoldInTheMiddle()
{
    const int mid = m_pTipAnim->get_frame_count() / 2 - 1;
    if (m_pTipAnim->get_current_frame() < mid)
        return;
    SfxUI::Play2DSfx(SfxUI::UI_SOUND_TOP_TIP, nullptr, 0);
    m_bHeld = true;
    m_bHolding = true;
    m_holdTime = 0;
    m_pTipAnim->set_play_state(fplayer::character::STOP);
}

void DlgTopTipMsg::Update(int dtMs)
{
    DlgBase::Update(dtMs);
    if (!m_pTipAnim)
        return;
    if (m_msgs.empty()) {
        if (m_pTipAnim->get_current_frame() != 0)
            Rewind();
        Show(false);
        return;
    }
    // A one-frame clip holds at frame 0: that stop is the held tip, not the next one's start.
    const bool stopped = m_pTipAnim->get_play_state() == fplayer::character::STOP;
    if (stopped && !m_bHolding && m_pTipAnim->get_current_frame() == 0)
        StartTip();
    if (!m_bHeld && m_pTipAnim->get_play_state() == fplayer::character::PLAY)
        HoldInTheMiddle();
    if (m_bHolding) {
        m_holdTime += dtMs;
        if (m_holdTime >= kHoldMs) {
            m_bHolding = false;
            m_pTipAnim->set_play_state(fplayer::character::PLAY);
        }
    }
    // A one-frame clip is over at once: its stop in the middle still runs its full time.
    if (!m_bHolding && RoradeVO::IsAnimOver(m_pTipAnim)) {
        Rewind();
        m_msgs.erase(m_msgs.begin());
        if (m_msgs.empty())
            Show(false);
    }
}
