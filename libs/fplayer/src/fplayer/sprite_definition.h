#pragma once
#include "fplayer/src/fplayer/movie_definition.h"

namespace fplayer {

// A DefineSprite timeline: own frames and labels, the containing movie's dictionary.
class sprite_definition : public movie_definition_sub {
public:
    sprite_definition(player* p, movie_definition_sub* movie);
    ~sprite_definition() override;

    // Reads the body of the open DefineSprite tag.
    void read(stream* in);

    bool is(int class_id) const override { return class_id == 11 || movie_definition::is(class_id); }
    character* create_character_instance(character* parent, int id) override;
    int get_version() const override { return m_movie ? m_movie->get_version() : 0; }
    float get_width_pixels() const override { return 1.0f; }
    float get_height_pixels() const override { return 1.0f; }
    float get_frame_rate() const override { return m_movie ? m_movie->get_frame_rate() : 0.0f; }
    root* create_instance() override { return nullptr; }
    void visit_imported_movies(import_visitor*) override {}
    int get_bitmap_info_count() const override { return 0; }
    bitmap_info* get_bitmap_info(int) const override { return nullptr; }
    frame_tags get_playlist(int frame) override;
    array<execute_tag*>* get_init_actions(int) override { return nullptr; }
    character_def* get_exported_resource(const ut_string& symbol) override;
    character_def* get_character_def(int id) override;
    bool get_labeled_frame(const ut_stringi& label, int* frame) override;

    void add_symbol_class(int, const ut_string&) override {}
    void add_scene(int, const ut_string&) override {}
    void add_frame_label(int, const ut_string&) override {}
    void add_character(int id, character_def* ch) override;
    void add_font(int id, font* f) override;
    font* get_font(int id) override;
    void add_execute_tag(execute_tag* tag) override;
    void add_init_action(int sprite_id, execute_tag* tag) override;
    bool has_init_actions() const override { return false; }
    void add_frame_name(const char* name) override;
    bitmap_character* get_bitmap_character(int id) override;
    void add_bitmap_character(int id, bitmap_character* ch) override;
    void add_sound_sample(int id, sound_sample* sam) override;
    sound_sample* get_sound_sample(int id) override;
    void export_resource(const ut_string& symbol, character_def* def) override;
    void add_import(const ut_string&, int, const ut_string&) override {}
    void add_bitmap_info(bitmap_info*) override {}
    int get_create_bitmaps() const override { return 0; }
    int get_create_font_shapes() const override { return 0; }

private:
    bool reach_loading_frame();
    movie_definition_sub* m_movie; // the containing movie outlives its sprites
    // All frames' tags in one list, frame after frame: a list per frame cost a block and its room
    // for every frame, most of which hold a tag or none. Frame f's tags run from m_frame_starts[f]
    // to m_frame_starts[f + 1]; while loading, m_frame_starts[f + 1] counts frame f's tags.
    array<execute_tag*> m_tags;
    array<int> m_frame_starts;
    // No inline room: a room of five slots could never be used by a table of eight.
    hash<stringi_pointer, int, string_pointer_hash_functor, 0> m_named_frames;
};

void sprite_loader(stream* in, int tag_type, movie_definition_sub* m);

} // namespace fplayer
