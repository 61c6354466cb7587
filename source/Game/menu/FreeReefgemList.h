#pragma once
// The list of free ways to earn reefgems that the guide (and the rewards centre) embed: each show
// asks the portal for its recharge guide, lists the enabled entries as numbered rows with a
// description and an action button, and performs an entry's action on a tap (the recharge
// screen, an offer wall, a portal page inside the game or in the browser, the game's share).
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/RechargeRecords.h"
#include "base/utils/kqvString.h"

#include <map>
#include <string>
#include <vector>

class FreeReefgemList : public DlgBase {
public:
    static constexpr int kRows = 10;
    // The literal shown for offer wall 0 outside region "cn": that wall's service.
    static constexpr const char* kFirstWallName = "AppDriver";

    struct _st_item {
        BaseMenu* menu = nullptr;
        fplayer::character* row = nullptr;
        fplayer::character* numberText = nullptr;
        fplayer::character* numberPicture = nullptr;
        fplayer::character* content = nullptr;
        fplayer::character* button = nullptr;
        fplayer::character* choose = nullptr;
        fplayer::character* label = nullptr;
        fplayer::character* blaze = nullptr;
        void init(BaseMenu* owner, fplayer::character* clip, int number);
    };

    FreeReefgemList(BaseMenu* menu, const char* clipName, DlgBase* parent, int linesInView);

    bool Init() override;
    void _InitText() override;
    void Show(bool show) override;
    bool IsShow() override;
    void Update(int ms) override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void Release() override {}
    void RegisterDisplayCallback(SwfDisplayCallback) override {}
    void displayCallback(int, int, int, int, int, eng::video::SColor*) override {}

    // Fetches the portal's entries and keeps the ones to show (the built-in recharge entry when
    // the portal fails).
    void InitRechargeList();
    void InitBook();
    // The list's fill callback: row `slot` shows entry `index`; returns index + 1.
    int SetItem(int slot, int index, int perRow);
    void ClearItem() {}
    void SetItemInfo(int slot, int index);
    // Performs the action of the entry shown in row `slot`.
    void onClickedItem(int slot);

    const std::vector<const RechargeItem*>& GetShownItems() const { return m_shown; }
    const _st_item& GetRow(int i) const { return m_items[i]; }
    const Book<FreeReefgemList>& GetBook() const { return m_book; }

private:
    void _InitBtnNameText();
    void _InitMapItemStr();
    // The label of an entry's button (empty: no button) and its description.
    kqv::string_t<32> LabelOf(const RechargeItem& item) const;
    std::string DescriptionOf(const RechargeItem& item) const;
    void ClearHighlights();
    // The row whose action button is under the cursor, -1 when none.
    int RowUnder(int controller, const RoradeVO::Cursor& cursor) const;
    bool InputClosed() const;

    Book<FreeReefgemList> m_book;
    fplayer::character* m_group = nullptr;
    fplayer::character* m_mask = nullptr;
    fplayer::character* m_barButton = nullptr;
    int m_linesInView = 0;
    _st_item m_items[kRows];
    std::vector<RechargeItem> m_received;
    std::vector<const RechargeItem*> m_shown;
    std::map<kqv::string_t<32>, kqv::string_t<32>> m_btnNames;
    std::map<kqv::string_t<32>, int> m_itemStrIds;
};
