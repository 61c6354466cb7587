// The add operations of the input controls.
#include "eng/gui/CGUICheckBox.h"
#include "eng/gui/CGUIComboBox.h"
#include "eng/gui/CGUIEnvironment.h"
#include "eng/gui/CGUIImage.h"
#include "eng/gui/CGUIFont.h"
#include "eng/gui/CGUIInOutFader.h"
#include "eng/gui/CGUIListBox.h"
#include "eng/gui/CGUIMenu.h"
#include "eng/gui/CGUIScrollBar.h"
#include "eng/gui/GUIControlHelpers.h"
#include "eng/gui/CGUISpinBox.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"

namespace eng {
namespace gui {

// With a 64 by 32 texture at position (10, 20) the element covers (10, 20) to (74, 52). Later
// changes to the texture do not resize it from here.
IGUIImage* CGUIEnvironment::addImage(const boost::intrusive_ptr<video::ITexture>& image, core::position2d<s32> pos,
                                     bool useAlphaChannel, IGUIElement* parent, s32 id, const wchar_t* text)
{
    core::dimension2d<s32> size(0, 0);
    // The texture is optional. Without this test the size query would go through a null pointer;
    // with it the element is still created, only empty.
    if (image)
        size = core::dimension2d<s32>((s32)image->getSize().Width, (s32)image->getSize().Height);
    CGUIImage* element = new CGUIImage(this, parentOrRoot(parent), id, core::rect<s32>(pos, size));
    // The flag is passed on only when true; otherwise the element keeps whatever its constructor
    // set.
    if (useAlphaChannel)
        element->setUseAlphaChannel(true);
    if (image)
        element->setImage(image);
    return ownedByParent(element, text);
}

// Creates the element without a picture. Its size is the caller's rectangle, so a texture set
// afterwards does not decide it here.
IGUIImage* CGUIEnvironment::addImage(const core::rect<s32>& rectangle, IGUIElement* parent, s32 id,
                                     const wchar_t* text)
{
    return ownedByParent(new CGUIImage(this, parentOrRoot(parent), id, rectangle), text);
}

IGUICheckBox* CGUIEnvironment::addCheckBox(bool checked, const core::rect<s32>& rectangle, IGUIElement* parent,
                                           s32 id, const wchar_t* text)
{
    return ownedByParent(new CGUICheckBox(checked, this, parentOrRoot(parent), id, rectangle), text);
}

// Picks the area in order: the given rectangle, the screen of the driver, or an empty rectangle if
// there is no driver. On an 800 by 600 screen a null rectangle gives (0, 0) to (800, 600).
IGUIInOutFader* CGUIEnvironment::addInOutFader(const core::rect<s32>* rectangle, IGUIElement* parent, s32 id)
{
    core::rect<s32> r(0, 0, 0, 0);
    if (rectangle)
        r = *rectangle;
    else if (video::IVideoDriver* driver = getVideoDriver())
        r = core::rect<s32>(core::position2d<s32>(0, 0), driver->getScreenSize());
    return ownedByParent(new CGUIInOutFader(this, parentOrRoot(parent), id, r));
}

IGUIScrollBar* CGUIEnvironment::addScrollBar(bool horizontal, const core::rect<s32>& rectangle, IGUIElement* parent,
                                             s32 id)
{
    return ownedByParent(new CGUIScrollBar(horizontal, this, parentOrRoot(parent), id, rectangle, false));
}

// The text goes to the constructor, not to ownedByParent as with images and check boxes.
IGUISpinBox* CGUIEnvironment::addSpinBox(const wchar_t* text, const core::rect<s32>& rectangle, IGUIElement* parent,
                                         s32 id)
{
    return ownedByParent(new CGUISpinBox(text, this, parentOrRoot(parent), id, rectangle));
}

// The box needs a sprite bank for its icons, so one is chosen before it is returned: the skin's
// bank first, then that of the built-in font. If neither exists, none is set here.
IGUIListBox* CGUIEnvironment::addListBox(const core::rect<s32>& rectangle, IGUIElement* parent, s32 id,
                                         bool drawBackground)
{
    CGUIListBox* box = new CGUIListBox(this, parentOrRoot(parent), id, rectangle, true, drawBackground, false);
    IGUISkin* skin = getSkin();
    IGUIFont* font = getBuiltInFont();
    // Both the skin and its bank may be null; either case leads on to the font.
    if (skin && skin->getSpriteBank())
        box->setSpriteBank(skin->getSpriteBank());
    else if (font && font->getType() == EGFT_BITMAP)
        box->setSpriteBank(static_cast<CGUIFont*>(font)->getSpriteBank());
    return ownedByParent(box);
}

IGUIContextMenu* CGUIEnvironment::addContextMenu(const core::rect<s32>& rectangle, IGUIElement* parent, s32 id)
{
    return ownedByParent(new CGUIContextMenu(this, parentOrRoot(parent), id, rectangle, true, true));
}

// The menu starts with the full size of its owner, measured once at creation.
IGUIContextMenu* CGUIEnvironment::addMenu(IGUIElement* parent, s32 id)
{
    // Resolved into a variable because the owner is needed twice, for its size and as the parent.
    IGUIElement* owner = parentOrRoot(parent);
    // The corner is (0, 0) rather than the owner's own, as positions count from the parent. An
    // owner at (100, 50) to (500, 350) gives (0, 0) to (400, 300).
    const core::rect<s32> r(0, 0, owner->absoluteRect().getWidth(), owner->absoluteRect().getHeight());
    return ownedByParent(new CGUIMenu(this, owner, id, r));
}

IGUIComboBox* CGUIEnvironment::addComboBox(const core::rect<s32>& rectangle, IGUIElement* parent, s32 id)
{
    return ownedByParent(new CGUIComboBox(this, parentOrRoot(parent), id, rectangle));
}

} // namespace gui
} // namespace eng
