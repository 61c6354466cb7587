#pragma once
// The reminders' clock at noon of today, so that the 20:00 reminders are due whenever a run
// takes place.
#include "Game/game/LocalReminders.h"

#include <ctime>

namespace testkit {

inline ReminderClock NoonToday()
{
    return {int64_t(std::time(nullptr)), 12 * 3600};
}

} // namespace testkit
