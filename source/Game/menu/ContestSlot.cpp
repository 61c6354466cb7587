// A contest list row.
#include "Game/menu/ContestSlot.h"

#include "Game/game/Game.h"
#include "Game/game/GameModes.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/Contest.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgContestList.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/TextFiller.h"
#include "eng/core/SColor.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

namespace {

enum { kSlotTextWinner = 1349, kSlotTextLoser = 1350 };
enum { kSlotJoinNormal = 0, kSlotJoinPressed = 1, kSlotJoinDisabled = 2 };

// Passes a null parent on as a null result, so Init can look up every part even when the row has
// no clip.
fplayer::character* SlotUnder(const char* name, fplayer::character* parent)
{
    return parent ? RoradeVO::Find(name, parent) : nullptr;
}

} // namespace

// Writes nothing without a clip or m_pMenu, so callers may pass parts that were not found. A null
// text is written as an empty one.
void ContestSlot::SetText(fplayer::character* clip, const char* text)
{
    if (clip && m_pMenu)
        m_pMenu->SetSWFText(clip, text ? text : "", eng::video::SColor(0));
}

// Has to run before Fill: until the clip pointers are looked up here, SetText drops whatever it is
// given. The closing Clear leaves the row blank and hidden until it gets data.
void ContestSlot::Init()
{
    m_pName = SlotUnder("bgroom", m_pClip);
    m_pFee = SlotUnder("bgreward", m_pClip);
    m_pRewards = SlotUnder("bgjoinmoney", m_pClip);
    m_pReward = SlotUnder("bgjoinmoney01", m_pClip);
    m_pBtnJoin = SlotUnder("btnJoin", m_pClip);
    SetClipFrame(m_pBtnJoin, kSlotJoinNormal);
    if ((m_pNext = SlotUnder("bgnext", m_pClip))) {
        SetClipFrame(m_pNext, 0);
        SetClipVisible(m_pNext, false);
    }
    m_pPlayers = SlotUnder("bgplayer", m_pClip);
    m_pPicture = SlotUnder("displaycallback", m_pClip);
    SetClipVisible(SlotUnder("bgroundgroup", m_pClip), false);
    Clear();
}

void ContestSlot::Fill(const ListDataBase* data)
{
    // The cast yields null both for null data and for data of another type, so either one blanks
    // and hides the row.
    const auto* contest = dynamic_cast<const Contest*>(data);
    if (!contest) {
        Clear();
        return;
    }
    SetText(m_pName, contest->m_name.c_str());
    SetNumber(0);
    // A row is reused, so each branch fills one reward clip and blanks the other. For a group
    // member with rewards 500 and 50, m_pRewards gets two lines, the winner label with 500 and the
    // loser label with 50. Other kinds get the winner line alone in m_pReward.
    if (contest->m_entryKind == Contest::ENTRY_GROUP_MEMBER) {
        SetText(m_pRewards, FillText("%s:%s\n%s:%s",
                                     {MenuText(kSlotTextWinner), contest->m_reward, MenuText(kSlotTextLoser),
                                      contest->m_loserReward},
                                     255)
                                .c_str());
        SetText(m_pReward, "");
    } else {
        SetText(m_pReward, FillText("%s:%s", {MenuText(kSlotTextWinner), contest->m_reward}, 255).c_str());
        SetText(m_pRewards, "");
    }
    SetText(m_pFee, contest->m_cost.c_str());
    if (Game* game = Game::getInstance())
        if (const _st_game_mode_data* mode = game->GetGameModeInfoInMax(uint32_t(contest->m_modeId)))
            m_icon = mode->text3;
    // The frame is also the button's state: onPressed and onReleased read it back instead of
    // keeping a flag.
    SetClipFrame(m_pBtnJoin, contest->m_canEnter ? kSlotJoinNormal : kSlotJoinDisabled);
    SetClipVisible(m_pClip, true);
}

void ContestSlot::Clear()
{
    for (fplayer::character* text : {m_pName, m_pFee, m_pRewards, m_pReward})
        SetText(text, "");
    SetNumber(0);
    SetClipVisible(m_pClip, false);
}

void ContestSlot::SetNumber(int n)
{
    SetText(m_pPlayers, std::to_string(n).c_str());
}

bool ContestSlot::IsOnJoin(int controller, const RoradeVO::Cursor& cursor) const
{
    // A cleared row keeps its clips, so without the visibility test a hidden row would still
    // answer to the cursor.
    return m_pBtnJoin && m_pClip && m_pClip->m_visible && DlgBase::IsCursorOnChr(m_pBtnJoin, controller, cursor);
}

bool ContestSlot::onPressed(int controller, const RoradeVO::Cursor& cursor)
{
    if (!IsOnJoin(controller, cursor))
        return false;
    // A disabled button still takes the press, but keeps its frame, which would otherwise lose the
    // disabled state.
    if (m_pBtnJoin->get_current_frame() != kSlotJoinDisabled)
        SetClipFrame(m_pBtnJoin, kSlotJoinPressed);
    return true;
}

// The cursor is ignored, so a pressed button goes back to normal even when the pointer has left it
// before the release.
bool ContestSlot::onReleased(int, const RoradeVO::Cursor&)
{
    if (!m_pBtnJoin || m_pBtnJoin->get_current_frame() == kSlotJoinDisabled)
        return false;
    SetClipFrame(m_pBtnJoin, kSlotJoinNormal);
    return true;
}

bool ContestSlot::onClicked(int controller, const RoradeVO::Cursor& cursor)
{
    if (!IsOnJoin(controller, cursor))
        return false;
    LGM* lgm = LGM::s_instance.get();
    DlgBase* enroll = lgm ? lgm->GetDlg(kContestEnrollSlot) : nullptr;
    if (m_pOwner)
        m_pOwner->Show(false);
    if (enroll) {
        // The list dialog is handed over as the last dialog before the enrolment dialog is shown.
        enroll->SetLastDlg(m_pOwner);
        enroll->Show(true);
    }
    return true;
}
