#pragma once
// The native text field of a dialog, laid over one of its text clips. When the on-screen
// keyboard would cover the field, the field and the dialog's panel clip move up together.
#include "Game/menu/CustomControl.h"

#include <cstdint>

namespace fplayer {
class character;
}

class CCustomEditSwfBox : public CCustomEditBox {
public:
    CCustomEditSwfBox(bool secure, bool numeric, bool doneButton);

    // The clip the field covers and the panel that moves with it.
    void SetSwfCharacters(fplayer::character* text, fplayer::character* panel);
    // Shows the field over the text clip, or hides it and puts the panel back.
    void SetActiveAutoRelocate(bool on);
    // Keeps the field above a keyboard of that height (pixels); 0 puts everything back.
    void OnKeyboardHeightChange(int height) override;
    // Puts the native field over a clip at once (the movie's one scale for both axes).
    void RelocateOver(fplayer::character* clip);

    // Where the native field is now (the control's own rectangle).
    int FieldX() const { return CCustomControl::m_x; }
    int FieldY() const { return CCustomControl::m_y; }
    int FieldWidth() const { return CCustomControl::m_w; }
    int FieldHeight() const { return CCustomControl::m_h; }

    fplayer::character* m_pTextClip = nullptr;
    fplayer::character* m_pPanelClip = nullptr;
    bool m_bPlaced = false;
    // The field's screen rectangle (pixels) over the text clip, and the panel's "_y" then; the
    // control's own rectangle is where the field is now.
    int32_t m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    float m_panelY = 0;
    int32_t m_keyboardHeight = 0;

private:
    void Place();
};
