#pragma once
// For the movie targets: the player's log silenced, one movie served from memory to every path,
// and tags whose body is the fuzz input.
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/player.h"
#include "authoring/SwfWriter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzzmovie {

inline std::vector<uint8_t>& movie()
{
    static std::vector<uint8_t> s_movie;
    return s_movie;
}

inline fplayer::ut_file* open_movie(const char*)
{
    return new fplayer::ut_file(fplayer::ut_file::memory_buffer, (int)movie().size(), movie().data());
}

inline void quiet(bool, const char*) {}

// Silences the log and serves movie() through the file opener.
inline void serve()
{
    fplayer::register_log_callback(quiet);
    fplayer::register_file_opener_callback(open_movie);
}

inline authoring::SwfWriter::Bytes rawTag(uint16_t type, const uint8_t* data, size_t size)
{
    authoring::SwfWriter w;
    w.tag(type, authoring::SwfWriter::Bytes(data, data + size));
    return w.data();
}

} // namespace fuzzmovie
