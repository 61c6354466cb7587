#pragma once
// The local aquarium's status box: a tip whose text follows a status code. Nothing opens it or
// sets its status after its start.
#include "Game/menu/DlgBase.h"

class DlgLocalAquarium : public DlgBase {
public:
    DlgLocalAquarium(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    bool Init() override;
    void Release() override {}
    bool onPressed(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onReleased(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override
    {
        return onPressed(path, ch, controller, cursor);
    }
    bool onClicked(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    void PlayClickSfx(fplayer::character*, int, const RoradeVO::Cursor*) override {}
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void Show(bool show) override;
    bool BackToLastDlg() override { return false; }
    void _InitText() override;

    // The status the tip shows last (-1: none yet) and the current one.
    int m_shownStatus = -1;
    int m_status = 0;
    fplayer::character* m_tip = nullptr;
    fplayer::character* m_tipText = nullptr;
};
