#pragma once
#include "eng/gui/IGUIElement.h"

namespace eng {
namespace gui {

// An invisible cover over its parent that makes its children modal: it swallows the input that
// reaches it, keeps the focus inside, blinks its children when the user tries to get past, and
// goes away with its last child.
class CGUIModalScreen : public IGUIElement {
public:
    CGUIModalScreen(IGUIEnvironment* environment, IGUIElement* parent, s32 id);

    bool onEvent(const SEvent& event) override;
    void updateAbsolutePosition() override;
    void addChild(IGUIElement* child) override;
    void removeChild(IGUIElement* child) override;
    void draw() override;
    void serializeAttributes(io::IAttributes*, io::SAttributeReadWriteOptions* = nullptr) const override {}
    void deserializeAttributes(io::IAttributes*, io::SAttributeReadWriteOptions* = nullptr) override {}

    // How long the children blink after an attempt to get past, and how fast.
    static constexpr u32 BlinkTime = 300;
    static constexpr u32 BlinkPhase = 70;

private:
    bool onGUI(const SEvent& event);
    bool passOn(const SEvent& event) { return IGUIElement::onEvent(event); }

    u32 MouseDownTime;
};

} // namespace gui
} // namespace eng
