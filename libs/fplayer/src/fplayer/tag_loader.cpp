/*
 * Holds the process-wide table from tag type to loader function, along with the settings and
 * callbacks that loaders look up. Both live in function-local statics reached through loaders()
 * and settings(), with no locking around changes.
 */
#include "fplayer/src/fplayer/tag_loader.h"

#include "fplayer/src/base/container.h"

namespace fplayer {

namespace {
// Built on first use, so registering from another source file's static initialiser works whatever
// the initialisation order.
hash<int, loader_function>& loaders()
{
    static hash<int, loader_function> s_tag_loaders;
    return s_tag_loaders;
}
} // namespace

void register_tag_loader(int type, loader_function lf)
{
    loaders().set(type, lf);
}

bool get_tag_loader(int type, loader_function* out)
{
    loader_function lf = nullptr;
    if (!loaders().get(type, &lf))
        return false;
    // The output is optional; passing null only asks whether the type has a loader.
    if (out)
        *out = lf;
    return true;
}

void clears_tag_loaders()
{
    loaders().clear();
}

bool is_tag_loaders_initialized()
{
    // One registered loader is enough to make this true; it doesn't show that the table is
    // complete.
    return loaders().size() > 0;
}

namespace {
struct loader_settings {
    const char* unique_font_name = nullptr;
    float text_scale = 1.0f;
    texture_loader_callback texture_loader = nullptr;
    icon_loader_callback icon_loader = nullptr;
    font_loader_callback font_loader = nullptr;
};
loader_settings& settings()
{
    static loader_settings s;
    return s;
}
} // namespace

bool get_verbose_parse()
{
    return false;
}

void set_unique_fontname(const char* name)
{
    // Only the pointer is kept, so the caller's string must outlive its use here.
    settings().unique_font_name = name;
}

const char* get_unique_fontname()
{
    return settings().unique_font_name;
}

float get_text_scale()
{
    return settings().text_scale;
}

void set_text_scale(float scale)
{
    settings().text_scale = scale;
}

void register_texture_loader_callback(texture_loader_callback cb)
{
    settings().texture_loader = cb;
}

void register_icon_loader_callback(icon_loader_callback cb)
{
    settings().icon_loader = cb;
}

void register_font_loader_callback(font_loader_callback cb)
{
    settings().font_loader = cb;
}

texture_loader_callback get_texture_loader_callback()
{
    return settings().texture_loader;
}

icon_loader_callback get_icon_loader_callback()
{
    return settings().icon_loader;
}

font_loader_callback get_font_loader_callback()
{
    return settings().font_loader;
}

} // namespace fplayer
