#pragma once
#include "eng/core/IReferenceCounted.h"
#include "eng/gui/EGUIElementTypes.h"

namespace eng {
namespace gui {

class IGUIElement;

// Creates elements by kind or type name for the environment and the GUI file reader.
class IGUIElementFactory : public IReferenceCounted {
public:
    virtual IGUIElement* addGUIElement(EGUI_ELEMENT_TYPE type, IGUIElement* parent = nullptr) = 0;
    virtual IGUIElement* addGUIElement(const char* typeName, IGUIElement* parent = nullptr) = 0;
    virtual s32 getCreatableGUIElementTypeCount() const = 0;
    virtual EGUI_ELEMENT_TYPE getCreateableGUIElementType(s32 idx) const = 0;
    virtual const char* getCreateableGUIElementTypeName(s32 idx) const = 0;
    virtual const char* getCreateableGUIElementTypeName(EGUI_ELEMENT_TYPE type) const = 0;
};

} // namespace gui
} // namespace eng
