#include "fplayer/src/fplayer/render_handler.h"

#include "fplayer/src/base/image.h"
#include "fplayer/src/base/membuf.h"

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

namespace {
bitmap_info* sized_like(const image_base* im)
{
    return new bitmap_info(im ? im->m_width : 0, im ? im->m_height : 0);
}
} // namespace

bitmap_info* create_bitmap_info_rgb(image_rgb* im)
{
    return sized_like(im);
}

bitmap_info* create_bitmap_info_rgba(image_rgba* im)
{
    return sized_like(im);
}

bitmap_info* create_bitmap_info_native(int width, int height, membuf* data)
{
    delete data;
    return new bitmap_info(width, height);
}
} // namespace render

} // namespace fplayer
