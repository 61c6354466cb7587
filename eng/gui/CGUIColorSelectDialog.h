/*
 * Declares a movable dialog that holds a colour ring and rows of paired edit boxes and scroll
 * bars. Dragging and the titled frame come from the CGUIMovable base, with onMouse and onGUI
 * overridden to add focus handling and the dialog's own controls.
 */
#pragma once
#include "eng/core/dimension2d.h"
#include "eng/gui/CGUIMovable.h"
#include "eng/gui/IGUIColorSelectDialog.h"

#include <boost/intrusive_ptr.hpp>
#include <vector>

namespace eng {
namespace video {
class CImage;
class ITexture;
} // namespace video
namespace gui {

class IGUIButton;
class IGUIEditBox;
class IGUIImage;
class IGUIScrollBar;

class CGUIColorSelectDialog : public CGUIMovable<IGUIColorSelectDialog> {
public:
    CGUIColorSelectDialog(const wchar_t* title, IGUIEnvironment* environment, IGUIElement* parent, s32 id);
    ~CGUIColorSelectDialog() override;

    void draw() override { drawTitled(2, 0); }

    // Makes the "#colorring" texture of the video driver.
    void buildColorRing(const core::dimension2d<u32>& dim, s32 supersample);

    // The hue ring: a ring of full saturation, transparent grey inside and outside it.
    static boost::intrusive_ptr<video::CImage> makeColorRingImage(const core::dimension2d<u32>& dim, s32 supersample);
    // The name under which the ring is both looked up and registered, so later dialogs can reuse
    // the texture.
    static const char* const RingTextureName;

    // The two controls of one value row. Both pointers carry a reference that the dialog's
    // destructor drops, so copies of this struct do not own anything.
    struct SBatteryItem {
        IGUIEditBox* Edit;
        IGUIScrollBar* Scrollbar;
    };
    const std::vector<SBatteryItem>& getBattery() const { return Battery; }
    IGUIButton* getOKButton() const { return Buttons.OK; }
    IGUIButton* getCancelButton() const { return Buttons.Cancel; }
    IGUIButton* getCloseButton() const { return Buttons.Close; }

private:
    void addValueRow(u32 row);
    bool onMouse(const SEvent& event) override;
    bool onGUI(const SEvent& event) override;

    SDialogButtons Buttons;
    // In the order of the rows, alpha first and luminance last.
    std::vector<SBatteryItem> Battery;
    IGUIImage* ColorRing;
    boost::intrusive_ptr<video::ITexture> ColorRingTexture;
};

} // namespace gui
} // namespace eng
