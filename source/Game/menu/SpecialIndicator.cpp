/*
 * Places an indicator clip at an anchor point of its current owner and shows or hides it along
 * with that owner. RegistOwner takes a registration at once or queues it, UpdateIndicator
 * refreshes visibility and position, and UnregistOwner lets the owner go and can bring in the next
 * one. The clips are held weakly, so their pointers are fetched anew and tested for null before
 * use.
 */
#include "Game/menu/SpecialIndicator.h"

#include <cmath>

namespace special_indicator {

// The length of a column of the matrix: the scale it gives along that axis.
float ColumnLength(const fplayer::matrix& m, int column)
{
    return std::sqrt(m.m_[0][column] * m.m_[0][column] + m.m_[1][column] * m.m_[1][column]);
}

float FiniteOrZero(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

} // namespace special_indicator

using namespace special_indicator;

SpecialIndicator::SpecialIndicator(fplayer::character* indicator) : m_pIndicator(indicator)
{
    if (indicator) {
        // Copied before any placement changes it. UpdateIndicatorPos scales from this copy, so the
        // scales do not build up from frame to frame.
        m_matrix = *indicator->get_matrix();
        indicator->m_visible = false;
    }
}

SpecialIndicator::~SpecialIndicator() = default;

void SpecialIndicator::SetShown(bool shown)
{
    if (fplayer::character* indicator = m_pIndicator.get_ptr())
        indicator->m_visible = shown;
}

void SpecialIndicator::RegistOwner(fplayer::character* owner, fplayer::character* key, float scaleX, float scaleY,
                                   int32_t flags)
{
    if (!owner)
        return;
    Registration r{owner, key ? key : owner, scaleX, scaleY, flags};
    if (m_pOwner.get_ptr())
        m_queue.push_back(r);
    else
        Take(r);
}

void SpecialIndicator::Take(const Registration& r)
{
    fplayer::character* owner = r.owner.get_ptr();
    if (!owner)
        return;
    m_pOwner = owner;
    m_pKey = r.key.get_ptr() ? r.key.get_ptr() : owner;
    m_scaleX = r.scaleX;
    m_scaleY = r.scaleY;
    m_flags = r.flags;
    UpdateIndicatorPos();
    // Only the owner's own flag counts here; its parents are first checked by the next
    // UpdateIndicator.
    SetShown(owner->m_visible);
}

void SpecialIndicator::UpdateIndicator()
{
    fplayer::character* owner = m_pOwner.get_ptr();
    if (!owner)
        return;
    if (!owner->m_visible) {
        SetShown(false);
        return;
    }
    SetShown(true);
    UpdateIndicatorPos();
    // A clip's own flag can stay true while a parent is hidden, so the whole chain has to be
    // walked.
    for (fplayer::character* p = owner->get_parent(); p; p = p->get_parent()) {
        if (!p->m_visible) {
            SetShown(false);
            return;
        }
    }
}

void SpecialIndicator::UpdateIndicatorPos()
{
    fplayer::character* indicator = m_pIndicator.get_ptr();
    fplayer::character* owner = m_pOwner.get_ptr();
    if (!indicator || !owner)
        return;
    indicator->store_matrix(m_matrix);
    fplayer::rect bounds;
    owner->get_bound(&bounds);
    const bool centre = (m_flags & ANCHOR_CENTRE) != 0;
    const float cx = centre ? (bounds.m_x_min + bounds.m_x_max) / 2 : 0.0f;
    const float cy = centre ? (bounds.m_y_min + bounds.m_y_max) / 2 : 0.0f;
    // An edge wins over the centre on its axis, and right wins over left as bottom does over top.
    // For bounds from 10 to 50, centre gives 30, right gives 50, and no bit for the axis gives 0.
    const float x = (m_flags & ANCHOR_RIGHT) ? bounds.m_x_max : (m_flags & ANCHOR_LEFT) ? bounds.m_x_min : cx;
    const float y = (m_flags & ANCHOR_BOTTOM) ? bounds.m_y_max : (m_flags & ANCHOR_TOP) ? bounds.m_y_min : cy;
    // Without a parent the bounds are already in the movie's space.
    fplayer::point at(x, y);
    if (fplayer::character* parent = owner->get_parent())
        parent->get_world_matrix().transform(&at, fplayer::point(x, y));
    fplayer::matrix placed;
    // Taking lengths drops any rotation, while a mirrored matrix, known by its negative
    // determinant, keeps its flip on x. Columns (-2, 0) and (0, 2) with m_scaleX 1.5 give an x
    // scale of -3.
    placed.m_[0][0] = ColumnLength(m_matrix, 0) * (m_matrix.get_determinant() < 0 ? -1.0f : 1.0f) * m_scaleX;
    placed.m_[1][1] = ColumnLength(m_matrix, 1) * m_scaleY;
    placed.m_[0][1] = placed.m_[1][0] = 0;
    placed.m_[0][2] = FiniteOrZero(at.m_x);
    placed.m_[1][2] = FiniteOrZero(at.m_y);
    indicator->store_matrix(placed);
}

bool SpecialIndicator::UnregistOwner(const fplayer::character* clip, bool takeNext)
{
    fplayer::character* owner = m_pOwner.get_ptr();
    if (!owner || (clip != owner && clip != m_pKey.get_ptr()))
        return false;
    if (fplayer::character* indicator = m_pIndicator.get_ptr())
        indicator->store_matrix(m_matrix);
    SetShown(false);
    fplayer::character* const none = nullptr;
    m_pOwner = none;
    m_pKey = none;
    m_scaleX = m_scaleY = 1.0f;
    m_flags = ANCHOR_CENTRE;
    if (takeNext && !m_queue.empty()) {
        // Copied out first, because the erase moves the later entries down and a reference would
        // then name the wrong registration.
        const Registration next = m_queue.front();
        m_queue.erase(m_queue.begin());
        Take(next);
    }
    return true;
}
