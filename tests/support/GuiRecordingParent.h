#pragma once
// A GUI element that keeps every GUI event its children report to it.
#include "eng/gui/IGUIElement.h"
#include "support/InputEvents.h"

#include <vector>

namespace testkit {

class GuiRecordingParent : public eng::gui::IGUIElement {
public:
    struct Event {
        eng::gui::EGUI_EVENT_TYPE type;
        eng::gui::IGUIElement* caller;
    };

    // Owned by the given parent, which must not be null.
    GuiRecordingParent(eng::gui::IGUIEnvironment* env, eng::gui::IGUIElement* parent,
                       const eng::core::rect<eng::s32>& r = eng::core::rect<eng::s32>(0, 0, 400, 400))
        : IGUIElement(eng::gui::EGUIET_ELEMENT, env, parent, -1, r)
    {
        drop();
    }
    bool onEvent(const eng::SEvent& e) override
    {
        if (e.EventType == eng::EET_GUI_EVENT)
            Events.push_back({e.GUIEvent.EventType, e.GUIEvent.Caller});
        return false;
    }
    int count(eng::gui::EGUI_EVENT_TYPE type) const
    {
        int n = 0;
        for (const Event& e : Events)
            n += e.type == type;
        return n;
    }

    std::vector<Event> Events;
};

// Input events for scripted tests (pointer events: InputEvents.h).
inline eng::SEvent keyEvent(eng::EKEY_CODE key, bool down, wchar_t ch = 0, bool shift = false, bool control = false)
{
    eng::SEvent e;
    e.EventType = eng::EET_KEY_INPUT_EVENT;
    e.KeyInput.Char = ch;
    e.KeyInput.Key = key;
    e.KeyInput.PressedDown = down;
    e.KeyInput.Shift = shift;
    e.KeyInput.Control = control;
    return e;
}

} // namespace testkit
