/*
 * Reads the sound tags of a movie and passes their data to the installed sound handler. An event
 * sound is decoded if it is ADPCM, created in the handler and registered under its id; a later
 * start tag looks that id up and queues a start_sound_tag, which plays or stops the sound when
 * executed. A streamed sound is opened empty by its head tag and filled by the blocks that follow,
 * with the handler id, format and start frame kept in the movie definition between tags. The head
 * must therefore come before its blocks, and a definition before its start tag.
 */
#include "fplayer/src/fplayer/sound_tags.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/movie_definition.h"
#include "fplayer/src/fplayer/sound_handler.h"
#include "fplayer/src/fplayer/stream.h"

#include <vector>

namespace fplayer {

namespace {

const int s_sample_rate_table[4] = {5512, 11025, 22050, 44100};

// The 89 entries match the clamp of the index to 0 to 88 in adpcm_step; changing one without the
// other would read outside the table.
const int s_stepsize[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

const int s_index_update_table_2bits[2] = {-1, 2};
const int s_index_update_table_3bits[4] = {-1, -1, 2, 4};
const int s_index_update_table_4bits[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
const int s_index_update_table_5bits[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};
// Picked by code width minus 2. Each table has one entry per code with the sign bit removed, so
// 4-bit codes need 8.
const int* const s_index_update_tables[4] = {s_index_update_table_2bits, s_index_update_table_3bits,
                                             s_index_update_table_4bits, s_index_update_table_5bits};

// Samples per channel in a packet, counting the uncompressed one that opens it.
const uint32_t ADPCM_PACKET_SAMPLES = 4096;

int bytes_left(stream* in)
{
    return in->get_tag_end_position() - in->get_position();
}

std::vector<uint8_t> read_rest_of_tag(stream* in)
{
    const int n = bytes_left(in);
    // If the position is at or past the tag's end, the result is empty; a negative count cast to
    // size_t would ask for a huge buffer.
    std::vector<uint8_t> data(n > 0 ? (size_t)n : 0);
    for (uint8_t& b : data)
        b = in->read_u8();
    return data;
}

// Decoder state of one channel, carried from code to code and set afresh at the start of each
// packet.
struct adpcm_channel {
    int sample = 0;
    int index = 0;
};

// Adds the step, halved for each lower bit, wherever a code bit is set; the top bit gives the
// sign. With 4 bits, code 5, index 0 and sample 0, the step runs 7, 3, 1, so delta is 7 + 1 = 8;
// the sample becomes 8 and the index 4. Code 13 has the same low bits and gives -8.
void adpcm_step(adpcm_channel& c, unsigned code, int bits)
{
    const unsigned sign = 1u << (bits - 1);
    int step = s_stepsize[c.index];
    int delta = 0;
    for (unsigned k = sign >> 1; k != 0; k >>= 1) {
        if (code & k)
            delta += step;
        step >>= 1;
    }
    // What is left of the step is added even when no bit is set: a 2-bit code 0 at index 0 still
    // moves the sample by 3.
    delta += step;
    c.sample += (code & sign) ? -delta : delta;
    // Keeps the sample within 16 bits, so the callers' cast to int16_t cannot wrap.
    c.sample = c.sample < -32768 ? -32768 : c.sample > 32767 ? 32767 : c.sample;
    c.index += s_index_update_tables[bits - 2][code & (sign - 1)];
    c.index = c.index < 0 ? 0 : c.index > 88 ? 88 : c.index;
}

// Decodes SWF ADPCM into interleaved 16-bit samples; returns the samples per channel decoded, which
// the data present bounds whatever the header claims.
uint32_t decode_adpcm(stream* in, uint32_t sample_count, int channels, std::vector<int16_t>* out)
{
    // The two-bit field holds the code width less 2, so codes are 2 to 5 bits wide.
    const int bits = (int)in->read_uint(2) + 2;
    // Every sample takes at least `bits` bits per channel.
    const long long most = ((long long)bytes_left(in) * 8 + 8) / (bits * channels);
    // Capping before the reserve below keeps a false count from allocating freely. With 100 bytes
    // left, stereo and 4-bit codes, most is 808 / 8 = 101.
    if ((long long)sample_count > most) {
        log_error("define_sound_loader: %u ADPCM samples claimed, the data holds at most %lld\n", sample_count, most);
        sample_count = (uint32_t)most;
    }
    out->reserve((size_t)sample_count * channels);
    adpcm_channel ch[2];
    uint32_t done = 0;
    while (done < sample_count && !in->has_error()) {
        // A packet opens with a raw sample and a step index for each channel. Six bits reach 63 at
        // most, so the index is within the step table without a clamp.
        for (int c = 0; c < channels; c++) {
            ch[c].sample = in->read_sint(16);
            ch[c].index = (int)in->read_uint(6);
            out->push_back((int16_t)ch[c].sample);
        }
        done++;
        // Starts at 1 because the packet's raw sample has already been counted.
        for (uint32_t i = 1; i < ADPCM_PACKET_SAMPLES && done < sample_count && !in->has_error(); i++, done++) {
            for (int c = 0; c < channels; c++) {
                adpcm_step(ch[c], in->read_uint(bits), bits);
                out->push_back((int16_t)ch[c].sample);
            }
        }
    }
    // Samples read from beyond the data are not kept.
    if (in->has_error() && done > 0)
        done--;
    // Errors are checked after each full set of channels, so cutting one sample removes the bad
    // values from both channels together.
    out->resize((size_t)done * channels);
    return done;
}

} // namespace

int get_sample_rate(int index)
{
    return index >= 0 && index < 4 ? s_sample_rate_table[index] : 0;
}

void define_sound_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    fplayer_assert(tag_type == 14);
    const int id = in->read_u16();
    // These four fields fill exactly one byte, 4 + 2 + 1 + 1 bits, and must be read in this order.
    int format = (int)in->read_uint(4);
    const int rate = (int)in->read_uint(2);
    const bool sample_16bit = in->read_uint(1) != 0;
    const bool stereo = in->read_uint(1) != 0;
    uint32_t sample_count = in->read_u32();
    sound_handler* h = get_sound_handler();
    // Without a handler the id is not registered, which is why start_sound_loader reports an
    // unknown id only when there is a handler.
    if (h == nullptr)
        return;
    std::vector<uint8_t> data;
    if (format == 1) {
        std::vector<int16_t> samples;
        sample_count = decode_adpcm(in, sample_count, stereo ? 2 : 1, &samples);
        data.resize(samples.size() * sizeof(int16_t));
        if (!samples.empty())
            std::memcpy(data.data(), samples.data(), data.size());
        // Decoded samples go out under the same format number as 16-bit data of format 3; 8-bit
        // data of format 3 keeps its number.
        format = 7;
    } else {
        data = read_rest_of_tag(in);
        if (format == 3 && sample_16bit)
            format = 7;
    }
    const int handler_id = h->sound_create(data.empty() ? nullptr : data.data(), (int)data.size(), (int)sample_count,
                                           format, get_sample_rate(rate), stereo);
    // From here the sample answers for the handler's sound: its destructor deletes it.
    smart_ptr<sound_sample> sample(new sound_sample(handler_id));
    sample->set_id(id);
    m->add_sound_sample(id, sample.get_ptr());
}

void start_sound_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    fplayer_assert(tag_type == 15);
    const int id = in->read_u16();
    sound_sample* sample = m->get_sound_sample(id);
    if (sample == nullptr) {
        if (get_sound_handler())
            log_error("start_sound_loader: sound_id %d is not defined\n", id);
        return;
    }
    start_sound_tag* tag = new start_sound_tag();
    // The tag takes the handler's id, not the sample, so executing it needs no dictionary lookup.
    tag->read(in, sample->m_sound_handler_id);
    m->add_execute_tag(tag);
}

void sound_stream_head_loader(stream* in, int, movie_definition_sub* m)
{
    in->read_u8();
    const int format = (int)in->read_uint(4);
    const int rate = (int)in->read_uint(2);
    in->read_uint(1);
    const bool stereo = in->read_uint(1) != 0;
    const int sample_count = in->read_u16();
    // This format has one more field in its head; it is read past and not used.
    if (format == 2)
        in->read_s16();
    if (sound_handler* h = get_sound_handler()) {
        // A second head replaces the stream; the handler would otherwise keep the first for good.
        if (m->m_ss_id >= 0)
            h->sound_delete(m->m_ss_id);
        m->m_ss_id = h->sound_create(nullptr, 0, sample_count, format, get_sample_rate(rate), stereo);
        m->m_ss_format = format;
    }
}

void sound_stream_block_loader(stream* in, int, movie_definition_sub* m)
{
    if (m->m_ss_id < 0)
        return;
    // Set by the first block alone, and before the data is checked, so a block without data can
    // still mark the start frame.
    if (m->m_ss_start < 0)
        m->m_ss_start = m->get_loading_frame();
    // Blocks of this format begin with four bytes that are not sound data and must not reach the
    // handler.
    if (m->m_ss_format == 2) {
        in->read_u16();
        in->read_s16();
    }
    const std::vector<uint8_t> data = read_rest_of_tag(in);
    if (data.empty())
        return;
    if (sound_handler* h = get_sound_handler())
        h->sound_append(m->m_ss_id, data.data(), (int)data.size());
}

void start_sound_tag::read(stream* in, int handler_id)
{
    button_character_definition::sound_info info;
    info.read(in);
    m_handler_id = (uint16_t)handler_id;
    m_loop_count = info.m_has_loops ? info.m_loop_count : 0;
    m_stop_playback = info.m_stop_playback;
    m_envelopes = info.m_envelopes;
}

void start_sound_tag::execute(character*)
{
    // Looked up at each execution, since the handler may have been removed or become unready after
    // loading.
    sound_handler* h = get_sound_handler();
    if (h == nullptr)
        return;
    if (m_stop_playback)
        h->sound_stop(m_handler_id);
    else
        h->sound_play(m_handler_id, m_loop_count);
}

} // namespace fplayer
