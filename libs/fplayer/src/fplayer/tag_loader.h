#pragma once

struct FT_LibraryRec_;
struct FT_FaceRec_;
namespace eng {
namespace video {
class ITexture;
}
} // namespace eng

namespace fplayer {

class stream;
struct rect;
class movie_definition_sub;

typedef void (*loader_function)(stream* in, int tag_type, movie_definition_sub* m);

// Process-wide table from tag type to loader; a later registration of a type wins.
void register_tag_loader(int type, loader_function lf);
bool get_tag_loader(int type, loader_function* out);
void clears_tag_loaders();
bool is_tag_loaders_initialized();
// Registers every loader unless the table already holds some.
void ensure_loaders_registered();

// Settings the loaders read.
bool get_verbose_parse();
void set_unique_fontname(const char* name);
const char* get_unique_fontname();
float get_text_scale();
void set_text_scale(float scale);

// The game's loaders, registered by the menu layer.
typedef eng::video::ITexture* (*texture_loader_callback)(const char* name, int, int);
typedef eng::video::ITexture* (*icon_loader_callback)(const char* name, rect&, int&, int&);
typedef int (*font_loader_callback)(FT_LibraryRec_*, const char* name, long, FT_FaceRec_**);
void register_texture_loader_callback(texture_loader_callback cb);
void register_icon_loader_callback(icon_loader_callback cb);
void register_font_loader_callback(font_loader_callback cb);
texture_loader_callback get_texture_loader_callback();
icon_loader_callback get_icon_loader_callback();
font_loader_callback get_font_loader_callback();

} // namespace fplayer
