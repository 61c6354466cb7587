#pragma once
#include "eng/core/engTypes.h"

namespace eng {

namespace gui {
class IGUIElement;

// What happened to a GUI element; the element that reports it is the event's caller.
enum EGUI_EVENT_TYPE {
    EGET_ELEMENT_FOCUS_LOST = 0,
    EGET_ELEMENT_FOCUSED,
    EGET_ELEMENT_HOVERED,
    EGET_ELEMENT_LEFT,
    EGET_ELEMENT_CLOSED,
    EGET_BUTTON_CLICKED,
    EGET_SCROLL_BAR_CHANGED,
    EGET_CHECKBOX_CHANGED,
    EGET_LISTBOX_CHANGED,
    EGET_LISTBOX_SELECTED_AGAIN,
    EGET_FILE_SELECTED,
    EGET_FILE_CHOOSE_DIALOG_CANCELLED,
    EGET_MESSAGEBOX_YES,
    EGET_MESSAGEBOX_NO,
    EGET_MESSAGEBOX_OK,
    EGET_MESSAGEBOX_CANCEL,
    EGET_EDITBOX_ENTER,
    EGET_TAB_CHANGED,
    EGET_MENU_ITEM_SELECTED,
    EGET_COMBO_BOX_CHANGED,
    EGET_SPINBOX_CHANGED,
    EGET_TABLE_CHANGED,
    EGET_TABLE_HEADER_CHANGED,
    EGET_TABLE_SELECTED_AGAIN
};
} // namespace gui

enum EEVENT_TYPE {
    EET_GUI_EVENT = 0,
    EET_MOUSE_INPUT_EVENT,
    EET_KEY_INPUT_EVENT,
    EET_LOG_TEXT_EVENT,
    EET_USER_EVENT
};

// Mouse event kinds; 1, 2, 4 and 5 (other buttons) carry no behaviour in the GUI.
enum EMOUSE_INPUT_EVENT {
    EMIE_LMOUSE_PRESSED_DOWN = 0,
    EMIE_RMOUSE_PRESSED_DOWN,
    EMIE_MMOUSE_PRESSED_DOWN,
    EMIE_LMOUSE_LEFT_UP,
    EMIE_RMOUSE_LEFT_UP,
    EMIE_MMOUSE_LEFT_UP,
    EMIE_MOUSE_MOVED,
    EMIE_MOUSE_WHEEL
};

// Key codes are those of the platform key map (Windows virtual keys).
enum EKEY_CODE : u32 {
    KEY_BACK = 8,
    KEY_TAB = 9,
    KEY_RETURN = 13,
    KEY_SHIFT = 16,
    KEY_ESCAPE = 27,
    KEY_SPACE = 32,
    KEY_PRIOR = 33,
    KEY_NEXT = 34,
    KEY_END = 35,
    KEY_HOME = 36,
    KEY_LEFT = 37,
    KEY_UP = 38,
    KEY_RIGHT = 39,
    KEY_DOWN = 40,
    KEY_DELETE = 46,
    KEY_KEY_A = 65,
    KEY_KEY_C = 67,
    KEY_KEY_N = 78,
    KEY_KEY_V = 86,
    KEY_KEY_X = 88,
    KEY_KEY_Y = 89,
    KEY_F1 = 112,
    KEY_F24 = 135
};

// One input or engine event as the device delivers it.
struct SEvent {
    struct SGUIEvent {
        gui::IGUIElement* Caller;
        gui::IGUIElement* Element;
        gui::EGUI_EVENT_TYPE EventType;
    };
    struct SMouseInput {
        s32 X;
        s32 Y;
        f32 Wheel;
        EMOUSE_INPUT_EVENT Event;
    };
    struct SKeyInput {
        wchar_t Char;
        u32 Key;
        bool PressedDown;
        bool Shift;
        bool Control;
    };
    struct SUserEvent {
        s32 UserData1;
        s32 UserData2;
    };

    EEVENT_TYPE EventType;
    union {
        SGUIEvent GUIEvent;
        SMouseInput MouseInput;
        SKeyInput KeyInput;
        SUserEvent UserEvent;
    };

    SEvent() : EventType(EET_USER_EVENT), GUIEvent{nullptr, nullptr, gui::EGET_ELEMENT_FOCUS_LOST} {}
};

// Takes events; returns true when the event was absorbed and must go no further.
class IEventReceiver {
public:
    virtual ~IEventReceiver() {}
    virtual bool onEvent(const SEvent& event) = 0;
};

} // namespace eng
