#pragma once
// The device's local reminders: the free lottery draws and the monthly card's daily reward, all
// due at 20:00 local time, scheduled anew whenever the lottery, the items or the daily-login
// state change.
#include <cstdint>

// Replaces the scheduled reminders; after 19:59:59 it leaves the earlier ones alone.
void RefreshLocalNotification();

// The prototype of the monthly card, whose daily reward the reminders announce.
extern int g_month_card_item_id;

// Now, as the reminders read it: seconds since 1970 and seconds since local midnight.
struct ReminderClock {
    int64_t now = 0;
    int secondsOfDay = 0;
};
// A test puts its own clock in place (null: the system's).
void SetReminderClockForTesting(ReminderClock (*clock)());
