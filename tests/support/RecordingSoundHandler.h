/*
 * Stands in for the player's sound output, so a test can compare the lines in calls and the bytes
 * in sounds with what it expects. Creating a sound returns the new size of sounds as its id, and
 * appending uses that id to find the same buffer again. The readiness and position queries answer
 * without leaving a line.
 */
#pragma once
#include "fplayer/src/fplayer/sound_handler.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace testkit {

// Sound handler that records each call as a line and keeps the data of each created sound;
// installs itself while alive. Ids are 1, 2, 3 ... in creation order.
class RecordingSoundHandler : public fplayer::sound_handler {
public:
    RecordingSoundHandler() { fplayer::set_sound_handler(this); }
    // Sets null instead of an earlier handler, so the lifetimes of two recorders must not overlap.
    ~RecordingSoundHandler() override { fplayer::set_sound_handler(nullptr); }

    std::vector<std::string> calls;
    std::vector<std::vector<uint8_t>> sounds; // by id - 1
    bool ready = true;

    int sound_create(const void* data, int bytes, int samples, int format, int rate, bool stereo) override
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        // Null data gives an empty buffer whatever bytes says, yet still takes a slot and an id.
        sounds.emplace_back(p, p + (p ? bytes : 0));
        add("create %d bytes %d samples format %d rate %d%s", bytes, samples, format, rate, stereo ? " stereo" : "");
        return (int)sounds.size();
    }
    int sound_load(const char* url) override
    {
        add("load %s", url);
        return -1;
    }
    void sound_append(int id, const void* data, int bytes) override
    {
        // An unknown id changes no buffer but is still logged.
        if (id >= 1 && id <= (int)sounds.size()) {
            const uint8_t* p = static_cast<const uint8_t*>(data);
            sounds[id - 1].insert(sounds[id - 1].end(), p, p + bytes);
        }
        add("append %d %d bytes", id, bytes);
    }
    void sound_play(int id, int loops) override { add("play %d loops %d", id, loops); }
    void sound_volume(int id, int volume) override { add("volume %d %d", id, volume); }
    void sound_stop(int id) override { add("stop %d", id); }
    void sound_stop_all() override { add("stop all"); }
    // The buffer stays in sounds, so later ids do not shift.
    void sound_delete(int id) override { add("delete %d", id); }
    bool is_ready() override { return ready; }
    void sound_pause(int id, bool paused) override { add("pause %d %d", id, paused ? 1 : 0); }
    int sound_position(int id) override { return id; }

private:
    __attribute__((format(printf, 2, 3))) void add(const char* format, ...)
    {
        // Longer lines are cut to 159 characters and the terminator.
        char line[160];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        calls.push_back(line);
    }
};

} // namespace testkit
