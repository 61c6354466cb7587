#pragma once
#include "fplayer/src/base/container.h"
#include "fplayer/src/base/ut_string.h"
#include "fplayer/src/fplayer/action_buffer.h"
#include "fplayer/src/fplayer/as_value.h"
#include "fplayer/src/fplayer/effect.h"
#include "fplayer/src/fplayer/execute_tag.h"
#include "fplayer/src/fplayer/geometry.h"

#include <cstdint>

namespace fplayer {

class action_buffer;
class as_environment;
class movie_definition_sub;
class player;
class stream;

// One clip-event handler of a place tag: the event and a script function over its actions.
struct swf_event {
    event_id m_event;
    as_value m_method;
};

// PlaceObject, PlaceObject2 and PlaceObject3: one record sized for exactly the parts its tag
// carries, each found by a one-byte offset from the record's start (0 = absent).
class place_object_2 : public execute_tag {
public:
    enum place_type { PLACE = 0, MOVE = 1, REPLACE = 2 };

    // Builds the record for the open tag and records its transforms as the depth's latest in m.
    static place_object_2* read(player* p, stream* in, int tag_type, int version, movie_definition_sub* m);
    ~place_object_2() override;

    static void* operator new(size_t size, size_t parts);
    static void operator delete(void* block);

    void execute(character* m) override;
    void execute_state(character* m) override { execute(m); }
    void execute_state_reverse(character* m, int frame) override;
    int get_depth_id_of_replace_or_add_tag() const override;
    int get_depth() const override { return m_depth; }
    bool is_place_tag() const override { return true; }

    int get_place_type() const { return m_place_type; }
    int get_character_id() const { return m_character_id; }
    int get_tag_type() const { return m_tag_type; }
    int get_clip_depth() const { return m_clip_depth; }
    float get_ratio() const { return m_ratio / 65535.0f; }
    const ut_string* get_name() const { return part<ut_string>(m_name_offset); }
    const cxform* get_cxform() const { return part<cxform>(m_cxform_offset); }
    const matrix* get_matrix() const { return part<matrix>(m_matrix_offset); }
    const effect* get_effect() const { return part<effect>(m_effect_offset); }
    const array<swf_event*>* get_clip_actions() const { return part<array<swf_event*>>(m_clip_actions_offset); }
    const cxform* get_previous_cxform() const { return m_prev_cxform; }
    const matrix* get_previous_matrix() const { return m_prev_matrix; }

private:
    place_object_2() {}
    template <class T>
    T* part(uint8_t offset) const
    {
        return offset ? reinterpret_cast<T*>(const_cast<char*>(reinterpret_cast<const char*>(this)) + offset) : nullptr;
    }

    uint8_t m_name_offset = 0;
    uint8_t m_cxform_offset = 0;
    uint8_t m_matrix_offset = 0;
    uint8_t m_effect_offset = 0;
    uint8_t m_clip_actions_offset = 0;
    uint8_t m_place_type = PLACE;
    uint16_t m_ratio = 0;
    uint16_t m_depth = 0;
    uint16_t m_character_id = 0;
    uint16_t m_clip_depth = 0;
    uint16_t m_tag_type = 0;
    cxform* m_prev_cxform = nullptr;
    matrix* m_prev_matrix = nullptr;
};

// RemoveObject (with a character id) and RemoveObject2 (id -1).
class remove_object_2 : public execute_tag {
public:
    void read(stream* in, int tag_type);
    void execute(character* m) override;
    void execute_state(character* m) override { execute(m); }
    void execute_state_reverse(character* m, int frame) override;
    bool is_remove_tag() const override { return true; }

    int m_depth = 0;
    int m_id = -1;
};

class set_background_color : public execute_tag {
public:
    void read(stream* in) { m_color.read_rgb(in); }
    void execute(character* m) override;
    void execute_state(character* m) override { execute(m); }

    rgba m_color;
};

// Runs queued action buffers in order, re-reading the count after each.
void execute_actions(as_environment* env, const array<action_buffer*>& list);

void place_object_2_loader(stream* in, int tag_type, movie_definition_sub* m);
void remove_object_2_loader(stream* in, int tag_type, movie_definition_sub* m);
void set_background_color_loader(stream* in, int tag_type, movie_definition_sub* m);

} // namespace fplayer
