#pragma once
// Calendar days between today and a moment, in local time.
#include <ctime>

// Days from today's date to the date of `when` (seconds since 1970); negative for a past date.
int GetToCurrentDayInterval(long when);
// The same from the date of `now`.
int DayIntervalFrom(std::time_t now, long when);
// Days a VIP state lasts from `now`: whole days, plus the calendar days of the rest.
int VipDaysLeft(long expiry, long now);
