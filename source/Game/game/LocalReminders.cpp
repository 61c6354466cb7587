/*
 * Works out which reminders are due at 20:00 today and hands them to the app's notification
 * bridge. RefreshLocalNotification takes one clock reading, collects texts for free draws and the
 * month card, and schedules them all for the same moment. The state of the Game instance and of
 * the game screens at that time decides what goes in.
 */
#include "Game/game/LocalReminders.h"

#include "Game/app/AppBridges.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "Game/ui/IGameScreens.h"
#include "Game/ui/Screens.h"

#include <ctime>
#include <string>
#include <utility>
#include <vector>

int g_month_card_item_id = 480;

namespace {

constexpr int kReminderHour = 20 * 3600;
constexpr size_t kReminderBytes = 256;

// While this is null, SystemClock is used.
ReminderClock (*s_clock)() = nullptr;

ReminderClock SystemClock()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {int64_t(now), local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec};
}

// The free draws due by 20:00 of the lottery types 3, 4 and 5, named by their texts.
void FreeDrawReminders(const Game& game, int64_t due, std::vector<std::string>& out)
{
    const std::pair<int, int> kTypes[] = {{3, 1846}, {4, 1847}, {5, 1848}};
    const std::vector<_st_lotto_currency_info>& records = game.m_lottoAskInfo.currencyInfo;
    for (const auto& [index, nameText] : kTypes) {
        const auto free = game.m_mapFreeLotto.find(index);
        // A type needs both its currency record, found by index, and its free-draw entry;
        // otherwise it is passed over.
        if (size_t(index) >= records.size() || free == game.m_mapFreeLotto.end())
            continue;
        const _st_lotto_currency_info& record = records[size_t(index)];
        const _st_free_lotto_data& data = free->second;
        // A limit of 3 with usedCount 3 leaves none; freeNow below adds the reminder even then.
        const bool drawsLeft = record.freeDrawLimit < 0 || record.freeDrawLimit > data.usedCount;
        if (data.freeNow || (drawsLeft && int64_t(data.nextFreeTime) <= due))
            out.push_back(FillText(MenuText(1956), {MenuText(nameText)}, kReminderBytes));
    }
}

bool HoldsMonthCard(const Game& game)
{
    for (const GameRoomUserItem* entry : game.m_bagItems)
        if (entry && entry->m_item && entry->m_item->m_protoId == g_month_card_item_id)
            return true;
    return false;
}

} // namespace

void SetReminderClockForTesting(ReminderClock (*clock)())
{
    s_clock = clock;
}

void RefreshLocalNotification()
{
    Game* game = Game::getInstance();
    if (!game)
        return;
    const ReminderClock clock = s_clock ? s_clock() : SystemClock();
    // Leaving here also keeps untilDue above zero: at 18:30 secondsOfDay is 66600 and untilDue
    // 5400.
    if (clock.secondsOfDay >= kReminderHour)
        return;
    const int untilDue = kReminderHour - clock.secondsOfDay;
    std::vector<std::string> reminders;
    FreeDrawReminders(*game, clock.now + untilDue, reminders);
    // The cut to 255 bytes leaves room for a terminator within kReminderBytes.
    if (HoldsMonthCard(*game) && ui::Game().LoginRewardUntaken())
        reminders.push_back(std::string(MenuText(1957)).substr(0, kReminderBytes - 1));
    if (reminders.empty()) {
        AppDelegate_ScheduleLocalNotification(-1, nullptr, true);
        return;
    }
    // Only the first call of the batch passes true; the empty case above passes it as well, with
    // -1 and no text.
    for (size_t i = 0; i < reminders.size(); ++i)
        AppDelegate_ScheduleLocalNotification(untilDue, reminders[i].c_str(), i == 0);
}
