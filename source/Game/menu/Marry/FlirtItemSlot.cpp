// One flirt type of the flirt popup.
#include "Game/menu/Marry/FlirtItemSlot.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/MoneyChecks.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/menu/Marry/DlgMarry.h"
#include "Game/ui/MarriageConfig.h"
#include "Game/menu/Marry/MarryTexts.h"
#include "Game/strings/MenuText.h"
#include "eng/core/SColor.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

namespace {

// Lets Init run on a slot without a clip: a null parent gives a null child, and SetText ignores
// null clips.
fplayer::character* FlirtSlotChild(const char* name, fplayer::character* parent)
{
    return parent ? RoradeVO::Find(name, parent) : nullptr;
}

} // namespace

// The order is fixed by Fill, which writes the price into entry 0 and the goodwill into entry 1.
const char* const FlirtItemSlot::s_itemTextChr[2] = {"txtmoney", "text"};

void FlirtItemSlot::SetText(fplayer::character* clip, const char* text)
{
    if (clip && m_pMenu)
        m_pMenu->SetSWFText(clip, text ? text : "", eng::video::SColor(0));
}

void FlirtItemSlot::Init()
{
    // Frame 0 is the button at rest and frame 1 the pressed button; onReleased relies on this to
    // know whether a press is pending.
    m_pBtn = FlirtSlotChild("btn01", m_pClip);
    StopClipOnFrame(m_pBtn, 0);
    for (int i = 0; i < 2; ++i)
        m_texts[i] = FlirtSlotChild(s_itemTextChr[i], m_pClip);
    m_pIcon = FlirtSlotChild("icon", m_pClip);
}

void FlirtItemSlot::Fill(const ListDataBase* data)
{
    // A null record or one of another type leaves the slot with whatever it held before, shown or
    // hidden.
    const auto* flirt = dynamic_cast<const FlirtItemData*>(data);
    if (!flirt)
        return;
    m_data.type = flirt->type;
    m_data.price = flirt->price;
    m_data.moneyType = flirt->moneyType;
    m_data.goodwill = flirt->goodwill;
    // A price of 0 shows menu text 923 in place of an amount. The string made by PriceText lives
    // until the whole call ends, so its c_str stays valid inside SetText.
    SetText(m_texts[0], m_data.price != 0 ? marry::PriceText(m_data.moneyType, m_data.price).c_str() : MenuText(923));
    SetText(m_texts[1], marry::HeartText(m_data.goodwill).c_str());
    SetClipVisible(m_pClip, true);
}

void FlirtItemSlot::Clear()
{
    SetText(m_texts[0], "");
    SetText(m_texts[1], "");
    SetClipVisible(m_pClip, false);
}

bool FlirtItemSlot::onPressed(int controller, const RoradeVO::Cursor& cursor)
{
    if (!m_pBtn || !DlgBase::IsCursorOnChr(m_pBtn, controller, cursor))
        return false;
    StopClipOnFrame(m_pBtn, 1);
    return true;
}

bool FlirtItemSlot::onReleased(int, const RoradeVO::Cursor&)
{
    // The button's frame serves as the pressed state, and the cursor is ignored, so letting go
    // away from the button still brings it back to rest.
    if (!m_pBtn || m_pBtn->get_current_frame() != 1)
        return false;
    StopClipOnFrame(m_pBtn, 0);
    return true;
}

bool FlirtItemSlot::onClicked(int controller, const RoradeVO::Cursor& cursor)
{
    // Clear hides the clip but leaves m_data alone, so the visibility test is what keeps an
    // emptied slot from sending its former type.
    if (!m_pClip || !m_pClip->m_visible || !m_pBtn || !DlgBase::IsCursorOnChr(m_pBtn, controller, cursor))
        return false;
    CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
    CGameSession* session = CGameSession::s_instance.get();
    if (!marriage || !session)
        return true;
    // The daily limit applies to married players: the first partner's bits are at index 0, the
    // other's at index 1. A result of -1 shows message 1672 and sends nothing.
    if (marriage->IsMarried()) {
        const bool first = marriage->IsFirstPartner(session->m_client.GetCurUser().m_userId);
        const unsigned own = marriage->m_flirtingBits[first ? 0 : 1];
        if (CMarriageMgr::GetCurFlirtingTime(own, _iFlirtingTimesPerDay) == -1) {
            DlgMarry::ShowMsg(MenuText(1672));
            return true;
        }
    }
    // A free flirt skips the money check; a failed check still counts the click as handled.
    if (m_data.price != 0 && !IsMoneyEnough(m_data.moneyType, m_data.price, true, m_pOwner ? m_pOwner->GetParentDlg() : nullptr, nullptr))
        return true;
    // The flag goes up before the request leaves, so it is already set when an answer is handled.
    marriage->m_state |= CMarriageMgr::kFlirting;
    session->SendAccountMarriageFlirting(m_data.type);
    return true;
}
