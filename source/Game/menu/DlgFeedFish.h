#pragma once
// The home screen's feeding bar: a food button, a harvest button and a back button that gives
// the home screen its buttons again.
#include "Game/menu/DlgBase.h"

class DlgFeedFish : public DlgBase {
public:
    DlgFeedFish(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override;
    void displayCallback(int, int, int, int, int, eng::video::SColor*) override {}
    void RegisterDisplayCallback(SwfDisplayCallback) override {}
    void Show(bool show) override;
    bool BackToLastDlg() override { return true; }
    void _InitText() override {}

    fplayer::character* m_bgHarvest = nullptr;
    fplayer::character* m_btnFood = nullptr;
    fplayer::character* m_btnHarvest = nullptr;
    fplayer::character* m_btnPageBack = nullptr;

private:
    // The bar's own buttons: the one that is ch, or null.
    fplayer::character* OwnButton(const fplayer::character* ch) const;
};
