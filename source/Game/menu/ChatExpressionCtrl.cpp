// The chat panel's emoticons: the table read into names and codes, the emoticons of a channel and
// palette tab, the palette's columns, and the conversions between typed names and codes.
#include "Game/menu/DlgChatControl.h"

#include "Game/data/CDbStringMgr.h"
#include "Game/data/StringRows.h"
#include "Game/data/WorldRows.h"
#include "Game/game/MoneyChecks.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <algorithm>
#include <cstdio>

namespace {
// The longest name ("[...]") and code a conversion looks at.
constexpr size_t kExpressionNameRun = 32;
constexpr size_t kExpressionCodeRun = 64;
// In bytes with the brackets counted, and below kExpressionNameRun, so no stored name is too long
// for a conversion to look at.
constexpr size_t kExpressionNameMax = 31;
// The palette shows eight columns a page.
constexpr int kExpressionColumnsPerPage = 8;

// Replaces each run from the last `open` before a `close` up to that close when it matches a
// `from` of the table, by its `to`.
template <class From, class To>
void ReplaceRuns(std::string& text, char open, char close, size_t maxRun,
                 const std::vector<DlgChatControl::_st_expression_info>& infos, From from, To to)
{
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t e = text.find(close, pos);
        if (e == std::string::npos)
            return;
        // For "[a [smile]" this finds the second bracket, so only "[smile]" is compared. A close
        // at position 0 has nothing before it, and e - 1 would wrap around to the largest size_t.
        const size_t s = e == 0 ? std::string::npos : text.rfind(open, e - 1);
        pos = e + 1;
        if (s == std::string::npos || e - s + 1 > maxRun)
            continue;
        const std::string run = text.substr(s, e - s + 1);
        for (const DlgChatControl::_st_expression_info& info : infos) {
            const std::string& key = from(info);
            // An entry lacking either form is passed over, so the code of an emoticon without a
            // name stays in the text as a code.
            if (key.empty() || to(info).empty() || key != run)
                continue;
            text.replace(s, run.size(), to(info));
            // The search resumes behind the inserted text, so a replacement is not itself replaced
            // and the loop moves forward.
            pos = s + to(info).size();
            break;
        }
    }
}
} // namespace

// Cell clips count from 01, so "bgfaceitem01" is cells[0]. A cell is added for each position even
// when its clip is not found, which keeps cell indexes in step with the emoticon list.
void DlgChatControl::_st_res_expressionItem::init(fplayer::character* columnClip)
{
    column = columnClip;
    cells.clear();
    for (int k = 1; k <= kExpressionCells; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "bgfaceitem%02d", k);
        _st_res_expression cell;
        cell.cell = RoradeVO::Find(name, columnClip);
        cell.display = RoradeVO::Find("displaycallback", cell.cell);
        cell.button = RoradeVO::Find("btn", cell.cell);
        cell.text = RoradeVO::Find("text", cell.cell);
        cells.push_back(cell);
    }
}

// Both lists go together, so the palette cannot go on listing emoticons from a table that is being
// read again.
void DlgChatControl::ClearExpressionInfo()
{
    m_expressionInfos.clear();
    m_channelExpressions.clear();
}

// Rebuilds m_expressionInfos from the table. The channel list stays empty until
// GetChannelExpression fills it.
void DlgChatControl::ParseExpressionInfo()
{
    ClearExpressionInfo();
    CTableCache<ChatExpression>* table = DatabaseMgr::GetTable<ChatExpression>(true, false, false);
    if (!table)
        return;
    const int rows = table->GetNumRows();
    for (int sn = 0; sn < rows; ++sn) {
        auto row = std::make_shared<ChatExpression>();
        if (!table->GetEntryBySN(sn, row.get()))
            continue;
        // A row that is neither free nor priced could not be used, as UseExpression ignores a
        // price of 0.
        if (!(row->flags & kExpressionFree) && ExpressionPrice(*row) == 0)
            continue;
        _st_expression_info info;
        info.index = sn;
        std::string name;
        // An emoticon without a text in the current language is kept with an empty name;
        // conversions and range deletes skip it.
        if (CDbStringMgr<String_ChatExpression>::GetUtf8String(int(row->nameId), name, DatabaseMgr::m_curLang.load(),
                                                               false) &&
            !name.empty())
            info.name = ("[" + name + "]").substr(0, kExpressionNameMax);
        // Row 7 gives "expression=7 /" between the bytes 0x12 and 0x13. The literal is split
        // because the "e" of "expression" is a hex digit and would otherwise be read as part of
        // the \x12 escape.
        info.code = "\x12" "expression=" + std::to_string(row->id) + " /\x13";
        info.row = std::move(row);
        m_expressionInfos.push_back(std::move(info));
    }
}

// Fills m_channelExpressions for the channel and the current tab, then rebuilds the book that
// shows it. Indexes taken from the earlier list, m_selectedExpression among them, may no longer
// name the same emoticon.
void DlgChatControl::GetChannelExpression(int channel)
{
    m_channelExpressions.clear();
    std::stable_sort(m_expressionInfos.begin(), m_expressionInfos.end(), _st_expression_info::indexSmaller2);
    for (const _st_expression_info& info : m_expressionInfos) {
        const uint32_t flags = info.row->flags;
        if (flags == 0)
            continue;
        bool listed = false;
        // The effects tab shows whisper effects on the whisper channel and public effects on the
        // others. The plain tab does not depend on the channel.
        if (m_expressionTab == 1)
            listed = (flags & kExpressionEffects) &&
                     (flags & (channel == CHAT_CHANNEL_WHISPER ? kExpressionWhisperEffect : kExpressionPublicEffect));
        else if (m_expressionTab == 0)
            listed = !(flags & kExpressionEffects);
        if (listed)
            m_channelExpressions.push_back(info);
    }
    InitExpressionList();
}

void DlgChatControl::InitExpressionList()
{
    Book<DlgChatControl>& book = m_expressionBook;
    // Saved and put back around ResetBook, since BindExpressionPanel sets the touch area only when
    // it binds the panel.
    fplayer::character* touch = book.m_pTouchArea;
    book.ResetBook();
    book.m_pTouchArea = touch;
    book.SetCommonInfo(m_pMenu, this, &DlgChatControl::SetExpressionItem, &DlgChatControl::ClearExpressionList, false);
    AddBook(&book);
    fplayer::character* group = RoradeVO::Find("bgfacegroup", m_pEmoticonPanel);
    const int shown = int(m_channelExpressions.size());
    book.m_pListClip = group;
    book.m_pSlotClip0 = shown >= 1 && !m_expressionColumns.empty() ? m_expressionColumns[0].column : nullptr;
    book.m_pSlotClip1 = shown >= 2 && m_expressionColumns.size() > 1 ? m_expressionColumns[1].column : nullptr;
    book.SetAxis(1);
    book.m_scrollBar.SetMovemode(1);
    book.m_perRow = 1;
    book.m_slotCount = kExpressionColumns;
    book.m_slotRows = kExpressionColumns - 1;
    book.m_visibleRows = kExpressionColumnsPerPage;
    // A last column of one or two emoticons is a column too.
    book.SetItemCount((shown + kExpressionCells - 1) / kExpressionCells);
    // With no emoticons listed there is no first slot clip to measure, so the width, start and
    // scroll range steps are skipped.
    if (book.m_pListClip && book.m_pSlotClip0) {
        book.UpdateAnimstartAndItemwidth();
        book.InitAnimStart();
        book.InitFirstItemIdx();
        book.UpdateMoveScope();
    }
    book.Rebind();
    SetClipVisible(group, true);
}

// Book callback that fills one column clip with one column of emoticons. It returns item + 1 when
// the column was filled and item unchanged when there was nothing to show.
int DlgChatControl::SetExpressionItem(int slot, int item, int)
{
    if (slot < 0 || slot >= int(m_expressionColumns.size()))
        return item;
    _st_res_expressionItem& column = m_expressionColumns[size_t(slot)];
    const int count = int(m_channelExpressions.size());
    if (item < 0 || item * kExpressionCells >= count) {
        SetClipVisible(column.column, false);
        return item;
    }
    for (int k = 0; k < int(column.cells.size()); ++k) {
        const _st_res_expression& cell = column.cells[size_t(k)];
        // If a column held 3 cells and 7 emoticons were listed, item 2 would cover indexes 6 to 8:
        // the first cell shows and the other two are hidden.
        const int i = item * kExpressionCells + k;
        SetClipVisible(cell.cell, i < count);
        if (i >= count)
            continue;
        const ChatExpression& row = *m_channelExpressions[size_t(i)].row;
        const bool effect = (row.flags & kExpressionEffects) != 0;
        // Only effects carry a price text; the text clip of a plain emoticon is hidden.
        SetClipVisible(cell.text, effect);
        if (effect && cell.text && m_pMenu)
            m_pMenu->SetSWFText(cell.text,
                                GetMoneyTextOrAvatarName(ExpressionMoneyType(row), int(ExpressionPrice(row))).c_str(),
                                eng::video::SColor(0));
    }
    SetClipVisible(column.column, true);
    return item + 1;
}

// Turns each known "[name]" into its code. Bracketed text that matches no emoticon stays as typed.
void DlgChatControl::ReplaceExpressionToCode(std::string& text) const
{
    ReplaceRuns(
        text, '[', ']', kExpressionNameRun, m_expressionInfos,
        [](const _st_expression_info& i) -> const std::string& { return i.name; },
        [](const _st_expression_info& i) -> const std::string& { return i.code; });
}

// The reverse of ReplaceExpressionToCode, with the bytes 0x12 and 0x13 as the ends of a run.
void DlgChatControl::ReplaceExpressionToName(std::string& text) const
{
    ReplaceRuns(
        text, '\x12', '\x13', kExpressionCodeRun, m_expressionInfos,
        [](const _st_expression_info& i) -> const std::string& { return i.code; },
        [](const _st_expression_info& i) -> const std::string& { return i.name; });
}

// Deletes n bytes from start and takes a known emoticon name as a whole. In "a[ok]b" with "[ok]"
// known, start 3 and n 1 become start 1 and n 4, which leaves "ab" and returns true. For an
// unknown name only the one byte goes and the result is false.
bool DlgChatControl::DeleteStringRangeExpression(std::string& text, int start, int n) const
{
    if (n <= 0)
        return false;
    // Both values are brought inside the text: start 12 in a text of 10 bytes becomes 10, n drops
    // to 0, and nothing is deleted.
    start = std::clamp(start, 0, int(text.size()));
    n = std::min(n, int(text.size()) - start);
    if (n <= 0)
        return false;
    bool widened = false;
    for (size_t e = text.find(']', size_t(start)); e != std::string::npos; e = text.find(']', e + 1)) {
        const size_t s = e == 0 ? std::string::npos : text.rfind('[', e - 1);
        // A name that opens at or behind the end of the range is not touched by it, so the scan
        // stops there.
        if (s == std::string::npos || int(s) >= start + n)
            break;
        // A close beyond the end of the range belongs to the last name that can reach into it;
        // that one is still handled before the loop ends.
        const bool last = int(e) > start + n;
        const std::string run = text.substr(s, e - s + 1);
        const bool known = run.size() <= kExpressionNameRun &&
                           std::any_of(m_expressionInfos.begin(), m_expressionInfos.end(),
                                       [&](const _st_expression_info& i) { return !i.name.empty() && i.name == run; });
        if (known) {
            start = std::min(start, int(s));
            n = int(e) + 1 - start;
            widened = true;
        }
        if (last)
            break;
    }
    text.erase(size_t(start), size_t(n));
    return widened;
}
