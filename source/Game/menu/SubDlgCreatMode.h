#pragma once
// The hall's create-mode popup on "bgxuanze": its title, close button and two mode entries. The
// hall builds it hidden; an entry opens the mode choice on its room tab for the room to create.
#include "Game/menu/DlgBase.h"

class SubDlgCreatMode : public DlgBase {
public:
    static constexpr int kEntries = 2;
    // The mode choice's tab the entries open.
    static constexpr int kCreateTab = 2;

    SubDlgCreatMode(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent) {}
    bool Init() override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;

    fplayer::character* m_title = nullptr;
    fplayer::character* m_btnClose = nullptr;
    fplayer::character* m_entries[kEntries] = {};
};
