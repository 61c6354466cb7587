/*
 * Declares a dialog that answers cursor events by clip and stubs out the base's display callback,
 * callback registration and step back, so those calls have no effect here and a step back reports
 * false.
 */
#pragma once
// The overlay's floating chat button (slot 0, "DlgChatIcon"): a second way into the chat panel;
// showing or hiding it shows or hides the chat bar with it.
#include "Game/menu/DlgBase.h"

class DlgChatIcon : public DlgBase {
public:
    DlgChatIcon(BaseMenu* menu, const char* clip, DlgBase* parent = nullptr);
    ~DlgChatIcon() override;

    bool Init() override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override;
    void displayCallback(int, int, int, int, int, eng::video::SColor*) override {}
    void PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor) override;
    void Update(int ms) override;
    void Show(bool show) override;
    // A text refresh is simply _InitText run again, so whatever that method sets must bear being
    // set repeatedly while the dialog lives.
    void UpdateText() override { _InitText(); }
    void RegisterDisplayCallback(SwfDisplayCallback) override {}
    bool BackToLastDlg() override { return false; }
    void _InitText() override;

private:
    // Both pointers start null, so a handler comparing a clip with them has to reject a null clip
    // first, or null would match a button that was not found.
    fplayer::character* m_pIconButton = nullptr;
    fplayer::character* m_pIconHide = nullptr;
};
