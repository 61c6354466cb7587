/*
 * Gathers the values and painting routines that give widgets their appearance. Each family of
 * settings has an enum whose members select a slot, a getter and setter for that slot, and a table
 * of names declared beside the enum. Widgets read the colours, sizes and fonts and call the draw
 * methods with a rectangle and an optional clip, so replacing the skin changes the look without
 * touching widget code.
 */
#pragma once
#include "eng/core/SColor.h"
#include "eng/core/position2d.h"
#include "eng/core/rect.h"
#include "eng/gui/EGUIElementTypes.h"
#include "eng/io/IAttributeExchangingObject.h"

namespace eng {
namespace gui {

class IGUIElement;
class IGUIFont;
class IGUISpriteBank;

enum EGUI_SKIN_TYPE {
    EGST_WINDOWS_CLASSIC = 0,
    EGST_WINDOWS_METALLIC,
    EGST_BURNING_SKIN,
    // Has the value 3 and so lies below EGST_COUNT: a loop over the types meets it as well.
    EGST_UNKNOWN,
    EGST_COUNT
};
// Declared without a length, so sizeof cannot be applied to it here; the same holds for the other
// name tables below. Keep the names in step with the enum.
extern const char* const GUISkinTypeNames[];

enum EGUI_DEFAULT_COLOR {
    EGDC_3D_DARK_SHADOW = 0,
    EGDC_3D_SHADOW,
    EGDC_3D_FACE,
    EGDC_3D_HIGH_LIGHT,
    EGDC_3D_LIGHT,
    EGDC_ACTIVE_BORDER,
    EGDC_ACTIVE_CAPTION,
    EGDC_APP_WORKSPACE,
    EGDC_BUTTON_TEXT,
    EGDC_GRAY_TEXT,
    EGDC_HIGH_LIGHT,
    EGDC_HIGH_LIGHT_TEXT,
    EGDC_INACTIVE_BORDER,
    EGDC_INACTIVE_CAPTION,
    EGDC_TOOLTIP,
    EGDC_TOOLTIP_BACKGROUND,
    EGDC_SCROLLBAR,
    EGDC_WINDOW,
    EGDC_WINDOW_SYMBOL,
    EGDC_ICON,
    EGDC_ICON_HIGH_LIGHT,
    // Counts the entries above, 21 in all, because numbering starts at 0. Add new colours before
    // it so that it stays correct.
    EGDC_COUNT
};
extern const char* const GUISkinColorNames[];

enum EGUI_DEFAULT_SIZE {
    EGDS_SCROLLBAR_SIZE = 0,
    EGDS_MENU_HEIGHT,
    EGDS_WINDOW_BUTTON_WIDTH,
    EGDS_CHECK_BOX_WIDTH,
    EGDS_MESSAGE_BOX_WIDTH,
    EGDS_MESSAGE_BOX_HEIGHT,
    EGDS_BUTTON_WIDTH,
    EGDS_BUTTON_HEIGHT,
    EGDS_TEXT_DISTANCE_X,
    EGDS_TEXT_DISTANCE_Y,
    EGDS_COUNT
};
extern const char* const GUISkinSizeNames[];

enum EGUI_DEFAULT_TEXT {
    EGDT_MSG_BOX_OK = 0,
    EGDT_MSG_BOX_CANCEL,
    EGDT_MSG_BOX_YES,
    EGDT_MSG_BOX_NO,
    EGDT_WINDOW_CLOSE,
    EGDT_WINDOW_MAXIMIZE,
    EGDT_WINDOW_MINIMIZE,
    EGDT_WINDOW_RESTORE,
    EGDT_COUNT
};
extern const char* const GUISkinTextNames[];

// These are roles, not sprite numbers; getIcon turns a role into an index in the sprite bank.
enum EGUI_DEFAULT_ICON {
    EGDI_WINDOW_MAXIMIZE = 0,
    EGDI_WINDOW_RESTORE,
    EGDI_WINDOW_CLOSE,
    EGDI_WINDOW_MINIMIZE,
    EGDI_WINDOW_RESIZE,
    EGDI_CURSOR_UP,
    EGDI_CURSOR_DOWN,
    EGDI_CURSOR_LEFT,
    EGDI_CURSOR_RIGHT,
    EGDI_MENU_MORE,
    EGDI_CHECK_BOX_CHECKED,
    EGDI_DROP_DOWN,
    EGDI_SMALL_CURSOR_UP,
    EGDI_SMALL_CURSOR_DOWN,
    EGDI_RADIO_BUTTON_CHECKED,
    EGDI_MORE_LEFT,
    EGDI_MORE_RIGHT,
    EGDI_MORE_UP,
    EGDI_MORE_DOWN,
    EGDI_EXPAND,
    EGDI_COLLAPSE,
    EGDI_FILE,
    EGDI_DIRECTORY,
    // Equals 23; the last usable role is EGDI_DIRECTORY, 22.
    EGDI_COUNT
};
extern const char* const GUISkinIconNames[];

enum EGUI_DEFAULT_FONT {
    EGDF_DEFAULT = 0,
    EGDF_BUTTON,
    EGDF_WINDOW,
    EGDF_MENU,
    EGDF_TOOLTIP,
    EGDF_COUNT
};

// The whole look of the toolkit: colours, sizes, texts, icons, fonts and the frame painters.
class IGUISkin : public virtual io::IAttributeExchangingObject {
public:
    virtual video::SColor getColor(EGUI_DEFAULT_COLOR color) const = 0;
    virtual void setColor(EGUI_DEFAULT_COLOR which, video::SColor newColor) = 0;
    virtual s32 getSize(EGUI_DEFAULT_SIZE size) const = 0;
    // Wide text, returned as a pointer the caller does not own; copy it if it must survive a later
    // setDefaultText.
    virtual const wchar_t* getDefaultText(EGUI_DEFAULT_TEXT text) const = 0;
    virtual void setDefaultText(EGUI_DEFAULT_TEXT which, const wchar_t* newText) = 0;
    virtual void setSize(EGUI_DEFAULT_SIZE which, s32 size) = 0;
    virtual IGUIFont* getFont(EGUI_DEFAULT_FONT which = EGDF_DEFAULT) const = 0;
    // The font comes first and the slot second, the reverse of the other slot setters, so that the
    // slot can default to EGDF_DEFAULT.
    virtual void setFont(IGUIFont* font, EGUI_DEFAULT_FONT which = EGDF_DEFAULT) = 0;
    virtual IGUISpriteBank* getSpriteBank() const = 0;
    // Icon indexes refer to the bank in use, so a bank with another sprite order also needs new
    // setIcon calls.
    virtual void setSpriteBank(IGUISpriteBank* bank) = 0;
    virtual u32 getIcon(EGUI_DEFAULT_ICON icon) const = 0;
    virtual void setIcon(EGUI_DEFAULT_ICON icon, u32 index) = 0;
    virtual void draw3DButtonPaneStandard(IGUIElement* element, const core::rect<s32>& rect,
                                          const core::rect<s32>* clip = nullptr) = 0;
    virtual void draw3DButtonPanePressed(IGUIElement* element, const core::rect<s32>& rect,
                                         const core::rect<s32>* clip = nullptr) = 0;
    virtual void draw3DSunkenPane(IGUIElement* element, video::SColor bgcolor, bool flat, bool fillBackGround,
                                  const core::rect<s32>& rect, const core::rect<s32>* clip = nullptr) = 0;
    // Unlike the other painters, it hands a rectangle back to the caller.
    virtual core::rect<s32> draw3DWindowBackground(IGUIElement* element, bool drawTitleBar,
                                                   video::SColor titleBarColor, const core::rect<s32>& rect,
                                                   const core::rect<s32>* clip = nullptr) = 0;
    virtual void draw3DMenuPane(IGUIElement* element, const core::rect<s32>& rect,
                                const core::rect<s32>* clip = nullptr) = 0;
    virtual void draw3DToolBar(IGUIElement* element, const core::rect<s32>& rect,
                               const core::rect<s32>* clip = nullptr) = 0;
    virtual void draw3DTabButton(IGUIElement* element, bool active, const core::rect<s32>& rect,
                                 const core::rect<s32>* clip = nullptr, EGUI_ALIGNMENT alignment = EGUIA_UPPERLEFT) = 0;
    // The default height of -1 cannot be a real one; it stands for a height the caller did not
    // specify.
    virtual void draw3DTabBody(IGUIElement* element, bool border, bool background, const core::rect<s32>& rect,
                               const core::rect<s32>* clip = nullptr, s32 tabHeight = -1,
                               EGUI_ALIGNMENT alignment = EGUIA_UPPERLEFT) = 0;
    // Takes the role and not a sprite index, so do not pass the result of getIcon. The two times
    // and the loop flag serve animated icons.
    virtual void drawIcon(IGUIElement* element, EGUI_DEFAULT_ICON icon, const core::position2d<s32> position,
                          u32 starttime = 0, u32 currenttime = 0, bool loop = false,
                          const core::rect<s32>* clip = nullptr) = 0;
    virtual void draw2DRectangle(IGUIElement* element, const video::SColor& color, const core::rect<s32>& pos,
                                 const core::rect<s32>* clip = nullptr) = 0;
    // A skin class that does not override this reports EGST_UNKNOWN, so a custom skin works
    // without a type of its own.
    virtual EGUI_SKIN_TYPE getType() const { return EGST_UNKNOWN; }
};

} // namespace gui
} // namespace eng
