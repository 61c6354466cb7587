#pragma once
#include "eng/core/engTypes.h"
#include "eng/gui/IGUISkin.h"

#include <string>

namespace eng {
namespace gui {

class IGUIButton;

// The attribute name of an item of a list: the base name alone for item 0 (as older files
// store it), else the base name, the decimal index and the suffix.
std::string indexedAttributeName(const char* base, u32 index, const char* suffix = "");

// Gives a button the skin's sprite bank and the icon for its up and down states, in the
// window-symbol colour; nothing when the skin has no sprite bank. Returns whether it did.
bool setSkinIcon(IGUIButton* button, IGUISkin* skin, EGUI_DEFAULT_ICON icon);

// A new element belongs to its parent: the creator's reference goes; a text is set first.
template <class T>
T* ownedByParent(T* element, const wchar_t* text = nullptr)
{
    if (text)
        element->setText(text);
    element->drop();
    return element;
}

// Whether element is ancestor or lies below it.
bool isAncestorOrSelf(const IGUIElement* ancestor, const IGUIElement* element);

} // namespace gui
} // namespace eng
