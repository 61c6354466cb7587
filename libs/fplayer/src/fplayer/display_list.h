#pragma once
#include "fplayer/src/base/container.h"
#include "fplayer/src/base/smart_ptr.h"
#include "fplayer/src/fplayer/character.h"

namespace fplayer {

struct display_object_info {
    smart_ptr<character> m_character;
};

// A clip's children, sorted by depth (equal depths in insertion order), with a
// case-insensitive name index.
class display_list {
public:
    ~display_list();

    int size() const { return m_display_object_array.size(); }
    character* get_character(int index) const { return m_display_object_array[index].m_character.get_ptr(); }
    character* get_character_at_depth(int depth) const;
    character* get_character_by_name(const ut_string& name) const;
    character* get_character_by_name_i(const ut_stringi& name) const;

    void add_display_object(character* ch, int depth, bool replace, const cxform* cx, const matrix* mx,
                            const effect* fx, float ratio, int clip_depth);
    void move_display_object(int depth, const cxform* cx, const matrix* mx, const effect* fx, float ratio,
                             int clip_depth);
    void replace_display_object(character* ch, int depth, const cxform* cx, const matrix* mx, const effect* fx,
                                float ratio, int clip_depth);
    void remove_display_object(int depth, int id);
    void remove_display_object(character* ch);
    void remove(int index);
    void clear();
    void clear_unaffected(const array<int>& depths);
    void swap_characters(character* a, character* b);
    void change_character_depth(character* ch, int depth);
    int get_highest_depth() const;
    // True when some child still wants advancing.
    bool advance(float delta);
    void construct();
    void display();
    // The characters listed go on the collector's work list.
    void push_refs(gc_pending& pending);
    void dump(ut_string& indent) const;
    // A child's name changed from old_name: its index entry follows it.
    void rename(character* ch, const ut_string& old_name);

    // First index whose depth is not below the wanted one; size() when all are below.
    int find_display_index(int depth) const;

private:
    int index_of(const character* ch) const;
    void index_name(character* ch);
    void unindex_name(character* ch, const ut_string& name);
    // Pushes the children on the player's stack (lowest depth on top) and returns the old height.
    template <class F>
    void for_each_snapshot(F f);
    bool is_being_removed(const character* ch) const;

    // Children whose removal is under way: their unload scripts may ask for it again.
    array<character*, 0> m_removing;

    array<display_object_info> m_display_object_array;
    // Keyed by the child's own name, which the child keeps while it is listed here (a rename
    // re-indexes it); no inline room: most clips have no named child.
    hash<stringi_pointer, character*, string_pointer_hash_functor, 0> m_name_index;
};

} // namespace fplayer
