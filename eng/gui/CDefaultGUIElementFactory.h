#pragma once
#include "eng/gui/IGUIElementFactory.h"

namespace eng {
namespace gui {

class IGUIEnvironment;

// Creates the named element kinds through the environment's add operations.
class CDefaultGUIElementFactory : public IGUIElementFactory {
public:
    // The environment owns the factory and is not counted.
    explicit CDefaultGUIElementFactory(IGUIEnvironment* environment) : Environment(environment) {}

    IGUIElement* addGUIElement(EGUI_ELEMENT_TYPE type, IGUIElement* parent = nullptr) override;
    IGUIElement* addGUIElement(const char* typeName, IGUIElement* parent = nullptr) override;
    s32 getCreatableGUIElementTypeCount() const override { return EGUIET_COUNT; }
    EGUI_ELEMENT_TYPE getCreateableGUIElementType(s32 idx) const override;
    const char* getCreateableGUIElementTypeName(s32 idx) const override;
    const char* getCreateableGUIElementTypeName(EGUI_ELEMENT_TYPE type) const override;

private:
    IGUIEnvironment* Environment;
};

} // namespace gui
} // namespace eng
