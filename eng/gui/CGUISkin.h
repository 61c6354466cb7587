/*
 * Declares a skin that keeps its looks in plain tables indexed by the GUI enums and draws the
 * standard panes from them. Setters change the tables and drawing methods read them, so no redraw
 * is triggered and no state is cached between calls. Fonts and the sprite bank are reference
 * counted and shared, while the driver is only borrowed and has to outlive the drawing calls. The
 * type is fixed at construction and selects between flat, gradient and burning drawing paths.
 */
#pragma once
#include "eng/core/engString.h"
#include "eng/gui/IGUISkin.h"

namespace eng {
namespace video {
class IVideoDriver;
}
namespace gui {

class CGUISkin : public IGUISkin {
public:
    // Holds no reference on the driver, which may be null (then nothing is drawn).
    CGUISkin(EGUI_SKIN_TYPE type, video::IVideoDriver* driver);
    ~CGUISkin() override;

    video::SColor getColor(EGUI_DEFAULT_COLOR color) const override;
    void setColor(EGUI_DEFAULT_COLOR which, video::SColor newColor) override;
    s32 getSize(EGUI_DEFAULT_SIZE size) const override;
    const wchar_t* getDefaultText(EGUI_DEFAULT_TEXT text) const override;
    void setDefaultText(EGUI_DEFAULT_TEXT which, const wchar_t* newText) override;
    void setSize(EGUI_DEFAULT_SIZE which, s32 size) override;
    // Adds no reference for the caller, who must grab the font to keep it beyond the next setFont
    // on that slot.
    IGUIFont* getFont(EGUI_DEFAULT_FONT which = EGDF_DEFAULT) const override;
    void setFont(IGUIFont* font, EGUI_DEFAULT_FONT which = EGDF_DEFAULT) override;
    // Null until a bank is set, and handed out without an added reference.
    IGUISpriteBank* getSpriteBank() const override { return SpriteBank; }
    void setSpriteBank(IGUISpriteBank* bank) override;
    u32 getIcon(EGUI_DEFAULT_ICON icon) const override;
    void setIcon(EGUI_DEFAULT_ICON icon, u32 index) override;
    void draw3DButtonPaneStandard(IGUIElement* element, const core::rect<s32>& rect,
                                  const core::rect<s32>* clip = nullptr) override;
    void draw3DButtonPanePressed(IGUIElement* element, const core::rect<s32>& rect,
                                 const core::rect<s32>* clip = nullptr) override;
    void draw3DSunkenPane(IGUIElement* element, video::SColor bgcolor, bool flat, bool fillBackGround,
                          const core::rect<s32>& rect, const core::rect<s32>* clip = nullptr) override;
    // Returns the title bar rectangle, two pixels in from the left, top and right edges, for
    // placing the caption and buttons.
    core::rect<s32> draw3DWindowBackground(IGUIElement* element, bool drawTitleBar, video::SColor titleBarColor,
                                           const core::rect<s32>& rect, const core::rect<s32>* clip = nullptr) override;
    void draw3DMenuPane(IGUIElement* element, const core::rect<s32>& rect, const core::rect<s32>* clip = nullptr) override;
    void draw3DToolBar(IGUIElement* element, const core::rect<s32>& rect, const core::rect<s32>* clip = nullptr) override;
    void draw3DTabButton(IGUIElement* element, bool active, const core::rect<s32>& rect,
                         const core::rect<s32>* clip = nullptr, EGUI_ALIGNMENT alignment = EGUIA_UPPERLEFT) override;
    // The tabHeight must match the height of the tab buttons, because the body is cut off by that
    // amount plus two pixels.
    void draw3DTabBody(IGUIElement* element, bool border, bool background, const core::rect<s32>& rect,
                       const core::rect<s32>* clip = nullptr, s32 tabHeight = -1,
                       EGUI_ALIGNMENT alignment = EGUIA_UPPERLEFT) override;
    void drawIcon(IGUIElement* element, EGUI_DEFAULT_ICON icon, const core::position2d<s32> position,
                  u32 starttime = 0, u32 currenttime = 0, bool loop = false,
                  const core::rect<s32>* clip = nullptr) override;
    void draw2DRectangle(IGUIElement* element, const video::SColor& color, const core::rect<s32>& pos,
                         const core::rect<s32>* clip = nullptr) override;
    EGUI_SKIN_TYPE getType() const override { return Type; }

    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    // Colour c moved towards t by the fraction f, each channel by itself.
    static video::SColor blend(video::SColor c, video::SColor t, f32 f);

private:
    // Requires a non-null Driver, as do the helpers below. The right and bottom values are
    // exclusive: a line one pixel high runs from t to t + 1.
    void fill(video::SColor color, s32 l, s32 t, s32 r, s32 b, const core::rect<s32>* clip) const;
    // Gradients top to bottom and left to right.
    void fillVertical(const core::rect<s32>& r, video::SColor top, video::SColor bottom,
                      const core::rect<s32>* clip) const;
    void fillHorizontal(const core::rect<s32>& r, video::SColor left, video::SColor right,
                        const core::rect<s32>* clip) const;
    // The six frame fills shared by windows and menus.
    void drawFrame(const core::rect<s32>& r, const core::rect<s32>* clip) const;
    // The face of a raised or pressed button pane.
    void drawButtonFace(const core::rect<s32>& face, const core::rect<s32>* clip) const;
    // True only when UseGradient is true as well, so drawing code can test for the flat style
    // first and for this one after it.
    bool isBurning() const { return Type == EGST_BURNING_SKIN; }

    video::SColor Colors[EGDC_COUNT];
    s32 Sizes[EGDS_COUNT];
    u32 Icons[EGDI_COUNT];
    // Each non-null slot owns one reference, even if the same font sits in several slots.
    IGUIFont* Fonts[EGDF_COUNT];
    // Owns one reference when not null.
    IGUISpriteBank* SpriteBank;
    core::stringw Texts[EGDT_COUNT];
    video::IVideoDriver* Driver;
    // Set once from the type, so it cannot drift away from Type.
    bool UseGradient;
    EGUI_SKIN_TYPE Type;
};

} // namespace gui
} // namespace eng
