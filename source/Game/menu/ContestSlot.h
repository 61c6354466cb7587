/*
 * Ties one row of a list to a Contest and to the clips that draw it. Init finds the clips, then
 * Fill shows a contest or Clear hides the row, and both can be repeated as the row is reused. The
 * cursor handlers act only through the join button's clip and its current frame.
 */
#pragma once
// One row of the contest list: name, fee, rewards, players, the mode's icon and the join button.
#include "Game/menu/ListSlotBase.h"

#include <string>

class ContestSlot : public ListSlotBase {
public:
    using ListSlotBase::ListSlotBase;

    void Init() override;
    // Shows a Contest.
    void Fill(const ListDataBase* data) override;
    void Clear() override;
    bool onPressed(int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(int, const RoradeVO::Cursor&) override { return false; }
    bool onClicked(int controller, const RoradeVO::Cursor& cursor) override;
    virtual void SetNumber(int n);

    bool IsOnJoin(int controller, const RoradeVO::Cursor& cursor) const;
    const std::string& GetIcon() const { return m_icon; }
    fplayer::character* GetPictureArea() const { return m_pPicture; }
    fplayer::character* GetJoinButton() const { return m_pBtnJoin; }

private:
    void SetText(fplayer::character* clip, const char* text);

    fplayer::character* m_pPicture = nullptr;
    std::string m_icon;
    fplayer::character* m_pName = nullptr;
    fplayer::character* m_pFee = nullptr;
    // Takes the two-line winner and loser text, while m_pReward takes the single winner line; Fill
    // leaves one of them blank.
    fplayer::character* m_pRewards = nullptr;
    fplayer::character* m_pReward = nullptr;
    fplayer::character* m_pBtnJoin = nullptr;
    fplayer::character* m_pNext = nullptr;
    fplayer::character* m_pPlayers = nullptr;
};
