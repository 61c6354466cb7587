// One message row of the boards: the visitor's name, the entry's local-day date and its text,
// the selection mark and the portrait that opens the visitor's card.
#include "Game/menu/DlgMessageBoard.h"

#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/MenuCGM.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/PlayerText.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/thread/Logger.h"
#include "eng/core/rect.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Text ids for MenuText: the first stands in for an entry that has no text of its own, the other
// three word its date.
constexpr int kMsgRowPlainVisit = 1040;
constexpr int kMsgRowToday = 1041;
constexpr int kMsgRowYesterday = 1042;
constexpr int kMsgRowDaysAgo = 1043;

// Breaks t into local calendar fields, zeroes the clock part and lets mktime turn the day back
// into a time_t, so two moments of one local day give the same value.
time_t LocalMidnight(time_t t)
{
    struct tm local = {};
    localtime_r(&t, &local);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    // The flag left by localtime_r describes t itself; -1 makes mktime work out whether summer
    // time holds at midnight, which can differ on the day the clocks change.
    local.tm_isdst = -1;
    return mktime(&local);
}

void MsgRowWrite(BaseMenu* menu, fplayer::character* clip, const std::string& text)
{
    if (menu && clip)
        menu->SetSWFText(clip, text.c_str(), eng::video::SColor(0));
}

} // namespace

// FillWithMsg takes the present time from here when it is set, and from time() while it is null.
time_t (*DlgMessageBoard::s_now)() = nullptr;

// Rounded, not truncated: a day that a clock change makes 23 or 25 hours long is still one day.
int DlgMessageBoard::LocalDayDistance(time_t t, time_t now)
{
    // The past is negative: an entry of yesterday gives -1, and across a 23-hour day -82800 /
    // 86400 = -0.96 still rounds to -1.
    const double seconds = std::difftime(LocalMidnight(t), LocalMidnight(now));
    return int(std::lround(seconds / 86400.0));
}

// Looks the row's clips up by name once, then blanks the row through Clear, so it starts hidden
// and without a user until FillWithMsg fills it.
DlgMessageBoard::msgItem::msgItem(BaseMenu* m, fplayer::character* row) : menu(m), rowClip(row)
{
    if (row) {
        nameText = RoradeVO::Find("txtname", row);
        timeText = RoradeVO::Find("txttime", row);
        infoText = RoradeVO::Find("txtinfo", row);
        portrait = RoradeVO::Find("displaycallback", row);
        selection = RoradeVO::Find("bgblack", row);
        portraitButton = RoradeVO::Find("pseudobtn_head", row);
    }
    Clear();
    SetClipVisible(selection, false);
}

void DlgMessageBoard::msgItem::Clear()
{
    MsgRowWrite(menu, nameText, "");
    MsgRowWrite(menu, timeText, "");
    MsgRowWrite(menu, infoText, "");
    SetClipVisible(rowClip, false);
    userId = _UserId();
}

void DlgMessageBoard::msgItem::FillWithMsg(const VisitInfo& entry)
{
    // The shown text goes through SanitizePlayerText, while name below keeps the nickname as
    // received for OnClickedIcon to pass on.
    MsgRowWrite(menu, nameText, SanitizePlayerText(entry.nickname));
    long long stamp = 0;
    const char* digits = entry.timestamp.c_str();
    const auto read = std::from_chars(digits, digits + entry.timestamp.size(), stamp);
    // The whole text has to be one number: an empty one gives an error, and "12a" stops at the
    // letter with 12 already in stamp, which is why stamp is put back to 0.
    if (read.ec != std::errc() || read.ptr != digits + entry.timestamp.size()) {
        LOG_E("message board: entry %s has a bad time \"%s\"", entry.id.c_str(), entry.timestamp.c_str());
        stamp = 0;
    }
    const time_t t = time_t(stamp);
    struct tm local = {};
    localtime_r(&t, &local);
    char hm[16];
    std::strftime(hm, sizeof hm, "%H:%M", &local);
    const int days = LocalDayDistance(t, s_now ? s_now() : time(nullptr));
    std::string when;
    // Yesterday and today show hours and minutes; for older entries the distance is turned
    // positive, so -3 fills in as 3.
    if (days == -1)
        when = FillText("%s %s", {MenuText(kMsgRowYesterday), hm}, 79);
    else if (days == 0)
        when = FillText("%s %s", {MenuText(kMsgRowToday), hm}, 79);
    else
        when = FillText(MenuText(kMsgRowDaysAgo), {-days}, 31);
    MsgRowWrite(menu, timeText, when);
    MsgRowWrite(menu, infoText, entry.content.empty() ? MenuText(kMsgRowPlainVisit) : SanitizePlayerText(entry.content));
    userId = entry.uid.c_str();
    name = entry.nickname;
    SetClipVisible(rowClip, true);
}

bool DlgMessageBoard::msgItem::OnClickedIcon(int controller, const RoradeVO::Cursor& cursor, DlgBase* dialog)
{
    if (!portraitButton || !DlgBase::IsCursorOnChr(portraitButton, controller, cursor))
        return false;
    const int x = DlgBase::GetCharacterWorldPosX(portraitButton);
    const int y = DlgBase::GetCharacterWorldPosY(portraitButton);
    // SWF sizes are in twips, twenty to a pixel, so a get_width of 800 makes a rectangle 40 pixels
    // wide.
    eng::core::rect<int> at(x, y, x + int(portraitButton->get_width() / 20.0f),
                            y + int(portraitButton->get_height() / 20.0f));
    if (CGM* cgm = CGM::s_instance.get())
        cgm->AddFriend(at, userId, name.c_str(), dialog, true, false);
    SetClipVisible(selection, true);
    return true;
}
