#pragma once
// The waiting room's special item picker: the special items the player owns for the current
// mode, one of which goes into the match; the choice is sent to the game server and remembered
// on the device.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"

#include <cstdint>
#include <string>
#include <vector>

class DlgSelectSpecialItem : public DlgBase {
public:
    static constexpr int kSlots = 5;
    static constexpr int kLinesPerPage = 4;

    struct _st_item_data {
        int32_t id = 0; // 0: the no-item entry, or an item without a display row
        int32_t count = 0;
        std::string icon;
        bool usable = true;
    };
    struct _st_item_res {
        fplayer::character* root = nullptr;
        fplayer::character* modeButton = nullptr;
        fplayer::character* chooseButton = nullptr;
        fplayer::character* chooseLabel = nullptr;
        fplayer::character* light = nullptr;
        fplayer::character* icon = nullptr;
        fplayer::character* name = nullptr;
        fplayer::character* count = nullptr;
        fplayer::character* noItem = nullptr;
        bool selectable = false;
    };

    DlgSelectSpecialItem(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);

    bool Init() override;
    void _InitText() override;
    void Show(bool show) override;
    void Update(int ms) override;
    void Release() override { m_pDlgChr = nullptr; }
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor) override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;

    // Forgets the highlighted and confirmed entries: the next show takes the room user's item.
    void Reset() { m_highlighted = m_confirmed = -1; }
    // The process's special-item list: a count added per prototype id.
    static void ClearSpecialItem();
    static void SaveSpecialItem(int protoId, int count);

    void InitVecData();
    void InitSpecialItemListBook(int first);
    int SetSpecialItemList(int slot, int index, int perLine);
    void ClearSpecialItemList();
    void SetPerItemInfo(int index, int slot);

    // Draws an item's icon ("ui/icons/item/" + name), grey when asked, clipped to a clip's screen
    // rectangle when one is given.
    static void DrawItemIcon(const std::string& name, const eng::core::rect<int>& rect, bool grey,
                             fplayer::character* clipTo, eng::video::SColor* colour);

    const std::vector<_st_item_data>& GetEntries() const { return m_entries; }
    const _st_item_res& GetSlot(int slot) const { return m_slots[size_t(slot)]; }
    int m_highlighted = -1;
    int m_confirmed = -1;

private:
    // The entry shown on a slot: the list's first shown entry plus the slot.
    int EntryOfSlot(int slot) const;
    void Highlight(int slot, bool confirm);
    void Confirm();
    void PressFrame(const fplayer::character* ch, int frame);
    bool OnScrollBar(int controller, const RoradeVO::Cursor& cursor) const;

    fplayer::character* m_pClose = nullptr;
    fplayer::character* m_pPagePrev = nullptr;
    fplayer::character* m_pPageNext = nullptr;
    fplayer::character* m_pList = nullptr;
    fplayer::character* m_pTouch = nullptr;
    fplayer::character* m_pGoldAdd = nullptr;
    fplayer::character* m_pGoldButton = nullptr;
    fplayer::character* m_pGold = nullptr;
    fplayer::character* m_pGemAdd = nullptr;
    fplayer::character* m_pGemButton = nullptr;
    fplayer::character* m_pGem = nullptr;
    fplayer::character* m_pScrollBar = nullptr;
    fplayer::character* m_pScrollGroup = nullptr;
    fplayer::character* m_pMask = nullptr;
    Book<DlgSelectSpecialItem> m_book;
    std::vector<_st_item_res> m_slots;
    std::vector<_st_item_data> m_entries;
};
