#pragma once
// The tip that a room is being searched, created or joined: one line over a dimmed background.
// It takes every touch silently and has no way out of its own; whoever showed it hides it.
#include "Game/menu/DlgBase.h"

class DlgSearchRoom : public DlgBase {
public:
    static constexpr int kCreatingText = 271;
    static constexpr int kSameModeAgainText = 811;
    static constexpr int kSearchingText = 269;

    // Bound to the lobby movie's "moduleTipBox" by Init.
    explicit DlgSearchRoom(BaseMenu* menu);

    bool Init() override;
    void Release() override {}
    void _InitText() override;
    void Show(bool show) override;
    bool onPressed(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return true; }
    bool onReleased(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return true; }
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return true; }
    bool onClicked(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return true; }
    bool onButtonReleasedOutside(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override
    {
        return true;
    }
    void PlayClickSfx(fplayer::character*, int, const RoradeVO::Cursor*) override {}
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    bool BackToLastDlg() override { return false; }

    // The text id the tip shows now.
    int GetShownTextId() const { return m_textId; }

private:
    fplayer::character* m_pTipText = nullptr;
    int m_textId = 0;
};
