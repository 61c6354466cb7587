/*
 * Stateless helpers that controls share: they build attribute names for list items, put a skin
 * icon on a button and test ancestry by walking up the parents.
 */
#include "eng/gui/GUIControlHelpers.h"

#include "eng/gui/IGUIButton.h"
#include "eng/gui/IGUIElement.h"

namespace eng {
namespace gui {

std::string indexedAttributeName(const char* base, u32 index, const char* suffix)
{
    if (index == 0)
        return base;
    // Base "Item", index 2 and suffix "Text" give "Item2Text".
    return std::string(base) + std::to_string(index) + suffix;
}

bool setSkinIcon(IGUIButton* button, IGUISkin* skin, EGUI_DEFAULT_ICON icon)
{
    IGUISpriteBank* bank = skin ? skin->getSpriteBank() : nullptr;
    if (!bank)
        return false;
    const s32 sprite = (s32)skin->getIcon(icon);
    const video::SColor color = skin->getColor(EGDC_WINDOW_SYMBOL);
    button->setSpriteBank(bank);
    button->setSprite(EGBS_BUTTON_UP, sprite, color);
    button->setSprite(EGBS_BUTTON_DOWN, sprite, color);
    return true;
}

bool isAncestorOrSelf(const IGUIElement* ancestor, const IGUIElement* element)
{
    // The walk starts at element itself, so equal pointers match; a null element gives false.
    for (const IGUIElement* e = element; e; e = e->parentElement())
        if (e == ancestor)
            return true;
    return false;
}

} // namespace gui
} // namespace eng
