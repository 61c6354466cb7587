#pragma once
#include "eng/gui/CGUIWindow.h"

namespace eng {
namespace gui {

class IGUIStaticText;

// A window with a wrapped message and up to four answer buttons; the answer goes to the parent,
// then the box removes itself.
class CGUIMessageBox : public CGUIWindow {
public:
    CGUIMessageBox(IGUIEnvironment* environment, const wchar_t* caption, const wchar_t* text, s32 flags,
                   IGUIElement* parent, s32 id, const core::rect<s32>& rectangle);
    ~CGUIMessageBox() override;

    bool onEvent(const SEvent& event) override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    // Lays out the message and the buttons for the flags.
    void refreshControls();

    IGUIButton* getButton(EMESSAGE_BOX_FLAG flag) const;
    IGUIStaticText* getStaticText() const { return StaticText; }

private:
    struct SAnswer {
        EMESSAGE_BOX_FLAG Flag;
        EGUI_DEFAULT_TEXT Caption;
        u32 Key;
        EGUI_EVENT_TYPE Event;
    };
    static const SAnswer Answers[4];

    IGUIButton*& buttonOf(EMESSAGE_BOX_FLAG flag);
    s32 placeMessage(s32 titleHeight, s32 buttonHeight, s32 buttonWidth);
    bool onButton(const SEvent& event);
    void onKeyDown(u32 key);
    bool onKeyUp(u32 key);
    void end(EGUI_EVENT_TYPE kind);

    IGUIButton* OkButton;
    IGUIButton* CancelButton;
    IGUIButton* YesButton;
    IGUIButton* NoButton;
    IGUIStaticText* StaticText;
    s32 Flags;
    core::stringw MessageText;
    bool Pressed;
};

} // namespace gui
} // namespace eng
