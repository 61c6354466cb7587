#pragma once
// The road from the start screens to the lobby session: the network check, the region list
// from the region service (or the fixed lobby keys of the client configuration), the choice of
// a region, the lobby endpoints handed to the platform client, the login screen and the start
// of the session. Shown only when the player must pick one of several regions.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"

#include <vector>

namespace vkrn {
struct RegionConfigure;
}

class DlgServerRegion : public DlgBase {
public:
    static constexpr int kRows = 6;

    DlgServerRegion(BaseMenu* menu, const char* clipName);

    bool Init() override;
    void _InitText() override;
    void Show(bool show) override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    bool BackToLastDlg() override { return true; }
    void Release() override {}

    // Starts the network check; its answer goes to NetCheckCallback.
    void CheckNetWork();
    // `result` points to the check's answer (3: the network is usable).
    void NetCheckCallback(void* result);
    void ConnectToServer();
    void BeginNetCheckLeftProcedure();
    // The entry whose region is the saved login region, or -1.
    int GetSavedServerIdxInConfig(std::vector<vkrn::RegionConfigure>& regions);
    int GetCurServerNum() const;
    // (Re)builds the scrolled list for count regions.
    void InitServerRegionBook(int count);
    // Binds row `row` to region `index` (hidden when out of the list); returns index + 1.
    int SetServerRegionItem(int row, int index, int perRow = 1);
    void ClearServerRegion();
    const Book<DlgServerRegion>& GetBook() const { return m_book; }

    struct _st_server_item {
        BaseMenu* menu = nullptr;
        fplayer::character* row = nullptr;
        fplayer::character* line = nullptr;
        fplayer::character* name = nullptr;
        fplayer::character* state = nullptr;
        fplayer::character* signal = nullptr;
        // The region the row shows, -1 when none.
        int index = -1;
        void init(BaseMenu* owner, fplayer::character* clip);
    };

private:
    // The region road; false when it stopped (failure or the player must choose).
    bool TakeRegionFromService(const char* primary, const char* secondary, unsigned ggi, const char* version,
                               const char* language);
    void UseFixedLobbyKeys(unsigned ggi, const char* version, const char* language);
    fplayer::character* ScrollArea() const { return m_book.m_pTouchArea; }

    _st_server_item m_items[kRows];
    fplayer::character* m_txtName = nullptr;
    fplayer::character* m_txtChoose = nullptr;
    unsigned m_ggi = 0;
    // The region service was asked before: the server may have moved since, so the next check
    // reads the client configuration again.
    bool m_askedRegions = false;
    std::vector<vkrn::RegionConfigure>* m_pRegions = nullptr;
    Book<DlgServerRegion> m_book;
    fplayer::character* m_group = nullptr;
    fplayer::character* m_scrollBarGroup = nullptr;
};
