#pragma once
#include "eng/core/dimension2d.h"
#include "eng/gui/GUIDialogParts.h"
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

class CGUIColorSelectDialog : public IGUIColorSelectDialog {
public:
    CGUIColorSelectDialog(const wchar_t* title, IGUIEnvironment* environment, IGUIElement* parent, s32 id);
    ~CGUIColorSelectDialog() override;

    bool onEvent(const SEvent& event) override;
    void draw() override;

    // Makes the "#colorring" texture of the video driver.
    void buildColorRing(const core::dimension2d<u32>& dim, s32 supersample);

    // The hue ring: a ring of full saturation, transparent grey inside and outside it.
    static boost::intrusive_ptr<video::CImage> makeColorRingImage(const core::dimension2d<u32>& dim, s32 supersample);
    static const char* const RingTextureName;

    struct SBatteryItem {
        IGUIEditBox* Edit;
        IGUIScrollBar* Scrollbar;
    };
    const std::vector<SBatteryItem>& getBattery() const { return Battery; }
    IGUIButton* getOKButton() const { return OKButton; }
    IGUIButton* getCancelButton() const { return CancelButton; }
    IGUIButton* getCloseButton() const { return CloseButton; }

private:
    void addValueRow(u32 row);
    bool onGUI(const SEvent& event);

    SDragState Drag;
    IGUIButton* CloseButton;
    IGUIButton* OKButton;
    IGUIButton* CancelButton;
    std::vector<SBatteryItem> Battery;
    IGUIImage* ColorRing;
    boost::intrusive_ptr<video::ITexture> ColorRingTexture;
};

} // namespace gui
} // namespace eng
