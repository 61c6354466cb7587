/*
 * Saves and restores the cached data of a movie's characters. The file is a four-byte header
 * followed by pairs of a 16-bit character id and whatever that character's definition writes,
 * closed by an id of -1. Reading looks up each id among the characters already in the movie, so
 * they must be loaded first.
 */
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/movie_def_impl.h"

namespace fplayer {

namespace {

// Matches the first three header bytes read as a little-endian number; the version is in the top
// byte.
const uint32_t CACHE_SIGNATURE = 'g' | ('s' << 8) | ('c' << 16);
const int CACHE_VERSION = 6;

// Writes the low byte first on any machine, so -1 becomes FF FF and 261 becomes 05 01.
void write_i16(ut_file* out, int16_t v)
{
    const uint8_t b[2] = {(uint8_t)v, (uint8_t)((uint16_t)v >> 8)};
    out->write_bytes(b, 2);
}

// Missing bytes read as zero.
uint32_t read_le(ut_file* in, int n)
{
    uint8_t b[4] = {0, 0, 0, 0};
    in->read_bytes(b, n);
    return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
}

} // namespace

void movie_def_impl::output_cached_data(ut_file* out, const cache_options&)
{
    const uint8_t header[4] = {'g', 's', 'c', (uint8_t)CACHE_VERSION};
    out->write_bytes(header, 4);
    for (auto it = m_characters.begin(); it != m_characters.end(); ++it) {
        write_i16(out, (int16_t)it->first);
        it->second->output_cached_data(out);
    }
    write_i16(out, -1);
}

// Returns true only after the end mark. A failure midway undoes nothing that earlier definitions
// have taken in.
bool movie_def_impl::input_cached_data(ut_file* in)
{
    const uint32_t header = read_le(in, 4);
    if ((header & 0x00FFFFFF) != CACHE_SIGNATURE) {
        log_error("cache file does not have the correct format; skipping\n");
        return false;
    }
    if ((int)(header >> 24) != CACHE_VERSION) {
        log_error("cached data is version %d, but we require version %d; skipping\n", (int)(header >> 24),
                  CACHE_VERSION);
        return false;
    }
    while (in->get_error() == ut_file::TU_FILE_NO_ERROR) {
        if (in->get_eof()) {
            log_error("unexpected eof reading cache file (characters); skipping\n");
            return false;
        }
        // The cast to 16 bits restores the sign; without it the end mark would read as 65535.
        const int id = (int16_t)read_le(in, 2);
        if (id == -1)
            return true;
        smart_ptr<character_def> def;
        if (!m_characters.get(id, &def)) {
            log_error("sync error in cache file (reading characters)!  Skipping rest of cache data.\n");
            return false;
        }
        // Entries carry no length: past a record its definition could not read, nothing lines up.
        if (!def->input_cached_data(in))
            break;
    }
    log_error("error reading cache file (characters); skipping\n");
    return false;
}

} // namespace fplayer
