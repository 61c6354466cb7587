#pragma once
#include "fplayer/src/base/container.h"
#include "fplayer/src/base/ut_string.h"
#include "fplayer/src/fplayer/character_def.h"
#include "fplayer/src/fplayer/execute_tag.h"

#include <memory>
#include <string>

namespace fplayer {

class abc_def;
class font;
class sound_sample;
class bitmap_character;
class bitmap_info;
class gradient_atlases;
class root;
struct cxform;
struct matrix;

// One frame's control tags, in order: a view of its timeline's list, which owns them.
class frame_tags {
public:
    frame_tags() {}
    frame_tags(execute_tag* const* tags, int count) : m_tags(tags), m_count(count) {}
    int size() const { return m_count; }
    execute_tag* operator[](int i) const
    {
        fplayer_assert(i >= 0 && i < m_count);
        return m_tags[i];
    }

private:
    execute_tag* const* m_tags = nullptr;
    int m_count = 0;
};

// Public view of a movie or sprite definition.
class movie_definition : public character_def {
public:
    struct import_visitor {
        virtual ~import_visitor() {}
        virtual void visit(const char* imported_movie_filename) = 0;
    };

    explicit movie_definition(player* p = nullptr) : character_def(p) {}
    bool is(int class_id) const override { return class_id == 9 || class_id == 10; }

    virtual int get_version() const = 0;
    virtual float get_width_pixels() const = 0;
    virtual float get_height_pixels() const = 0;
    int get_frame_count() const { return m_frame_count; }
    virtual float get_frame_rate() const = 0;
    virtual root* create_instance() = 0;
    virtual void visit_imported_movies(import_visitor* visitor) = 0;
    virtual int get_bitmap_info_count() const = 0;
    virtual bitmap_info* get_bitmap_info(int i) const = 0;
    virtual frame_tags get_playlist(int frame) = 0;
    virtual array<execute_tag*>* get_init_actions(int frame) = 0;
    virtual character_def* get_exported_resource(const ut_string& symbol) = 0;
    virtual character_def* get_character_def(int id) = 0;
    virtual bool get_labeled_frame(const ut_stringi& label, int* frame) = 0;

protected:
    int m_frame_count = 0;
};

// The interface that tag loaders fill.
class movie_definition_sub : public movie_definition {
public:
    explicit movie_definition_sub(player* p = nullptr) : movie_definition(p) {}
    // An installed sound handler forgets the stream sound.
    ~movie_definition_sub() override;

    virtual void add_symbol_class(int id, const ut_string& name) = 0;
    virtual void add_scene(int offset, const ut_string& name) = 0;
    virtual void add_frame_label(int frame, const ut_string& label) = 0;
    virtual void add_character(int id, character_def* ch) = 0;
    virtual void add_font(int id, font* f) = 0;
    virtual font* get_font(int id) = 0;
    virtual void add_execute_tag(execute_tag* tag) = 0;
    virtual void add_init_action(int sprite_id, execute_tag* tag) = 0;
    virtual bool has_init_actions() const = 0;
    virtual void add_frame_name(const char* name) = 0;
    virtual bitmap_character* get_bitmap_character(int id) = 0;
    virtual void add_bitmap_character(int id, bitmap_character* ch) = 0;
    virtual void add_sound_sample(int id, sound_sample* sam) = 0;
    virtual sound_sample* get_sound_sample(int id) = 0;
    virtual void export_resource(const ut_string& symbol, character_def* def) = 0;
    virtual void add_import(const ut_string& source_url, int id, const ut_string& symbol) = 0;
    virtual void add_bitmap_info(bitmap_info* bi) = 0;
    // The bitmap of a gradient the movie drew before with the same colours, so equal gradients share
    // one texture (null: none kept).
    virtual bitmap_info* find_gradient_bitmap(const std::string&) { return nullptr; }
    virtual void keep_gradient_bitmap(const std::string&, bitmap_info*) {}
    // The pages the movie's linear gradients share (null: each gradient gets an image of its own).
    virtual gradient_atlases* get_gradient_atlases() { return nullptr; }
    virtual int get_create_bitmaps() const = 0;
    virtual int get_create_font_shapes() const = 0;
    virtual bool is_multithread() const { return false; }
    // A DoABC block; only a movie keeps one.
    virtual void add_abc(const ut_string&, abc_def*) {}

    int get_loading_frame() const { return m_loading_frame; }

    // While loading: the transforms of the latest place tag that carried one, by depth (null once
    // loading is over).
    cxform* get_last_cxform(int depth) const;
    matrix* get_last_matrix(int depth) const;
    void set_last_cxform(int depth, cxform* cx) { loading_state().m_cxform.set(depth, cx); }
    void set_last_matrix(int depth, matrix* m) { loading_state().m_matrix.set(depth, m); }

    int m_ss_id = -1;
    int m_ss_format = 0;
    int m_ss_start = -1;

protected:
    // Walks tags into this definition until end_pos, a break request, or a tag that makes no
    // progress; a whole movie also stops at an End tag, a sprite's timeline only at its tag's end.
    // ShowFrame advances the loading frame.
    void read_tag_loop(stream* in, int end_pos, bool end_tag_stops = true);
    // Deletes a tag that has no frame to go to; a place tag's transforms stop being the latest.
    void drop_tag(execute_tag* tag);

    // Read only while tags load; every sprite of a movie would otherwise keep two tables.
    struct last_transforms {
        hash<int, cxform*> m_cxform;
        hash<int, matrix*> m_matrix;
    };
    last_transforms& loading_state();
    std::unique_ptr<last_transforms> m_last_transforms;
    int m_loading_frame = 0;
    bool m_break_loading = false;
};

} // namespace fplayer
