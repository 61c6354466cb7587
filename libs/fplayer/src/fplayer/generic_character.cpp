/*
 * Draws a character through its shared definition and runs its display callback afterwards,
 * hit-tests in the character's local space, and provides a definition that draws one bitmap.
 */
#include "fplayer/src/fplayer/generic_character.h"

namespace fplayer {

void generic_character::display()
{
    if (!m_visible)
        return;
    m_def->display(this);
    if (m_custom && m_custom->m_display_callback)
        do_display_callback();
}

character* generic_character::get_topmost_mouse_entity(float x, float y)
{
    const point local = to_local(x, y);
    return m_def->point_test_local(local.m_x, local.m_y) ? this : nullptr;
}

bitmap_character::bitmap_character(player* p, bitmap_info* bi, const rect* bound) : character_def(p), m_bitmap_info(bi)
{
    // A given rectangle wins over the bitmap's size. At 20 twips per pixel, a bitmap 100 pixels
    // wide gets a bound 2000 wide.
    if (bound)
        m_bound = *bound;
    else if (bi)
        m_bound = rect(0, (float)bi->get_width() * 20.0f, 0, (float)bi->get_height() * 20.0f);
}

void bitmap_character::display(character* instance)
{
    if (s_render_handler == nullptr)
        return;
    // White run through the colour transform leaves just the tint.
    const rgba colour = instance->get_world_cxform().transform(rgba(255, 255, 255, 255));
    s_render_handler->draw_bitmap(instance->get_world_matrix(), m_bitmap_info.get_ptr(), m_bound, rect(0, 1, 0, 1),
                                  colour);
}

} // namespace fplayer
