#pragma once
#include "fplayer/src/base/container.h"
#include "fplayer/src/fplayer/button.h"
#include "fplayer/src/fplayer/execute_tag.h"

#include <cstdint>

namespace fplayer {

class stream;
class movie_definition_sub;

// Event and stream sound tags; they only reach a sound handler when one is installed.
void define_sound_loader(stream* in, int tag_type, movie_definition_sub* m);
void start_sound_loader(stream* in, int tag_type, movie_definition_sub* m);
void sound_stream_head_loader(stream* in, int tag_type, movie_definition_sub* m);
void sound_stream_block_loader(stream* in, int tag_type, movie_definition_sub* m);

// 5512, 11025, 22050 or 44100 Hz for the two-bit rate codes.
int get_sample_rate(int index);

// StartSound (tag 15): plays or stops a defined sound when its frame runs.
class start_sound_tag : public execute_tag {
public:
    // Reads the sound info record that follows the sound id.
    void read(stream* in, int handler_id);
    void execute(character*) override;

    uint16_t m_handler_id = 0;
    int32_t m_loop_count = 0;
    bool m_stop_playback = false;
    array<sound_envelope> m_envelopes;
};

} // namespace fplayer
