#pragma once
// The player's own message system: the visits and messages left on the own aquarium as a list
// to scroll, select (the portrait opens the visitor's card) and delete from.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgMessageBoard.h"
#include "Game/menu/VisitInfoModel/WebServiceRecords.h"

#include <vector>

class DlgMyMsgBoard : public DlgBase {
public:
    DlgMyMsgBoard(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);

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
    void Update(int ms) override;
    void Show(bool show) override;
    bool IsShow() override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override;

    // The hand-off of the own aquarium's visit list; a selection follows its entry into it.
    void SetVisitInfos(const std::vector<VisitInfo>& list);
    void RefreshBook();

    int SetMsgItem(int slot, int index, int perLine);
    void ClearMsgList();

    const std::vector<VisitInfo>& GetEntries() const { return m_entries; }
    int GetSelectedRow() const { return m_selectedRow; }
    // The list is neither held nor moving by itself.
    bool ListAtRest() const { return m_list.AtRest(); }

private:
    void SetUpList();
    void CancelSelection();
    void OnListTapped(int controller, const RoradeVO::Cursor& cursor);
    void CarryOutDelete();

    std::vector<VisitInfo> m_entries;
    std::vector<DlgMessageBoard::msgItem> m_rows;
    Book<DlgMyMsgBoard> m_list;
    fplayer::character* m_mask = nullptr;
    fplayer::character* m_deleteBtn = nullptr;
    fplayer::character* m_deleteBtnState = nullptr;
    fplayer::character* m_deleteBtnLabel = nullptr;
    fplayer::character* m_barHandle = nullptr;
    int m_selectedRow = -1;
    bool m_deletePending = false;
};
