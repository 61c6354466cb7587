/*
 * Drives a sign-in calendar page with two kinds of signing per day, a reward sheet and a popup
 * window. The Save methods only store what they are given, and the Show methods turn that state
 * into clip frames, texts, the next reward to take and the day each kind would sign next. Init
 * must run first, because it finds the clips everything else writes to. Of the Save methods only
 * SaveSignIninfo redraws, and only while the page is visible, so data stored by the others appears
 * at the next Show(true). Days are positions counted from 1 in a span that may run from a start
 * month into an end month.
 */
#include "Game/menu/DlgSignIn.h"

#include "Game/Network/CGameSession.h"
#include "Game/menu/ScreenBoxes.h"
#include "Game/app/UIColors.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/StringRows.h"
#include "Game/data/WorldRows.h"
#include "Game/game/MoneyChecks.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ShopItemNames.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>
#include <cstdio>

namespace {

// Ids handed to MenuText. Kind 0 and kind 1 each have one text for signing today and another for
// making up an earlier day.
constexpr int kSignKind0Text = 1855;
constexpr int kSignKind1Text = 1856;
constexpr int kSignTakeText = 1857;
constexpr int kSignKind1MakeUpText = 1859;
constexpr int kSignKind0MakeUpText = 1950;
constexpr int kSignConfirmText = 20;
constexpr int kSignCancelText = 40;
constexpr int kSignTipText = 2141;
constexpr int kSignCountText = 1854;
constexpr int kSignRow0RewardText = 1860;
constexpr int kSignRow1RewardText = 1861;
constexpr int kSignFailedText = 995;
// Both month ids are bases to which SignMonthIndex is added, so each needs twelve consecutive
// texts. Month 3 gives 6 + 2 = 8 for the name and 1914 + 2 = 1916 for the title.
constexpr int kSignFirstMonthName = 6;
constexpr int kSignFirstMonthTitle = 1914;
constexpr uint32_t kSignMonthNameColour = 0xFF2B44FF;
constexpr uint32_t kSignUnsignedColour = 0xFF02406B;
constexpr const char* kSignGemSymbol = "\x12img src='texture/2d/symbol/reefgem.png'/\x13";

std::string SignFilled(int id, std::initializer_list<TextValue> values)
{
    return FillText(MenuText(id), values, 512);
}

// Maps months 1 to 12 to offsets 0 to 11. Adding 11 instead of subtracting 1 keeps month 0 from
// going negative: it wraps to 11.
int SignMonthIndex(int month)
{
    return (month + 11) % 12;
}

} // namespace

void DlgSignIn::_st_item_list::init(DlgSignIn& page, fplayer::character* clip)
{
    root = clip;
    for (int group = 1; group <= 4; ++group)
        for (int date = 1; date <= 8; ++date) {
            // Groups hold eight dates each and the array is flat, so group 2, date 3 lands at
            // index 10, which CellOf returns for day 11.
            DateCell& cell = cells[(group - 1) * 8 + date - 1];
            char path[64];
            std::snprintf(path, sizeof path, "bgdategroup%02d.bgdate%02d", group, date);
            cell.date = clip ? page.FindUnder(path, clip) : nullptr;
            if (!cell.date)
                continue;
            cell.green = page.FindUnder("bgSigngreen", cell.date);
            cell.yellow = page.FindUnder("bgSignyellow", cell.date);
            cell.text = page.FindUnder("text", cell.date);
            // Cells start hidden, and ShowSignIninfo reveals only as many as there are days to
            // show.
            SetClipVisible(cell.date, false);
        }
}

// Finds the parts of the detail popup and leaves it blank and hidden. With no clip it stops after
// storing the null root.
void DlgSignIn::_bg_show_item::init(DlgSignIn& page, fplayer::character* clip)
{
    root = clip;
    if (!clip)
        return;
    draw = page.FindUnder("displaycallback", clip);
    drawOther = page.FindUnder("displaycallback01", clip);
    name = page.FindUnder("txtname", clip);
    stars = page.FindUnder("bgstargroup", clip);
    hp = page.FindUnder("txthp", clip);
    hp01 = page.FindUnder("txthp01", clip);
    close = page.FindUnder("btnWindowClose", clip);
    for (fplayer::character* t : {name, hp, hp01})
        page.SetText(t, "");
    SetClipVisible(stars, false);
    StopClipOnFrame(close, 0);
    SetClipVisible(clip, false);
}

// Fills the popup for one reward: type 1 reads id as an item, and every other type reads it as a
// creature race. It sets the contents only and does not make the popup itself visible.
void DlgSignIn::_bg_show_item::setInfo(DlgSignIn& page, int type, int id)
{
    std::string left, right;
    if (type == 1) {
        kqv::string_t<512> itemName;
        GetItemAttriName(id, itemName);
        page.SetText(name, itemName.c_str());
        SetClipVisible(stars, false);
        DlgChestShop::GetItemAttributeString(id, left, right, " ");
        page.SetText(hp, left.c_str());
        page.SetText(hp01, right.c_str());
        // Exactly one of the two display clips is shown: the first when there is attribute text on
        // either side, the other when both sides are empty.
        const bool described = !left.empty() || !right.empty();
        SetClipVisible(draw, described);
        SetClipVisible(drawOther, !described);
        return;
    }
    CTableCache<CharacterRace>* races = DatabaseMgr::GetTable<CharacterRace>();
    // Without the race table the popup keeps the contents of the previous call.
    if (!races)
        return;
    CharacterRace race;
    races->GetEntry(uint32_t(id), &race);
    SetClipVisible(stars, true);
    std::string raceName;
    CDbStringMgr<String_Creature>::GetUtf8String(int(race.nameId), raceName, DatabaseMgr::m_curLang.load(), false);
    page.SetText(name, raceName.c_str());
    // The grade counts half stars, and each star has two halves that are switched separately. With
    // gradeHalves 5, stars 1 and 2 show both halves, star 3 shows only the first (5 >= 5 but not 5
    // > 5), and stars 4 to 9 show none.
    for (int s = 1; s <= 9; ++s) {
        char path[64];
        std::snprintf(path, sizeof path, "bgstar%02d.bgstar01", s);
        SetClipVisible(stars ? page.FindUnder(path, stars) : nullptr, int(race.gradeHalves) >= 2 * s - 1);
        std::snprintf(path, sizeof path, "bgstar%02d.bgstar02", s);
        SetClipVisible(stars ? page.FindUnder(path, stars) : nullptr, int(race.gradeHalves) > 2 * s - 1);
    }
    DlgChestShop::GetFishAttributeString(id, left, right, " ");
    page.SetText(hp, left.c_str());
    page.SetText(hp01, right.c_str());
    SetClipVisible(draw, true);
    SetClipVisible(drawOther, false);
}

// The popup window is a separate clip passed in by the creator, not looked up under the dialog's
// own clip. It may be null, in which case its parts stay null too.
DlgSignIn::DlgSignIn(BaseMenu* menu, const char* clipName, DlgBase* parent, fplayer::character* window)
    : DlgBase(menu, clipName, parent), m_pWindow(window)
{
}

// Collects the clips once, then sets the starting texts and hides the page. The lookups have to
// come before _InitText and Show, which write through these pointers.
bool DlgSignIn::Init()
{
    DlgBase::Init();
    SetClipVisible(m_pWindow, false);
    static const char* const kButtons[3] = {"btn01", "btn02", "btn03"};
    for (int b = 0; b < 3; ++b) {
        m_pBtn[b] = FindUnder(kButtons[b]);
        m_pBtnText[b] = m_pBtn[b] ? FindUnder("text", m_pBtn[b]) : nullptr;
    }
    m_pConfirm = m_pWindow ? FindUnder("bg01", m_pWindow) : nullptr;
    for (int b = 0; b < 2; ++b) {
        m_pConfirmBtn[b] = m_pConfirm ? FindUnder(kButtons[b], m_pConfirm) : nullptr;
        m_pConfirmText[b] = m_pConfirmBtn[b] ? FindUnder("text", m_pConfirmBtn[b]) : nullptr;
    }
    m_pQuestion = m_pConfirm ? FindUnder("text", m_pConfirm) : nullptr;
    m_pTxtReward01 = FindUnder("txtreward01");
    m_pTxtReward02 = FindUnder("txtreward02");
    m_pTxtMonth = FindUnder("txtmonth");
    m_pTxtCumulative = FindUnder("txtcumulative");
    m_pTxtCumulative01 = FindUnder("txtcumulative01");
    m_pTxtNumber = FindUnder("txtnumber");
    m_pTxtNumber01 = FindUnder("txtnumber01");
    m_pTxtReward = FindUnder("txtreward");
    // A missing box is skipped, so its pointers keep their initial values and the remaining boxes
    // are still found.
    for (int c = 0; c < kBoxes; ++c) {
        fplayer::character* box = FindUnder(NumberedName("bgreward%02d", c + 1).c_str());
        if (!box)
            continue;
        m_boxes[c].text = FindUnder("text", box);
        m_boxes[c].money[0] = FindUnder("txtmoney01", box);
        m_boxes[c].money[1] = FindUnder("txtmoney02", box);
        m_boxes[c].got[0] = FindUnder("bggot01", box);
        m_boxes[c].got[1] = FindUnder("bggot02", box);
    }
    for (int k = 0; k < kKinds; ++k) {
        fplayer::character* fish = FindUnder(NumberedName("bgfishreward%02d", k + 1).c_str());
        if (!fish)
            continue;
        m_fish[k].text = FindUnder("text", fish);
        m_fish[k].draw = FindUnder("displaycallback", fish);
        m_fish[k].button = FindUnder("btn", fish);
        m_fish[k].got = FindUnder("bggot", fish);
    }
    for (fplayer::character* b : m_pBtn)
        StopClipOnFrame(b, 0);
    for (fplayer::character* b : m_pConfirmBtn)
        StopClipOnFrame(b, 0);
    m_list.init(*this, m_pDlgChr);
    m_show.init(*this, m_pWindow ? FindUnder("bg02", m_pWindow) : nullptr);
    m_pTip = FindUnder("txttip");
    _InitText();
    Show(false);
    return true;
}

// Puts the page in its neutral state: fixed labels set, variable texts blank, received marks
// hidden. Show(true) runs it before the ShowReward and ShowSignIninfo steps, since running it
// after them would wipe what they wrote.
void DlgSignIn::_InitText()
{
    SetText(m_pBtnText[0], MenuText(kSignKind0Text));
    SetText(m_pBtnText[1], MenuText(kSignKind1Text));
    SetText(m_pBtnText[2], MenuText(kSignTakeText));
    SetText(m_pConfirmText[0], MenuText(kSignConfirmText));
    SetText(m_pConfirmText[1], MenuText(kSignCancelText));
    SetText(m_pTxtReward01, MenuText(kSignKind0Text));
    SetText(m_pTxtReward02, MenuText(kSignKind1Text));
    SetText(m_pTxtCumulative, MenuText(kSignKind0Text));
    SetText(m_pTxtCumulative01, MenuText(kSignKind1Text));
    SetText(m_pTip, MenuText(kSignTipText));
    for (fplayer::character* t : {m_pTxtMonth, m_pTxtNumber, m_pTxtNumber01, m_pTxtReward, m_pQuestion})
        SetText(t, "");
    for (Box& box : m_boxes) {
        SetText(box.text, "");
        for (int k = 0; k < kKinds; ++k) {
            SetText(box.money[k], "");
            SetClipVisible(box.got[k], false);
            // The received mark has one frame per language, so the language number is used as the
            // frame.
            StopClipOnFrame(box.got[k], CStringManager::m_nLanguage);
        }
    }
    for (FishReward& fish : m_fish) {
        SetText(fish.text, "");
        SetClipVisible(fish.got, false);
        StopClipOnFrame(fish.got, CStringManager::m_nLanguage);
    }
}

// Reapplies fixed labels and the language frame of the received marks on each update, so they
// follow a language change while the page is open. The texts of the first two buttons are left out
// because ShowSignIninfo picks them according to the target day.
void DlgSignIn::Update(int ms)
{
    SetText(m_pBtnText[2], MenuText(kSignTakeText));
    SetText(m_pConfirmText[0], MenuText(kSignConfirmText));
    SetText(m_pConfirmText[1], MenuText(kSignCancelText));
    SetText(m_pTxtReward01, MenuText(kSignKind0Text));
    SetText(m_pTxtReward02, MenuText(kSignKind1Text));
    SetText(m_pTxtCumulative, MenuText(kSignKind0Text));
    SetText(m_pTxtCumulative01, MenuText(kSignKind1Text));
    for (Box& box : m_boxes)
        for (fplayer::character* got : box.got)
            StopClipOnFrame(got, CStringManager::m_nLanguage);
    for (FishReward& fish : m_fish)
        StopClipOnFrame(fish.got, CStringManager::m_nLanguage);
    DlgBase::Update(ms);
}

// Opening rebuilds the whole page from the stored data before it becomes visible. Both opening and
// closing also shut the popup window, so a redraw through Show(true) drops a pending confirmation.
void DlgSignIn::Show(bool show)
{
    if (show) {
        _InitText();
        ShowRewardInfo();
        ShowRewardList();
        ShowSignIninfo();
    }
    CloseWindow();
    SetClipVisible(m_show.root, false);
    DlgBase::Show(show);
}

bool DlgSignIn::IsShow()
{
    return m_pDlgChr && m_pDlgChr->m_visible;
}

// Tells whether the popup window is up. It holds both the confirm box and the reward detail, so
// this does not say which of them is showing.
bool DlgSignIn::IsDlgShowShowing() const
{
    return m_pWindow && m_pWindow->m_visible;
}

void DlgSignIn::CloseWindow()
{
    SetClipVisible(m_pConfirm, false);
    SetClipVisible(m_show.root, false);
    SetClipVisible(m_pWindow, false);
}

// Stores the calendar and redraws it if the page is open. A start or end value outside its range
// is ignored and the earlier one stays, while today and curMonth are stored unchecked and tested
// where they are used.
void DlgSignIn::SaveSignIninfo(const std::map<int, CheckInData>& days, int today, int curMonth, int startMonth,
                               int startDay, int endMonth, int endDay)
{
    // The caller may pass m_days itself to change only the dates, and then no copy is needed.
    if (&days != &m_days)
        m_days = days;
    m_today = today;
    m_curMonth = curMonth;
    auto month = [](int v, int& into) {
        if (v >= 1 && v <= 12)
            into = v;
    };
    auto day = [](int v, int& into) {
        if (v >= 1 && v <= kCells)
            into = v;
    };
    month(startMonth, m_startMonth);
    day(startDay, m_startDay);
    month(endMonth, m_endMonth);
    day(endDay, m_endDay);
    if (IsShow())
        Show(true);
}

// The incoming sheets are square and larger or equal in size; only the kKinds by kColumns part
// that the page draws is copied.
void DlgSignIn::SaveRewardInfo(const bool (&canTake)[kSheetSize][kSheetSize],
                               const bool (&taken)[kSheetSize][kSheetSize])
{
    for (int r = 0; r < kKinds; ++r)
        for (int c = 0; c < kColumns; ++c) {
            m_canTake[r][c] = canTake[r][c];
            m_taken[r][c] = taken[r][c];
        }
}

// Stores one reward cell. A position outside the grid is dropped silently, so callers may pass
// sheet positions the page does not use.
void DlgSignIn::SaveRewardList(int row, int column, unsigned count, const Store& reward)
{
    if (row < 0 || row >= kKinds || column < 0 || column >= kColumns)
        return;
    m_grid[row][column].count = count;
    m_grid[row][column].reward = reward;
}

// Stores the price formula and the limit for each kind. Price uses base and step; a limit of -1
// means no limit in ShowSignIninfo.
void DlgSignIn::SaveCostInfo(const int (&base)[kSheetSize], const int (&step)[kSheetSize],
                             const int (&limit)[kSheetSize])
{
    for (int k = 0; k < kKinds; ++k) {
        m_base[k] = base[k];
        m_step[k] = step[k];
        m_limit[k] = limit[k];
    }
}

void DlgSignIn::SaveSigned(const int (&used)[kSheetSize])
{
    for (int k = 0; k < kKinds; ++k)
        m_used[k] = used[k];
}

// A day without an entry yields a default CheckInData. Looking it up with find keeps m_days
// unchanged, which matters because its size is used as the length of the calendar.
CheckInData DlgSignIn::DayOf(int day) const
{
    const auto it = m_days.find(day);
    return it == m_days.end() ? CheckInData() : it->second;
}

// Looks at kind 0 only, so a day signed just with kind 1 does not count here.
bool DlgSignIn::IsTodayCheckIn() const
{
    return Signed(DayOf(m_today), 0);
}

// Turns a day counted from 1 into its cell, or null when the day has no cell. Callers that pass a
// target day rely on the null result.
DlgSignIn::DateCell* DlgSignIn::CellOf(int day)
{
    return day >= 1 && day <= kCells ? &m_list.cells[day - 1] : nullptr;
}

// The price grows with the age of the day. With base 10, step 5 and today 12, day 9 costs 10 + 5 *
// 3 = 25, and today itself costs the base. An unknown kind gives 0.
int DlgSignIn::Price(int kind, int day) const
{
    if (kind < 0 || kind >= kKinds)
        return 0;
    return m_base[kind] + m_step[kind] * (m_today - day);
}

// Converts a calendar position to a real date. The last m_endDay positions belong to the end
// month. With 30 days, start day 26 and end day 25, position 5 is day 30 of the start month (5 +
// 25 is not above 30) and position 6 is day 1 of the end month.
void DlgSignIn::DateOf(int day, int& month, int& dayOfMonth) const
{
    const int length = int(m_days.size());
    if (day + m_endDay > length) {
        month = m_endMonth;
        dayOfMonth = day + m_endDay - length;
    } else {
        month = m_startMonth;
        dayOfMonth = m_startDay + day - 1;
    }
}

std::string DlgSignIn::PriceText(int price) const
{
    return FillText("%d%s", {price, kSignGemSymbol}, 256);
}

std::string DlgSignIn::DateText(int day) const
{
    int month = 0, dayOfMonth = 0;
    DateOf(day, month, dayOfMonth);
    char date[64] = {};
    CStringManager::FormatDate(month, dayOfMonth, date, sizeof date);
    return date;
}

void DlgSignIn::ShowFailed()
{
    sessionui::ShowNotice(MenuText(kSignFailedText));
}

// Updates the received marks and picks the next reward to take. m_nextRow and m_nextColumn are
// both -1 when nothing can be taken, and the take button is then disabled.
void DlgSignIn::ShowRewardInfo()
{
    m_nextRow = m_nextColumn = -1;
    for (int c = 0; c < kBoxes; ++c)
        for (int k = 0; k < kKinds; ++k) {
            SetClipVisible(m_boxes[c].got[k], m_taken[k][c]);
            SetClipVisible(m_boxes[c].money[k], !m_taken[k][c]);
        }
    // The last column of the sheet is the fish reward, which has its own clips instead of a box.
    for (int k = 0; k < kKinds; ++k)
        SetClipVisible(m_fish[k].got, m_taken[k][kColumns - 1]);
    // Row 0 is searched fully before row 1, lowest column first. The break leaves only the inner
    // loop; the m_nextRow test ends the outer one, so a hit in row 0, column 3 wins over one in
    // row 1, column 0.
    for (int r = 0; r < kKinds && m_nextRow < 0; ++r)
        for (int c = 0; c < kColumns; ++c)
            if (m_canTake[r][c] && !m_taken[r][c]) {
                m_nextRow = r;
                m_nextColumn = c;
                break;
            }
    if (m_nextRow < 0) {
        StopClipOnFrame(m_pBtn[2], kDisabledFrame);
        SetText(m_pTxtReward, "");
        return;
    }
    const int text = m_nextRow == 0 ? kSignRow0RewardText : kSignRow1RewardText;
    SetText(m_pTxtReward, SignFilled(text, {int(m_grid[m_nextRow][m_nextColumn].count)}).c_str());
    StopClipOnFrame(m_pBtn[2], kEnabledFrame);
}

void DlgSignIn::ShowRewardList()
{
    for (int r = 0; r < kKinds; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const RewardCell& cell = m_grid[r][c];
            const bool fish = c == kColumns - 1;
            const int text = !fish ? kSignCountText : (r == 0 ? kSignRow0RewardText : kSignRow1RewardText);
            // Both rows of a column write the same box text, so the count of the last row is the
            // one that stays. The money texts are separate for each row.
            SetText(fish ? m_fish[r].text : m_boxes[c].text, SignFilled(text, {int(cell.count)}).c_str());
            if (!fish)
                SetText(m_boxes[c].money[r], StoreName(cell.reward).c_str());
        }
}

// The first cell of each month shows the month's name in place of a day number. If both conditions
// hold for day 1, the start month wins.
void DlgSignIn::SetCellText(int day, int endMonthCell)
{
    DateCell* cell = CellOf(day);
    if (!cell)
        return;
    if (day == 1 || day == endMonthCell) {
        const int month = day == 1 ? m_startMonth : m_endMonth;
        m_pMenu->SetSWFText(cell->text, MenuText(kSignFirstMonthName + SignMonthIndex(month)),
                            eng::video::SColor(kSignMonthNameColour));
        return;
    }
    SetText(cell->text, DayNumberText(day, endMonthCell).c_str());
}

// Uses the same split as DateOf. With 30 days, start day 26 and end day 25, endMonthCell is 6: day
// 5 gives 26 + 4 = 30 and day 6 gives 6 - 5 = 1.
std::string DlgSignIn::DayNumberText(int day, int endMonthCell) const
{
    const int number = day < endMonthCell ? m_startDay + day - 1 : day - (int(m_days.size()) - m_endDay);
    return FillText("%d", {number}, 16);
}

// Redraws the calendar in two passes. The first sets marks, counts and candidate targets; the
// buttons and target frames follow, and the last pass colours the numbers, which needs the final
// m_target1.
void DlgSignIn::ShowSignIninfo()
{
    const int length = int(m_days.size());
    const int shown = std::min(length, kCells);
    const int endMonthCell = length - m_endDay + 1;
    m_target0 = m_target1 = 0;
    int count0 = 0, count1 = 0;
    for (int i = 1; i <= shown; ++i) {
        const CheckInData d = DayOf(i);
        const bool s0 = Signed(d, 0), s1 = Signed(d, 1);
        DateCell* cell = CellOf(i);
        SetClipVisible(cell->date, true);
        StopClipOnFrame(cell->date, s0 || s1 ? kSignedFrame : kUnsignedFrame);
        count0 += s0;
        count1 += s1;
        // Kind 1 takes precedence: a day signed both ways shows only the yellow mark.
        SetClipVisible(cell->yellow, s1);
        SetClipVisible(cell->green, !s1 && s0);
        SetClipVisible(cell->text, true);
        SetCellText(i, endMonthCell);
        // Later days overwrite earlier ones, so each target ends as the latest matching day up to
        // today: one lacking kind 0 for m_target0, one lacking both kinds for m_target1.
        if (i <= m_today) {
            if (!s0)
                m_target0 = i;
            if (!s0 && !s1)
                m_target1 = i;
        }
    }
    // Kind 1 prefers today whenever today lacks it, even if kind 0 is already signed. The range
    // test keeps a day without a drawn cell from becoming the target.
    const bool todayInWindow = m_today >= 1 && m_today <= shown;
    if (todayInWindow && !Signed(DayOf(m_today), 1))
        m_target1 = m_today;
    // Last choice for kind 1: the latest day signed with kind 0 only. If days 1 to 5 all have kind
    // 0 and only day 5 has kind 1, today being 5, the target is day 4.
    if (m_target1 == 0)
        for (int i = std::min(m_today, shown); i >= 1; --i) {
            const CheckInData d = DayOf(i);
            if (Signed(d, 0) && !Signed(d, 1)) {
                m_target1 = i;
                break;
            }
        }
    SetText(m_pTxtNumber, SignFilled(kSignCountText, {count0}).c_str());
    SetText(m_pTxtNumber01, SignFilled(kSignCountText, {count1}).c_str());
    const CheckInData today = DayOf(m_today);
    // The limit applies only once today is signed with that kind. With limit 3 and used 3, the
    // button is blocked if today is signed but stays available if it is not.
    m_enabled0 = !(Signed(today, 0) && m_limit[0] != -1 && m_used[0] >= m_limit[0]);
    m_enabled1 = !(Signed(today, 1) && m_limit[1] != -1 && m_used[1] >= m_limit[1]);
    for (fplayer::character* b : {m_pBtn[0], m_pBtn[1]})
        StopClipOnFrame(b, kEnabledFrame);
    SetText(m_pBtnText[1], MenuText(m_target1 == m_today ? kSignKind1Text : kSignKind1MakeUpText));
    SetText(m_pBtnText[0], MenuText(m_target0 == m_today ? kSignKind0Text : kSignKind0MakeUpText));
    if (m_target1 > 0 && m_enabled1) {
        // Replaces the signed or unsigned frame set in the first pass, so it must come after that
        // loop.
        if (DateCell* cell = CellOf(m_target1))
            StopClipOnFrame(cell->date, kTargetFrame);
        StopClipOnFrame(m_pBtn[1], kEnabledFrame);
    } else {
        StopClipOnFrame(m_pBtn[1], kDisabledFrame);
    }
    if (m_target0 > 0 && m_enabled0) {
        if (DateCell* cell = CellOf(m_target0))
            StopClipOnFrame(cell->date, kTargetFrame);
        StopClipOnFrame(m_pBtn[0], kEnabledFrame);
        SetClipVisible(m_pBtn[0], true);
    } else {
        // Also clears the flag when no day is left to sign, not only when the limit is reached.
        m_enabled0 = false;
        StopClipOnFrame(m_pBtn[0], kDisabledFrame);
    }
    if (m_curMonth >= 1 && m_curMonth <= 12)
        SetText(m_pTxtMonth, MenuText(kSignFirstMonthTitle + SignMonthIndex(m_curMonth)));
    for (int i = 1; i <= shown; ++i) {
        // These two cells hold month names, which already have their own colour from SetCellText.
        if (i == 1 || i == endMonthCell)
            continue;
        DateCell* cell = CellOf(i);
        const CheckInData d = DayOf(i);
        // The kind 1 target gets the light colour even while unsigned, like the signed days.
        const bool white = Signed(d, 0) || Signed(d, 1) || i == m_target1;
        m_pMenu->SetSWFText(cell->text, DayNumberText(i, endMonthCell).c_str(),
                            white ? g_unseleted_flat_tab_font_color : eng::video::SColor(kSignUnsignedColour));
    }
}
