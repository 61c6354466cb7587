#pragma once

namespace fplayer {

class stream;
class movie_definition_sub;

typedef void (*loader_function)(stream* in, int tag_type, movie_definition_sub* m);

// Process-wide table from tag type to loader; a later registration of a type wins.
void register_tag_loader(int type, loader_function lf);
bool get_tag_loader(int type, loader_function* out);
void clears_tag_loaders();

} // namespace fplayer
