#include "Game/game/DayInterval.h"

namespace {

// Days since 1970 of the local date of a moment.
long LocalDayNumber(std::time_t t)
{
    std::tm parts{};
    localtime_r(&t, &parts);
    // Days from the civil date (proleptic Gregorian), so no time zone or clock change shifts it.
    long y = parts.tm_year + 1900;
    const long m = parts.tm_mon + 1;
    const long d = parts.tm_mday;
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace

int DayIntervalFrom(std::time_t now, long when)
{
    return int(LocalDayNumber(std::time_t(when)) - LocalDayNumber(now));
}

int GetToCurrentDayInterval(long when)
{
    return DayIntervalFrom(std::time(nullptr), when);
}

int VipDaysLeft(long expiry, long now)
{
    const long diff = expiry - now;
    if (diff < 1)
        return 0;
    if (diff < 86400)
        return DayIntervalFrom(now, expiry);
    const long q = diff / 86400;
    const int rest = DayIntervalFrom(now, expiry - q * 86400);
    return int(q) + (rest >= 0 ? rest : 0);
}
