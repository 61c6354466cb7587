/*
 * Keeps the gallery dialog hidden after set-up and turns a stored completion time into a date in
 * the device's local time zone.
 */
#include "Game/menu/gallery/DlgGallery.h"

#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"

#include <ctime>

namespace {
constexpr int kChineseLanguage = 8;
constexpr size_t kDateBytes = 256;
} // namespace

bool DlgGallery::Init()
{
    DlgBase::Init();
    if (m_pDlgChr)
        m_pDlgChr->m_visible = false;
    return true;
}

std::string DlgGallery::GetCompletedTime(uint64_t time, int formatId)
{
    const time_t seconds = time_t(uint32_t(time));
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm counts years from 1900 and months from zero, so 124 and 0 become 2024 and 1.
    const int year = local.tm_year + 1900, month = local.tm_mon + 1, day = local.tm_mday;
    const char* format = CStringManager::GetString(formatId);
    if (CStringManager::m_nLanguage == kChineseLanguage)
        return FillText(format, {year, month, day}, kDateBytes - 1);
    return FillText(format, {month, day, year}, kDateBytes - 1);
}
