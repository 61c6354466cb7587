/*
 * Describes a loaded SWF movie, from which instances are then made. Tag loaders, run by the
 * inherited read_tag_loop(), fill the tables through the add_* overrides, and the get_* methods
 * read them back. Resources are held by smart_ptr, while the control tags are bare pointers that
 * the frame lists own. The player builds a definition, calls read(), may then pass a cache file to
 * input_cached_data(), and stores the result in its library.
 */
#pragma once
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/fplayer/geometry.h"
#include "fplayer/src/fplayer/gradient_atlas.h"
#include "fplayer/src/fplayer/movie_definition.h"

#include <string>
#include <unordered_map>

namespace fplayer {

class abc_def;
class stream;

// Options handed to the definitions' cache writers.
struct cache_options {};

// The definition of one whole SWF file: header values, dictionary, frame lists and labels.
class movie_def_impl : public movie_definition_sub {
public:
    // In both enums the value that asks for loading is 0, so a loader that treats
    // get_create_bitmaps() as a truth value gets the opposite answer; compare with the enumerator.
    // create_movie() asks for bitmaps but not for font shapes.
    enum create_bitmaps_flag { DO_LOAD_BITMAPS = 0, DO_NOT_LOAD_BITMAPS = 1 };
    enum create_font_shapes_flag { DO_LOAD_FONT_SHAPES = 0, DO_NOT_LOAD_FONT_SHAPES = 1 };

    // One character borrowed from another movie: m_symbol is its export name in the file at
    // m_source_url, and m_character_id the id it goes by here.
    struct import_info {
        ut_string m_source_url;
        int m_character_id = 0;
        ut_string m_symbol;
    };

    movie_def_impl(player* p, create_bitmaps_flag cbf, create_font_shapes_flag cfs);
    ~movie_def_impl() override;

    // True for 8, 9 and 10, the last two from movie_definition. The player tests for 9 before it
    // casts a library entry to movie_definition.
    bool is(int class_id) const override { return class_id == 8 || movie_definition_sub::is(class_id); }

    // Takes ownership of `in`; it is deleted once loading is over.
    void read(ut_file* in);
    void read_tags();

    int get_version() const override { return m_version; }
    float get_width_pixels() const override;
    float get_height_pixels() const override;
    float get_frame_rate() const override { return m_frame_rate; }
    void set_frame_rate(float rate) { m_frame_rate = rate; }
    int get_file_bytes() const { return m_file_end_pos; }
    int get_loaded_bytes() const { return m_loaded_length; }

    root* create_instance() override;
    // A new root whose movie is a fresh sprite instance of this definition; frame 0 not yet run.
    root* create_root();
    void visit_imported_movies(import_visitor* visitor) override;
    int get_bitmap_info_count() const override { return m_bitmap_list.size(); }
    bitmap_info* get_bitmap_info(int i) const override { return m_bitmap_list[i].get_ptr(); }
    // The view points into the frame's own list, so it shouldn't be kept across an
    // add_execute_tag(), which may move that storage.
    frame_tags get_playlist(int frame) override;
    array<execute_tag*>* get_init_actions(int frame) override;
    character_def* get_exported_resource(const ut_string& symbol) override;
    character_def* get_character_def(int id) override;
    bool get_labeled_frame(const ut_stringi& label, int* frame) override;

    void add_character(int id, character_def* ch) override;
    void add_font(int id, font* f) override;
    font* get_font(int id) override;
    bitmap_character* get_bitmap_character(int id) override;
    void add_bitmap_character(int id, bitmap_character* ch) override;
    void add_bitmap_info(bitmap_info* bi) override;
    bitmap_info* find_gradient_bitmap(const std::string& key) override;
    void keep_gradient_bitmap(const std::string& key, bitmap_info* bi) override;
    gradient_atlases* get_gradient_atlases() override { return &m_gradient_atlases; }
    void add_sound_sample(int id, sound_sample* sam) override;
    sound_sample* get_sound_sample(int id) override;
    void add_execute_tag(execute_tag* tag) override;
    void add_init_action(int sprite_id, execute_tag* tag) override;
    bool has_init_actions() const override { return m_has_init_actions; }
    void add_frame_name(const char* name) override;
    void export_resource(const ut_string& symbol, character_def* def) override;
    void add_import(const ut_string& source_url, int id, const ut_string& symbol) override;
    void add_symbol_class(int id, const ut_string& name) override { m_symbol_class.set(id, name); }
    void add_scene(int offset, const ut_string& name) override { m_scene.set(offset, name); }
    void add_frame_label(int frame, const ut_string& label) override { m_frame_label.set(frame, label); }

    void add_abc(const ut_string& name, abc_def* block) override;
    abc_def* get_abc() const { return m_abc.get_ptr(); }
    // Binds the root timeline to its SymbolClass class: the traits of the block's instance become
    // members of the clip, and the block's class constructor is returned.
    as_function* instanciate_class(character* ch) const override;

    // The character cache file (".gsc"): meshes and the like, by character id.
    using movie_definition_sub::output_cached_data;
    // Without the using line above, this overload would hide the inherited output_cached_data().
    void output_cached_data(ut_file* out, const cache_options& options);
    // create_movie() gets here only after read() has returned, and carries on whatever this
    // returns.
    bool input_cached_data(ut_file* in) override;

    int get_create_bitmaps() const override { return m_create_bitmaps; }
    int get_create_font_shapes() const override { return m_create_font_shapes; }
    const rect& get_frame_size() const { return m_frame_size; }

    // Stage rectangle in twips.
    float get_x_min() const { return m_frame_size.m_x_min; }
    float get_x_max() const { return m_frame_size.m_x_max; }
    float get_y_min() const { return m_frame_size.m_y_min; }
    float get_y_max() const { return m_frame_size.m_y_max; }

private:
    bool reach_loading_frame();
    void finish_loading();
    bool is_pending_import(int id) const;

    // The getters hand out bare pointers to what these tables hold; a caller that needs an object
    // beyond the definition's life must take its own smart_ptr.
    hash<int, smart_ptr<character_def>, character_id_hash> m_characters;
    hash<int, smart_ptr<font>, character_id_hash> m_fonts;
    hash<int, smart_ptr<bitmap_character>, character_id_hash> m_bitmap_characters;
    hash<int, smart_ptr<sound_sample>> m_sound_samples;
    array<array<execute_tag*>> m_playlist;
    array<array<execute_tag*>> m_init_action_list;
    hash<stringi_pointer, int, string_pointer_hash_functor> m_named_frames;
    stringi_hash<smart_ptr<character_def>> m_exports;
    array<import_info> m_imports;
    array<smart_ptr<bitmap_info>> m_bitmap_list;
    std::unordered_map<std::string, smart_ptr<bitmap_info>> m_gradient_bitmaps;
    gradient_atlases m_gradient_atlases;
    create_bitmaps_flag m_create_bitmaps;
    create_font_shapes_flag m_create_font_shapes;
    // SWF has 20 twips to the pixel, so a range of 0 to 11000 in x is a stage 550 pixels wide.
    rect m_frame_size;
    float m_frame_rate = 30.0f;
    int m_version = 0;
    int m_loaded_length = 0;
    stream* m_str = nullptr;
    int m_file_end_pos = 0;
    ut_file* m_zlib_in = nullptr;
    ut_file* m_origin_in = nullptr;
    bool m_has_init_actions = false;
    // SWF gives the main timeline the id 0 in a SymbolClass tag.
    hash<int, ut_string> m_symbol_class;
    hash<int, ut_string> m_scene;
    // Looks up a label by frame number, the opposite way round from m_named_frames.
    hash<int, ut_string> m_frame_label;
    ut_string m_abc_name;
    smart_ptr<abc_def> m_abc;
};

} // namespace fplayer
