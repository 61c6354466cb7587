/*
 * Creates GUI elements from a type value or a type name by forwarding to the matching add function
 * of Environment. The name overload looks the name up in GUIElementTypeNames and hands the
 * resulting type to the type overload, so a new element type needs a case in that one switch. The
 * remaining methods translate an index into a type or a name, with the index being the enum value
 * itself.
 */
#include "eng/gui/CDefaultGUIElementFactory.h"

#include "eng/gui/IGUIButton.h"
#include "eng/gui/IGUICheckBox.h"
#include "eng/gui/IGUIComboBox.h"
#include "eng/gui/IGUIContextMenu.h"
#include "eng/gui/IGUIEditBox.h"
#include "eng/gui/IGUIImage.h"
#include "eng/gui/IGUIInOutFader.h"
#include "eng/gui/IGUIListBox.h"
#include "eng/gui/IGUIScrollBar.h"
#include "eng/gui/IGUISpinBox.h"
#include "eng/gui/IGUIEnvironment.h"
#include "eng/gui/IGUIStaticText.h"
#include "eng/gui/IGUIColorSelectDialog.h"
#include "eng/gui/IGUIFileOpenDialog.h"
#include "eng/gui/IGUIMeshViewer.h"
#include "eng/gui/IGUITabControl.h"
#include "eng/gui/IGUITable.h"
#include "eng/gui/IGUIToolBar.h"
#include "eng/gui/IGUIWindow.h"
#include "eng/video/ITexture.h"

#include <cstring>

namespace eng {
namespace gui {

// Environment is used without a check and must be set. The element is returned just as Environment
// delivers it; the factory keeps no pointer to it.
IGUIElement* CDefaultGUIElementFactory::addGUIElement(EGUI_ELEMENT_TYPE type, IGUIElement* parent)
{
    const core::rect<s32> r(0, 0, 100, 100);
    switch (type) {
    case EGUIET_BUTTON:
        return Environment->addButton(r, parent, -1, nullptr, nullptr);
    case EGUIET_CHECK_BOX:
        return Environment->addCheckBox(false, r, parent, -1, nullptr);
    case EGUIET_IN_OUT_FADER:
        return Environment->addInOutFader(nullptr, parent, -1);
    case EGUIET_IMAGE:
        return Environment->addImage(nullptr, core::position2d<s32>(0, 0), true, parent, -1, nullptr);
    case EGUIET_COMBO_BOX:
        return Environment->addComboBox(r, parent, -1);
    case EGUIET_CONTEXT_MENU:
        return Environment->addContextMenu(r, parent, -1);
    case EGUIET_MENU:
        return Environment->addMenu(parent, -1);
    case EGUIET_LIST_BOX:
        return Environment->addListBox(r, parent, -1, false);
    case EGUIET_SCROLL_BAR:
        return Environment->addScrollBar(false, r, parent, -1);
    case EGUIET_SPIN_BOX:
        return Environment->addSpinBox(L"0.0", r, parent, -1);
    case EGUIET_EDIT_BOX:
        return Environment->addEditBox(nullptr, r, true, parent, -1);
    case EGUIET_STATIC_TEXT:
        return Environment->addStaticText(nullptr, r, false, true, parent, -1, false);
    case EGUIET_FILE_OPEN_DIALOG:
        return Environment->addFileOpenDialog(nullptr, true, parent, -1);
    case EGUIET_COLOR_SELECT_DIALOG:
        return Environment->addColorSelectDialog(nullptr, true, parent, -1);
    case EGUIET_MESH_VIEWER:
        return Environment->addMeshViewer(r, parent, -1, nullptr);
    case EGUIET_MESSAGE_BOX:
        return Environment->addMessageBox(nullptr, nullptr, false, 0, parent, -1);
    case EGUIET_MODAL_SCREEN:
        return Environment->addModalScreen(parent);
    case EGUIET_TAB:
        return Environment->addTab(r, parent, -1);
    case EGUIET_TAB_CONTROL:
        // The two flags come before the -1 here, unlike in addTab, so do not copy arguments
        // between the cases.
        return Environment->addTabControl(r, parent, false, true, -1);
    case EGUIET_TABLE:
        return Environment->addTable(r, parent, -1, false);
    case EGUIET_TOOL_BAR:
        return Environment->addToolBar(parent, -1);
    case EGUIET_WINDOW:
        return Environment->addWindow(r, false, nullptr, parent, -1);
    default:
        // Types without a case, EGUIET_ELEMENT among them, create nothing, so callers must check
        // for null.
        return nullptr;
    }
}

IGUIElement* CDefaultGUIElementFactory::addGUIElement(const char* typeName, IGUIElement* parent)
{
    // Stays in place when no name matches, which makes the final call return null.
    EGUI_ELEMENT_TYPE type = EGUIET_ELEMENT;
    // A null name ends the loop before strcmp could read it. The table needs a string for every
    // value below EGUIET_COUNT, in enum order, because the position found is cast straight to the
    // type.
    for (s32 i = 0; typeName && i < EGUIET_COUNT; ++i) {
        if (std::strcmp(typeName, GUIElementTypeNames[i]) == 0) {
            type = (EGUI_ELEMENT_TYPE)i;
            break;
        }
    }
    return addGUIElement(type, parent);
}

EGUI_ELEMENT_TYPE CDefaultGUIElementFactory::getCreateableGUIElementType(s32 idx) const
{
    // An index in range does not promise that addGUIElement can build the type; that depends on
    // its switch. Out of range gives EGUIET_ELEMENT.
    return (idx >= 0 && idx < EGUIET_COUNT) ? (EGUI_ELEMENT_TYPE)idx : EGUIET_ELEMENT;
}

const char* CDefaultGUIElementFactory::getCreateableGUIElementTypeName(s32 idx) const
{
    // The range check guards the array access, for negative indexes too.
    return (idx >= 0 && idx < EGUIET_COUNT) ? GUIElementTypeNames[idx] : nullptr;
}

const char* CDefaultGUIElementFactory::getCreateableGUIElementTypeName(EGUI_ELEMENT_TYPE type) const
{
    // The cast selects the index overload; without it this function would call itself endlessly.
    // The range check there then covers type values as well.
    return getCreateableGUIElementTypeName((s32)type);
}

} // namespace gui
} // namespace eng
