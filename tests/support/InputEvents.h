/*
 * Builds filled-in engine events for tests to pass on.
 */
#pragma once
// Scripted pointer and key events.
#include "eng/IEventReceiver.h"

namespace testkit {

inline eng::SEvent mouseEvent(eng::EMOUSE_INPUT_EVENT kind, eng::s32 x = 0, eng::s32 y = 0, eng::f32 wheel = 0.f)
{
    eng::SEvent event;
    event.EventType = eng::EET_MOUSE_INPUT_EVENT;
    // The event stores the kind last, although the function takes it first.
    event.MouseInput = {x, y, wheel, kind};
    return event;
}

inline eng::SEvent keyEvent(eng::u32 code, bool pressed)
{
    eng::SEvent event;
    event.EventType = eng::EET_KEY_INPUT_EVENT;
    // The character is 0 and both modifier flags stay off.
    event.KeyInput = {0, code, pressed, false, false};
    return event;
}

} // namespace testkit
