/*
 * Declares a text label that keeps its text whole and, for word wrap, a second copy split into
 * lines. The split copy is derived data: code that changes the text, font, width or wrap flag has
 * to call breakText, or drawing and measuring use old lines.
 */
#pragma once
#include "eng/gui/IGUIStaticText.h"

#include <vector>

namespace eng {
namespace gui {

class CGUIStaticText : public IGUIStaticText {
public:
    CGUIStaticText(const wchar_t* text, bool border, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                   const core::rect<s32>& rectangle, bool background = false);
    ~CGUIStaticText() override;

    void draw() override;
    void setText(const wchar_t* text) override;
    void updateAbsolutePosition() override;

    // Takes a reference on the font and drops the one on the font before it. Null returns to the
    // skin's default font.
    void setOverrideFont(IGUIFont* font = nullptr) override;
    IGUIFont* getOverrideFont() const override { return OverrideFont; }
    void setOverrideColor(video::SColor color) override;
    video::SColor getOverrideColor() const override { return OverrideColor; }
    // The colour itself is kept while disabled, so enabling it again brings it back.
    void enableOverrideColor(bool enable) override { OverrideColorEnabled = enable; }
    bool isOverrideColorEnabled() const override { return OverrideColorEnabled; }
    // Also turns the background on; setDrawBackground(false) hides it again.
    void setBackgroundColor(video::SColor color) override;
    void setDrawBackground(bool draw) override { Background = draw; }
    void setDrawBorder(bool draw) override { Border = draw; }
    void setTextAlignment(EGUI_ALIGNMENT horizontal, EGUI_ALIGNMENT vertical) override;
    void setWordWrap(bool enable) override;
    bool isWordWrapEnabled() const override { return WordWrap; }
    s32 getTextHeight() const override;
    s32 getTextWidth() const override;

    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    // Breaks the text into lines that fit the element's width (with word wrap on).
    void breakText();
    // The lines of the last break.
    const std::vector<core::stringw>& getBrokenText() const { return BrokenText; }

private:
    // The override font, else the skin's default font; null without either.
    IGUIFont* activeFont() const;
    s32 lineHeight(IGUIFont* font) const;
    s32 widthOf(IGUIFont* font, const core::stringw& text) const;

    // Refreshed only while word wrap is on; switching it off leaves the last lines here unused.
    std::vector<core::stringw> BrokenText;
    bool Border;
    EGUI_ALIGNMENT HAlign;
    EGUI_ALIGNMENT VAlign;
    bool OverrideColorEnabled;
    bool WordWrap;
    bool Background;
    video::SColor OverrideColor;
    video::SColor BGColor;
    IGUIFont* OverrideFont;
    // Only compared, never dereferenced, and no reference is held on it, so the font may already
    // be gone.
    IGUIFont* LastBreakFont;
};

} // namespace gui
} // namespace eng
