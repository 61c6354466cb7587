#include "fplayer/src/fplayer/render_handler.h"

namespace fplayer {

render_handler* s_render_handler = nullptr;

void set_render_handler(render_handler* handler)
{
    s_render_handler = handler;
}

render_handler* get_render_handler()
{
    return s_render_handler;
}

namespace render {
bitmap_info* create_bitmap_info_empty()
{
    return new bitmap_info(2, 2);
}
} // namespace render

} // namespace fplayer
