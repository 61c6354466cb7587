// The Vorbis decoder library's implementation, compiled on its own: its macros stay here, and the
// sanitizer builds can leave out the checks its own arithmetic trips (see CMakeLists.txt).
#include <stb/stb_vorbis.h>
