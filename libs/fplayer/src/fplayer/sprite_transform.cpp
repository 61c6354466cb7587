/*
 * Hands out the sprite's one transform object, created on first request and re-initialised on
 * later ones, and applies an assigned transform to the sprite by copying its members and storing
 * its matrix and colour values.
 */
#include "fplayer/src/fplayer/as_color.h"
#include "fplayer/src/fplayer/as_geom.h"
#include "fplayer/src/fplayer/sprite_instance.h"

namespace fplayer {

as_transform* sprite_instance::get_transform()
{
    if (m_transform == nullptr)
        m_transform = new as_transform(get_player(), this);
    else
        m_transform->init();
    return m_transform.get_ptr();
}

void sprite_instance::set_transform(const as_value& value)
{
    as_object* src = value.to_object();
    if (src == nullptr || !src->is(27))
        return;
    as_transform* own = get_transform();
    own->set_target(this);
    src->copy_to(own);
    as_value v;
    // The is() checks guard the casts; a member that is absent or of another type leaves that part
    // of the sprite as it was.
    if (src->get_member(ut_stringi("matrix"), &v) && v.to_object() && v.to_object()->is(26))
        store_matrix(static_cast<as_matrix*>(v.to_object())->m_matrix);
    if (src->get_member(ut_stringi("colorTransform"), &v) && v.to_object() && v.to_object()->is(28))
        store_cxform(static_cast<as_color_transform*>(v.to_object())->m_cxform);
}

} // namespace fplayer
