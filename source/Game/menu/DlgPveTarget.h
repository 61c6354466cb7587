#pragma once
// The targets of a PvE mode at the start of a match: up to five achievement lines of the mode,
// each with its text, its reward and whether it is done. It shows once per match, and only
// while one of its targets is still open.
#include "Game/menu/DlgBase.h"

class DlgPveTarget : public DlgBase {
public:
    static constexpr int kLines = 5;

    struct _st_pve_target_item {
        fplayer::character* root = nullptr;
        fplayer::character* txtinfo = nullptr;
        fplayer::character* txtTaskReward = nullptr;
        fplayer::character* bgfinish = nullptr;
        fplayer::character* animecomplete = nullptr;
        fplayer::character* bgtarget = nullptr;
    };

    DlgPveTarget(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);

    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int, int, int, int, int, eng::video::SColor*) override {}
    void Show(bool show) override;
    void RegisterDisplayCallback(SwfDisplayCallback) override {}
    bool BackToLastDlg() override;
    void _InitText() override;

    // Fills the lines; true when a shown target is still open.
    bool SetPveTargetInfo();
    // The modes whose targets the dialog shows.
    static bool IsPveTargetMode(int mode);

private:
    _st_pve_target_item m_items[kLines];
    fplayer::character* m_pTitle = nullptr;
    fplayer::character* m_pClose = nullptr;
    bool m_bFirstShow = true;
};
