/*
 * Holds the text names of element kinds, alignments and skin settings, as null-terminated tables.
 * The header with the extern declarations has to be included here: a const array at namespace
 * scope is otherwise local to its source file and other files could not link to it.
 */
#include "eng/gui/EGUIElementTypes.h"
#include "eng/gui/IGUISkin.h"

namespace eng {
namespace gui {

// The position is the EGUI_ELEMENT_TYPE value: "button" is 0 and "window" is 21.
// IGUIElement::getTypeName indexes the table directly, so a new kind needs its name at the same
// place.
const char* const GUIElementTypeNames[] = {
    "button",     "checkBox",  "comboBox",    "contextMenu", "menu",      "editBox",
    "fileOpenDialog", "colorSelectDialog", "inOutFader", "image", "listBox", "meshViewer",
    "messageBox", "modalScreen", "scrollBar", "spinBox",     "staticText", "tab",
    "tabControl", "table",     "toolBar",     "window",      nullptr};

// Ordered as EGUI_ALIGNMENT, so "center" is 2. Elements save their alignments with these words and
// cast the index found on loading back to the enum; a changed word or order would alter how saved
// files are read.
const char* const GUIAlignmentNames[] = {"upperLeft", "lowerRight", "center", "scale", nullptr};

const char* const GUISkinTypeNames[] = {"windowsClassic", "windowsMetallic", "burning", "unknown", nullptr};

const char* const GUISkinColorNames[] = {
    "3DDarkShadow", "3DShadow", "3DFace", "3DHighlight", "3DLight", "ActiveBorder", "ActiveCaption",
    "AppWorkspace", "ButtonText", "GrayText", "Highlight", "HighlightText", "InactiveBorder",
    "InactiveCaption", "ToolTip", "ToolTipBackground", "ScrollBar", "Window", "WindowSymbol", "Icon",
    "IconHighlight", nullptr};

const char* const GUISkinSizeNames[] = {"ScrollBarSize",   "MenuHeight",       "WindowButtonWidth",
                                        "CheckBoxWidth",   "MessageBoxWidth",  "MessageBoxHeight",
                                        "ButtonWidth",     "ButtonHeight",     "TextDistanceX",
                                        "TextDistanceY",   nullptr};

const char* const GUISkinTextNames[] = {"MessageBoxOkay",      "MessageBoxCancel",     "MessageBoxYes",
                                        "MessageBoxNo",        "WindowButtonClose",    "WindowButtonMaximize",
                                        "WindowButtonMinimize", "WindowButtonRestore", nullptr};

const char* const GUISkinIconNames[] = {
    "windowMaximize", "windowRestore",   "windowClose",   "windowMinimize", "windowResize",
    "cursorUp",       "cursorDown",      "cursorLeft",    "cursorRight",    "menuMore",
    "checkBoxChecked", "dropDown",       "smallCursorUp", "smallCursorDown", "radioButtonChecked",
    "moreLeft",       "moreRight",       "moreUp",        "moreDown",       "expand",
    "collapse",       "file",            "directory",     nullptr};

} // namespace gui
} // namespace eng
