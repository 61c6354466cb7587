// One proposal of the proposal list.
#include "Game/menu/Marry/PlayerItemSlot.h"

#include "Game/Network/CGameSession.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/Marry/DlgMarry.h"
#include "Game/menu/Marry/MarryTexts.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/PlayerText.h"
#include "Game/strings/TextFiller.h"
#include "eng/core/SColor.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/User.h"
#include "vkrn_client/vkrn_client.h"

namespace {

fplayer::character* ProposalSlotChild(const char* name, fplayer::character* parent)
{
    return parent ? RoradeVO::Find(name, parent) : nullptr;
}

// Null means that there is no session or that the client has no such user yet; Fill and update
// both treat it as a name still to come.
const vkrn::User* ProposalKnownUser(const char* id)
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? session->m_client.GetUser(_UserId(id), true) : nullptr;
}

} // namespace

// The order has to match the Text enum, whose values index m_texts.
const char* const PlayerItemSlot::s_itemTextChr[kTexts] = {"txtname", "text01", "text02", "txtringname", "txtinfo"};

PlayerItemSlot::PlayerItemSlot(BaseMenu* menu, DlgBase* owner, fplayer::character* clip)
    : ListSlotBase(menu, owner, clip)
{
}

void PlayerItemSlot::SetText(fplayer::character* clip, const char* text)
{
    if (clip && m_pMenu)
        m_pMenu->SetSWFText(clip, text ? text : "", eng::video::SColor(0));
}

void PlayerItemSlot::Init()
{
    for (int i = 0; i < kTexts; ++i)
        m_texts[i] = ProposalSlotChild(s_itemTextChr[i], m_pClip);
    m_pPortrait = ProposalSlotChild("displaycallback", m_pClip);
    m_pRingAnchor = ProposalSlotChild("displaycallback01", m_pClip);
    m_pBtnYes = ProposalSlotChild("btnYes", m_pClip);
    m_pBtnNo = ProposalSlotChild("btnNo", m_pClip);
    StopClipOnFrame(m_pBtnYes, 0);
    StopClipOnFrame(m_pBtnNo, 0);
    // Clear comes after the lookups because it blanks the text clips found above. The slot then
    // starts hidden and without data, which makes the button handlers refuse input.
    Clear();
}

void PlayerItemSlot::Fill(const ListDataBase* data)
{
    const auto* record = dynamic_cast<const MarriageRequestData*>(data);
    if (!record || !record->request)
        return;
    // The slot keeps its own copy, so later clicks and updates do not depend on the caller's
    // record staying alive.
    m_request = *record->request;
    m_name.clear();
    m_bHasData = true;
    // When the proposer is not known yet, m_name stays empty, and that is the sign for update to
    // go on asking.
    if (const vkrn::User* user = ProposalKnownUser(m_request.name1))
        m_name = SanitizePlayerText(user->m_name.c_str());
    SetText(m_texts[TXT_NAME], m_name.c_str());
    SetText(m_texts[TXT_LABEL], MenuText(1631));
    // The number shown is the sum of two fields: 10 in fields[0] and 5 in fields[3] give 15.
    SetText(m_texts[TXT_NUMBER], FillText("%d", {m_request.fields[0] + m_request.fields[3]}, 63).c_str());
    std::string ring;
    if (marry::ItemName(m_request.fields[1], ring))
        SetText(m_texts[TXT_RING], ring.c_str());
    // The message is player text like the name, so it passes through the same clean-up before it
    // reaches the clip.
    SetText(m_texts[TXT_INFO], SanitizePlayerText(m_request.text.c_str()).c_str());
    m_ringModel.initFishOrAvatarModel(unsigned(m_request.fields[1]), 1, false, true, 2.0f, 2.0f);
    // The captions are looked up on each fill and not kept; a missing button gives a null clip,
    // which SetText ignores.
    SetText(ProposalSlotChild("text", m_pBtnYes), MenuText(1));
    SetText(ProposalSlotChild("text", m_pBtnNo), MenuText(39));
    SetClipVisible(m_pClip, true);
}

// The copied request and the ring model stay behind, so m_bHasData, not the request, tells whether
// the slot is in use.
void PlayerItemSlot::Clear()
{
    for (fplayer::character* text : m_texts)
        SetText(text, "");
    m_name.clear();
    m_bHasData = false;
    SetClipVisible(m_pClip, false);
}

void PlayerItemSlot::update()
{
    // Asking stops as soon as a name has been written, so a later change of the user's name is not
    // picked up until the next Fill.
    if (!m_bHasData || !m_name.empty())
        return;
    const vkrn::User* user = ProposalKnownUser(m_request.name1);
    if (!user)
        return;
    const std::string name = SanitizePlayerText(user->m_name.c_str());
    // A name that is empty after the clean-up equals m_name, so nothing is written and the next
    // update tries again.
    if (name != m_name) {
        m_name = name;
        SetText(m_texts[TXT_NAME], m_name.c_str());
    }
}

bool PlayerItemSlot::onPressed(int controller, const RoradeVO::Cursor& cursor)
{
    if (!m_bHasData)
        return false;
    // Refuse is tested before accept here and in onClicked, so both handlers settle on the same
    // button should the two areas overlap.
    if (m_pBtnNo && DlgBase::IsCursorOnChr(m_pBtnNo, controller, cursor)) {
        SetClipFrame(m_pBtnNo, 1);
        return true;
    }
    if (m_pBtnYes && DlgBase::IsCursorOnChr(m_pBtnYes, controller, cursor)) {
        SetClipFrame(m_pBtnYes, 1);
        return true;
    }
    return false;
}

bool PlayerItemSlot::onReleased(int, const RoradeVO::Cursor&)
{
    if (!m_bHasData)
        return false;
    // A press moves one button to frame 1, so the first one found there is put back wherever the
    // cursor is now.
    for (fplayer::character* button : {m_pBtnNo, m_pBtnYes})
        if (button && button->get_current_frame() == 1) {
            StopClipOnFrame(button, 0);
            return true;
        }
    return false;
}

bool PlayerItemSlot::onClicked(int controller, const RoradeVO::Cursor& cursor)
{
    if (!m_bHasData)
        return false;
    if (m_pBtnNo && DlgBase::IsCursorOnChr(m_pBtnNo, controller, cursor)) {
        // A refusal goes straight to the session under the request's id. The slot does not empty
        // itself; it stays filled until Clear or another Fill.
        if (CGameSession* session = CGameSession::s_instance.get())
            session->SendAccountMarriageRequestReturn(m_request.id, false, 0, "");
        return true;
    }
    if (m_pBtnYes && DlgBase::IsCursorOnChr(m_pBtnYes, controller, cursor)) {
        // Accepting is left to the marriage dialog. The pointer leads to the slot's own copy,
        // which the next Fill overwrites. With an owner of another type nothing is accepted, yet
        // the click counts as handled.
        if (auto* marry = dynamic_cast<DlgMarry*>(m_pOwner))
            marry->AcceptBeProposedRequest(&m_request);
        return true;
    }
    return false;
}
