#pragma once

namespace fplayer {

class stream;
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

} // namespace fplayer
