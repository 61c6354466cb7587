/*
 * Provides the stage object, whose size is read live from the loaded movie, and builds the object
 * tree behind the "flash" package. flash_init is the root of that tree: it calls geom_init and
 * event_init, and event_init calls mouse_event_init, with each result stored as a member of its
 * parent.
 */
#include "fplayer/src/fplayer/as_stage.h"

#include "fplayer/src/fplayer/as_function.h"
#include "fplayer/src/fplayer/as_color.h"
#include "fplayer/src/fplayer/as_geom.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"

namespace fplayer {

as_stage::as_stage(player* p) : as_object(p)
{
    // Only enumeration sees these; reads always come from the movie.
    set_member(ut_stringi("width"), as_value(1));
    set_member(ut_stringi("height"), as_value(1));
}

as_stage::~as_stage() {}

bool as_stage::get_member(const ut_stringi& name, as_value* out)
{
    // The comparison ignores case, so "Width" is answered as well.
    const bool width = ut_string::stricmp(name.c_str(), "width") == 0;
    if (!width && ut_string::stricmp(name.c_str(), "height") != 0)
        return false;
    // Without a player or a loaded movie there is no stage size yet.
    player* p = get_player();
    root* r = p ? p->get_root() : nullptr;
    // Still answered as 0 when there is no root, so a read does not end up at the placeholder 1
    // set by the constructor.
    const int size = r ? (width ? r->get_movie_width() : r->get_movie_height()) : 0;
    // A null out turns the call into a test of whether the name exists.
    if (out)
        *out = as_value(size);
    return true;
}

as_event::~as_event() {}

as_mouse_event::~as_mouse_event() {}

as_object* flash_init(player* p)
{
    as_object* flash = new as_object(p);
    flash->builtin_member(ut_stringi("geom"), as_value(geom_init(p)));
    flash->builtin_member(ut_stringi("Events"), as_value(event_init(p)));
    return flash;
}

as_object* geom_init(player* p)
{
    as_object* geom = new as_object(p);
    geom->builtin_member(ut_stringi("Point"), as_value((as_object*)new as_c_function(p, as_global_point_ctor)));
    geom->builtin_member(ut_stringi("Matrix"), as_value((as_object*)new as_c_function(p, as_global_matrix_ctor)));
    geom->builtin_member(ut_stringi("Transform"), as_value((as_object*)new as_c_function(p, as_global_transform_ctor)));
    geom->builtin_member(ut_stringi("ColorTransform"),
                         as_value((as_object*)new as_c_function(p, as_global_color_transform_ctor)));
    return geom;
}

as_object* event_init(player* p)
{
    as_object* events = new as_event(p);
    events->builtin_member(ut_stringi("MouseEvent"), as_value(mouse_event_init(p)));
    return events;
}

as_object* mouse_event_init(player* p)
{
    as_object* mouse = new as_mouse_event(p);
    as_value click;
    // The null holder means no reference is counted for this text; it relies on the static string
    // outliving the value.
    click.set_shared_string(get_static_string("click"), nullptr);
    mouse->builtin_member(ut_stringi("CLICK"), click);
    return mouse;
}

} // namespace fplayer
