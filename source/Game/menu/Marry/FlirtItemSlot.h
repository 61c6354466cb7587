/*
 * Shows one flirt record in a list clip and turns a click on its button into a request to the
 * session. Init finds the child clips, Fill copies the record into the slot, and Clear blanks and
 * hides it. Pressing and releasing just switch the button's frame, while the click works from the
 * copied record, so Init and Fill have to come first.
 */
#pragma once
// One flirt type of the flirt popup: its price, the goodwill it adds, its icon and its button.
#include "Game/menu/ListSlotBase.h"

class FlirtItemSlot : public ListSlotBase {
public:
    struct FlirtItemData : public ListDataBase {
        int type = 0;
        int price = 0;
        int moneyType = 0;
        int goodwill = 0;
    };
    static const char* const s_itemTextChr[2];

    FlirtItemSlot() = default;
    FlirtItemSlot(BaseMenu* menu, DlgBase* owner, fplayer::character* clip) : ListSlotBase(menu, owner, clip) {}

    void Init() override;
    void Fill(const ListDataBase* data) override;
    void Clear() override;
    bool onPressed(int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(int controller, const RoradeVO::Cursor& cursor) override;

    fplayer::character* Button() const { return m_pBtn; }
    fplayer::character* Icon() const { return m_pIcon; }
    const FlirtItemData& Data() const { return m_data; }

private:
    void SetText(fplayer::character* clip, const char* text);

    fplayer::character* m_pBtn = nullptr;
    fplayer::character* m_texts[2] = {};
    FlirtItemData m_data;
    fplayer::character* m_pIcon = nullptr;
};
