/*
 * Defines the tutorial step row: its starting values, its column schema and the bounded counts
 * used with its five-slot arrays. The raw count members keep whatever the table holds, so loops
 * over the slots should take their limit from the count methods. Those methods share one helper,
 * which forces a bad count into range and logs it once.
 */
#include "Game/data/TuitionRows.h"

#include "base/thread/Logger.h"

#include <mutex>
#include <set>

// Runs after the member initializers and overrides two of them. Tip type 1 means no tip, whereas
// the zero left by the initializer would mean bubble pages.
Tuition::Tuition()
{
    for (auto& v : m_reserved3) v = -1;
    m_tipType = 1;
}

namespace {

// A count outside 0..5 is held to the slots and logged once per row and column.
int ClampedCount(const Tuition& row, int value, int column)
{
    // Valid counts return here without touching the lock or the set.
    if (value >= 0 && value <= 5)
        return value;
    static std::mutex s_lock;
    // Shared by all four count methods and kept until the program ends, so a bad count in a row
    // that is loaded again is not logged twice.
    static std::set<std::pair<uint32_t, int>> s_logged;
    {
        std::lock_guard<std::mutex> hold(s_lock);
        // insert reports true only for a new pair. Row 12 with bad counts in columns 8 and 29 logs
        // two lines, however often they are asked for.
        if (s_logged.insert({row.m_id, column}).second)
            LOG_W("tuition row %u: count %d in column %d held to 0..5", row.m_id, value, column);
    }
    // Only out-of-range values get here: -2 becomes 0 and 7 becomes 5.
    return value < 0 ? 0 : 5;
}

} // namespace

// The last argument is the count's column in the schema. It serves the log text and the once-only
// key, not the clamping, so it must be kept in step by hand if columns move.
int Tuition::TriggerCount() const { return ClampedCount(*this, m_triggerNum, 8); }
int Tuition::CompleteCount() const { return ClampedCount(*this, m_completeNum, 29); }
int Tuition::ActionCount() const { return ClampedCount(*this, m_actionNum, 99); }
int Tuition::TipPageCount() const { return ClampedCount(*this, m_tipPageNum, 50); }

// The entries span columns 0-127 in order. The run-time members, from m_completed to m_depth, have
// no entry.
const ftable::RowSchema<Tuition>& Tuition::Schema()
{
    static const ftable::RowSchema<Tuition> s_schema("tuition", false, {
        FT_COL(Tuition, m_id, 'u'),
        FT_COL(Tuition, m_reserved1, 'u'),
        FT_COL(Tuition, m_nextId, 'i'),
        FT_COL(Tuition, m_reserved3, 'i'),
        FT_COL(Tuition, m_triggerNum, 'i'),
        FT_COL(Tuition, m_triggerType, 'i'),
        FT_COL(Tuition, m_triggerParam1, 'i'),
        FT_COL(Tuition, m_triggerParam2, 'i'),
        FT_COL(Tuition, m_triggerParam3, 'i'),
        FT_COL(Tuition, m_completeNum, 'i'),
        FT_COL(Tuition, m_completeType, 'i'),
        FT_COL(Tuition, m_completeParam1, 'i'),
        FT_COL(Tuition, m_completeParam2, 'i'),
        FT_COL(Tuition, m_completeParam3, 'i'),
        FT_COL(Tuition, m_tipPageNum, 'i'),
        FT_COL(Tuition, m_reserved51, 'i'),
        FT_COL(Tuition, m_tipTextId, 'u'),
        FT_COL(Tuition, m_tipBoxTextId, 'u'),
        FT_COL(Tuition, m_reserved60, 'u'),
        FT_COL(Tuition, m_tipType, 'u'),
        FT_COL(Tuition, m_tipPosType, 'u'),
        FT_COL(Tuition, m_tipTarget, 's'),
        FT_COL(Tuition, m_triggerName, 's'),
        FT_COL(Tuition, m_completeName, 's'),
        FT_COL(Tuition, m_tipParam, 'i'),
        FT_COL(Tuition, m_tipX, 'i'),
        FT_COL(Tuition, m_tipY, 'i'),
        FT_COL(Tuition, m_tuitionType, 'i'),
        FT_COL(Tuition, m_actionNum, 'i'),
        FT_COL(Tuition, m_actionType, 'i'),
        FT_COL(Tuition, m_actionParam, 's'),
        FT_COL(Tuition, m_tipDir, 'i'),
        FT_COL(Tuition, m_pauseOnTip, 'i'),
        FT_COL(Tuition, m_tipCatchBtn, 'i'),
        FT_COL(Tuition, m_tipSound, 's'),
        FT_COL(Tuition, m_animTargetType, 'u'),
        FT_COL(Tuition, m_animType, 'u'),
        FT_COL(Tuition, m_animTarget, 's'),
        FT_COL(Tuition, m_maskType, 'i'),
        FT_COL(Tuition, m_reserved122, 's'),
        FT_COL(Tuition, m_animTipTextId, 'u'),
        FT_COL(Tuition, m_hudTargetType, 'i'),
        FT_COL(Tuition, m_hudTargetParam1, 'i'),
        FT_COL(Tuition, m_hudTargetParam2, 'i'),
        FT_COL(Tuition, m_hudTargetTextId, 'u')});
    return s_schema;
}

const ftable::RowSchema<Tuition_Type>& Tuition_Type::Schema()
{
    static const ftable::RowSchema<Tuition_Type> s_schema("tuition_type", false, {
        FT_COL(Tuition_Type, id, 'u'),
        FT_COL(Tuition_Type, c1, 's'),
        FT_COL(Tuition_Type, c2, 'u')});
    return s_schema;
}
