/*
 * Declares the data parsed from button tags and the character that plays it. A
 * button_character_definition holds the records, actions and sounds and is shared by its placed
 * instances. Each button_character_instance keeps a counted reference to it, along with its own
 * mouse state and child characters. The loaders at the end fill the definition, which has to
 * happen before an instance is created, since the constructor walks the records.
 */
#pragma once
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/character_def.h"
#include "fplayer/src/fplayer/effect.h"

#include <cstdint>

namespace fplayer {

class action_buffer;
class movie_definition_sub;
class sound_sample;
class stream;
struct event_id;

// One character shown in a button, with the states it belongs to. The state flags are independent,
// so one record can serve several states and the hit area as well.
struct button_record {
    bool m_has_blend = false;
    bool m_has_filters = false;
    bool m_in_hit = false;
    bool m_in_down = false;
    bool m_in_over = false;
    bool m_in_up = false;
    int m_id = 0;
    character_def* m_def = nullptr; // resolved in the movie on first use
    int m_depth = 0;
    matrix m_matrix;
    cxform m_cxform;
    // Filled only from tag 34 records that have the matching flag; otherwise the defaults stand.
    effect m_effect;
    int m_blend = 0;

    // False at the list's end flag.
    bool read(stream* in, int tag_type, movie_definition_sub* m);
};

struct button_action {
    // The low bits are the pointer transitions below, and bits 9 to 15 hold a key code, so one
    // word can ask for both.
    int m_conditions = 0;
    // The struct has no destructor and copies share these pointers; the definition that stores the
    // action deletes them.
    array<action_buffer*> m_actions; // owned

    // Values are the bits found in the file, so they cannot be renumbered. Several may be set in
    // one word: 0x09 reacts to rolling over and to releasing.
    enum condition {
        IDLE_TO_OVER_UP = 0x01,
        OVER_UP_TO_IDLE = 0x02,
        OVER_UP_TO_OVER_DOWN = 0x04,
        OVER_DOWN_TO_OVER_UP = 0x08,
        OVER_DOWN_TO_OUT_DOWN = 0x10,
        OUT_DOWN_TO_OVER_DOWN = 0x20,
        OUT_DOWN_TO_IDLE = 0x40,
    };
    // The key code of the condition word's key bits, or 0 when none or unmatchable.
    int get_key_code() const;
};

struct sound_envelope {
    uint32_t m_mark44 = 0;
    uint16_t m_level0 = 0, m_level1 = 0;
};

class button_character_definition : public character_def {
public:
    // The values below count only when their flag is set; a field absent from the stream keeps its
    // 0.
    struct sound_info {
        bool m_no_multiple = false;
        bool m_stop_playback = false;
        bool m_has_envelope = false;
        bool m_has_loops = false;
        bool m_has_out_point = false;
        bool m_has_in_point = false;
        uint32_t m_in_point = 0, m_out_point = 0;
        uint16_t m_loop_count = 0;
        array<sound_envelope> m_envelopes;
        void read(stream* in);
    };
    struct button_sound_info {
        uint16_t m_sound_id = 0;
        // Remains null when the id is 0, so it must be tested before use.
        sound_sample* m_sam = nullptr;
        sound_info m_sound_style;
    };
    // Roll out, roll over, press, release.
    struct button_sound_def {
        button_sound_info m_button_sounds[4];
    };

    explicit button_character_definition(player* p) : character_def(p) {}
    ~button_character_definition() override;

    // Reads the rest of tag 7, 34 or 17 after the button id.
    void read(stream* in, int tag_type, movie_definition_sub* m);
    character* create_character_instance(character* parent, int id) override;

    bool m_menu = false;
    array<button_record> m_button_records;
    array<button_action> m_button_actions;
    // Owned, and null until a tag 17 arrives for this button.
    button_sound_def* m_sound = nullptr;

private:
    void read_actions(stream* in, int tag_type);
};

// A placed button: shows the records of its mouse state, hit-tests its hit area and runs the
// matching actions on its parent clip.
class button_character_instance : public character {
public:
    // These values are compared with the record flags in in_current_state; the hit area has no
    // state of its own.
    enum mouse_state { UP = 0, DOWN = 1, OVER = 2 };

    button_character_instance(player* p, button_character_definition* def, character* parent, int id);

    bool on_event(const event_id& id) override;
    void advance(float delta) override;
    character* get_topmost_mouse_entity(float x, float y) override;
    // Shares the lookup with the mouse search, so an invisible button fails both.
    bool hit_test(float x, float y) override { return get_topmost_mouse_entity(x, y) != nullptr; }
    void execute_frame_tags(int frame, bool state_only) override;
    void display() override;
    void get_bound(rect* bound) override;
    character_def* get_character_def() override { return m_def.get_ptr(); }
    bool has_keypress_event() override;
    bool can_handle_mouse_event() override { return true; }
    void mark_refs(gc_pending& pending) override;

    int get_button_state() const { return m_mouse_state; }
    character* get_record_character(int i) const { return m_record_character[i].get_ptr(); }

private:
    bool in_current_state(const button_record& r) const;
    void play_sound(int event_code);

    smart_ptr<button_character_definition> m_def;
    // Runs parallel to the definition's m_button_records and holds null where a record could not
    // be built.
    array<smart_ptr<character>> m_record_character;
    int m_mouse_state = UP;
};

void define_button_loader(stream* in, int tag_type, movie_definition_sub* m);
void define_button_sound_loader(stream* in, int tag_type, movie_definition_sub* m);

} // namespace fplayer
