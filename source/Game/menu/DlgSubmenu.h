#pragma once
// The menu bar's submenu panel ("modulemore"): one category of features as up to twelve large
// icon buttons in a sideways list of two-button columns. Each entry carries a level lock, a new
// mark until its first tap (kept per user in the local configuration) and for some a count
// badge; a tap opens the feature behind it. Game thread only.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fplayer {
class character;
}

// One entry of the current category.
struct st_submenu_data {
    int32_t id = 0;
    float scale = 1.0f;
    std::string icon;
    int32_t textId = 0;
    std::string name;
    int32_t unlockLevel = 1;
};

// One of the twelve button slots.
struct st_item {
    BaseMenu* menu = nullptr;
    fplayer::character* clip = nullptr;
    fplayer::character* stateClip = nullptr;
    fplayer::character* text = nullptr;
    fplayer::character* btn = nullptr;
    fplayer::character* iconCallback = nullptr;
    fplayer::character* timeBg = nullptr;
    int32_t dataIndex = -1;
    float homeX = 0, homeY = 0;
    fplayer::character* tipGroup = nullptr;
    fplayer::character* tip2 = nullptr;
    fplayer::character* tip2Text = nullptr;
    fplayer::character* tip1 = nullptr;
    fplayer::character* tip1Text = nullptr;
    fplayer::character* tip = nullptr;
    fplayer::character* newMark = nullptr;
    fplayer::character* lockMark = nullptr;
    fplayer::character* lockText = nullptr;

    void init(BaseMenu* owner, fplayer::character* slotClip);
    void reset() { *this = st_item(); }
    void initShow();
    // The three "bgtip" clips that never show.
    void HideTipDecorations();
};

class DlgSubmenu : public DlgBase {
public:
    static constexpr int kSlots = 12;
    static constexpr int kColumns = 6;
    static constexpr int kTypes = 10;
    static constexpr int kRankType = 6;
    static constexpr int kTechType = 9;
    static constexpr int kGiftType = 8;
    // The state clip's frames.
    static constexpr int kFrameNormal = 0;
    static constexpr int kFramePressed = 1;
    static constexpr int kFrameLocked = 2;

    DlgSubmenu(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    ~DlgSubmenu() override = default;

    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor) override;
    void Update(int ms) override;
    void Show(bool show) override;
    bool IsShow() override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override {}

    void SetMenuType(int type) { m_menuType = type; }
    int GetMenuType() const { return m_menuType; }
    void ShowButtons(int type);
    // Refreshes the rewards centre's counters for the gift category.
    void UpdateRewardTime();
    void SetButtonData(int type);
    void PreprocessData(int type);
    void InitSubmenuBook();
    int SetSubmenuItem(int column, int first, int perLine);
    void ClearSubmenu();
    void SetItemInfo(st_item* slot, int index);
    void SetButtonTip(int type, int id, st_item* slot);
    void SetButtonPos(int count);
    bool IsMenuNew(int type, int id) const;
    void SaveMenuClick(int type, int id);
    void onClickedButtons(const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor);
    void onClickedShop(int id, bool& closeAfter);
    void onClickedMsg(int id, bool& closeAfter);
    void onClickedGame(int id, bool& closeAfter);
    void onClickedFriend(int id, bool& closeAfter);
    void onClickedCreate(int id, bool& closeAfter);
    void onClickedGallery(int id, bool& closeAfter);
    void onClickedGift(int id, bool& closeAfter);
    void onClickedTech(int id, bool& closeAfter);
    void UpdateGuildPageShow();

    // The local-configuration key of a category's new marks; empty for a type out of range.
    static std::string MenuConfigKey(int type);
    // The unlock level of a feature type, from the table the submenu keeps (0 past its end).
    static int FunctionTypeUnlockLevel(int type);

    const std::vector<st_submenu_data>& GetEntries() const { return m_entries; }
    const st_item& GetSlot(int i) const { return m_slots[i]; }
    const Book<DlgSubmenu>& GetBook() const { return m_book; }
    Book<DlgSubmenu>& GetBook() { return m_book; }
    bool IsTwLayout() const { return m_bTwLayout; }
    bool IsWaitingRankList() const { return m_bWaitRankList; }
    bool IsWaitingGuildList() const { return m_bWaitGuildList; }
    bool IsWaitingGuildCreate() const { return m_bWaitGuildCreate; }
    fplayer::character* GetScrollButton() const { return m_pScrollBtn; }

private:
    void PushEntry(int id, const char* icon, int textId, float scale = 1.0f, int level = 1);
    void PushRankEntries();
    // The entry index the slot under the cursor shows (first visible upper before lower); -1 when
    // none. slotOut names the slot.
    int EntryUnderCursor(int controller, const RoradeVO::Cursor& cursor, int* slotOut) const;
    bool IsLocked(const st_submenu_data& entry) const;
    bool InputRefused() const;
    void OpenRewards(int tab);
    void OpenGuildCreate();
    void OpenGallery(int tab);
    void OpenSettings(int id);
    void OpenRank(int id);
    // Opens a screen whose return dialog is the submenu; nothing without the screen.
    void OpenOver(DlgBase* dlg);
    // The tapped entry's own badge slot (the first slot showing entry id 0 of the category).
    st_item* SlotShowingId(int id);

    int m_menuType = -1;
    int m_count = 0;
    std::vector<st_submenu_data> m_entries;
    st_item m_slots[kSlots];
    fplayer::character* m_group = nullptr;
    fplayer::character* m_mask = nullptr;
    float m_groupHomeX = 0;
    Book<DlgSubmenu> m_book;
    RoradeVO::Cursor m_pressCursor;
    int m_pressedIndex = -1;
    bool m_bWaitGuildList = false;
    bool m_bWaitGuildCreate = false;
    bool m_bWaitRankList = false;
    bool m_bTwLayout = false;
    uint32_t m_onlineFriends = 0;
    std::string m_titleString;
};
