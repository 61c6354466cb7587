/*
 * Empties a reward record and shows one in a list row. Init looks up the row's clips and must come
 * before Fill and Clear, which work on the stored pointers. A child that is not found stays null,
 * and the clip helpers skip it.
 */
#include "Game/menu/ContentReward.h"

#include "Game/menu/ClipMember.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

void ContentReward::Reset()
{
    m_rewardText.clear();
    m_taskName.clear();
    m_status = kTaken;
    m_reserved = 0;
    m_reservedText.clear();
    m_taskId = 0;
    m_preview = ModelInfo();
    m_timeNeeded = 0;
}

void ContentRewardSlot::Init()
{
    auto find = [this](const char* name) { return m_pClip ? RoradeVO::Find(name, m_pClip) : nullptr; };
    m_pGet = find("bgget");
    m_pBtnGet = find("btnget");
    m_pBtnText = m_pBtnGet ? RoradeVO::Find("text", m_pBtnGet) : nullptr;
    m_pDay = find("txtday");
    m_pNumber = find("txtnumber");
    m_pDraw = find("displaycallback_3D01");
    m_pLight = find("animelight");
    m_pSelected = find("bgselected");
    m_pSelected01 = find("bgselected01");
    m_pNoSelected = find("bgnoselected");
    Clear();
}

// The online page gets no records, so no row is ever filled.
void ContentRewardSlot::Fill(const ListDataBase* data)
{
    // A null record or one of another type leaves the row as it was.
    const auto* reward = dynamic_cast<const ContentReward*>(data);
    if (!reward)
        return;
    m_taskId = reward->m_taskId;
    m_text = reward->m_rewardText;
    // Claimable shows the button on frame 0, taken shows it on frame 2 together with m_pGet.
    // Counting (4) hides the button and shows m_pNoSelected instead.
    const bool ready = reward->m_status == 1 || reward->m_status == ContentReward::kClaimable;
    SetClipVisible(m_pBtnGet, ready || reward->m_status == ContentReward::kTaken);
    StopClipOnFrame(m_pBtnGet, ready ? 0 : 2);
    SetClipVisible(m_pNoSelected, reward->m_status == 3 || reward->m_status == ContentReward::kCounting);
    SetClipVisible(m_pGet, reward->m_status == ContentReward::kTaken);
}

void ContentRewardSlot::Clear()
{
    SetClipVisible(m_pGet, false);
    SetClipVisible(m_pBtnGet, false);
    StopClipOnFrame(m_pBtnGet, 0);
    // Unlike the clip helpers, SetText gets its clip unchecked, so null is skipped here.
    for (fplayer::character* text : {m_pDay, m_pNumber})
        if (text)
            RoradeVO::SetText(text, "", true);
    for (fplayer::character* c : {m_pLight, m_pSelected, m_pSelected01, m_pNoSelected})
        SetClipVisible(c, false);
    m_taskId = 0;
    m_text.clear();
}
