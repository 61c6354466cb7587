#pragma once

namespace eng {
namespace gui {

// The element kinds; the 22 named ones are created by the default factory.
enum EGUI_ELEMENT_TYPE {
    EGUIET_BUTTON = 0,
    EGUIET_CHECK_BOX,
    EGUIET_COMBO_BOX,
    EGUIET_CONTEXT_MENU,
    EGUIET_MENU,
    EGUIET_EDIT_BOX,
    EGUIET_FILE_OPEN_DIALOG,
    EGUIET_COLOR_SELECT_DIALOG,
    EGUIET_IN_OUT_FADER,
    EGUIET_IMAGE,
    EGUIET_LIST_BOX,
    EGUIET_MESH_VIEWER,
    EGUIET_MESSAGE_BOX,
    EGUIET_MODAL_SCREEN,
    EGUIET_SCROLL_BAR,
    EGUIET_SPIN_BOX,
    EGUIET_STATIC_TEXT,
    EGUIET_TAB,
    EGUIET_TAB_CONTROL,
    EGUIET_TABLE,
    EGUIET_TOOL_BAR,
    EGUIET_WINDOW,
    EGUIET_COUNT,
    EGUIET_ELEMENT
};

// Type names of the named kinds, null-terminated (EGUIET_COUNT entries).
extern const char* const GUIElementTypeNames[];

// How an edge follows a change of the parent's size.
enum EGUI_ALIGNMENT {
    EGUIA_UPPERLEFT = 0,
    EGUIA_LOWERRIGHT,
    EGUIA_CENTER,
    EGUIA_SCALE
};

extern const char* const GUIAlignmentNames[];

} // namespace gui
} // namespace eng
