/*
 * Loads movies and looks after the lifetime of script objects, display characters and glyph
 * caches. create_movie() opens a path through the registered callback and keeps the definition in
 * the library; load_file() makes a root from it. m_heap holds a reference to what is put on it, so
 * a collection has a fixed order: set_as_garbage() raises the mark, live objects are stamped with
 * it, and clear_garbage() breaks cycles and lets go of the rest. Unused sprites and generic
 * characters are parked in pools for reuse.
 */
#include "fplayer/src/fplayer/player.h"

#include "fplayer/src/fplayer/as_global.h"
#include "fplayer/src/fplayer/as_stage.h"

#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/bitmap_font.h"
#include "fplayer/src/fplayer/generic_character.h"
#include "fplayer/src/fplayer/glyph_provider.h"
#include "fplayer/src/fplayer/movie_def_impl.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/fplayer/sprite_instance.h"
#include "fplayer/src/fplayer/texture_cache.h"
#include "fplayer/src/fplayer/tag_loader.h"

#include <cstdio>
#include <functional>
#include <string>

namespace fplayer {

namespace {
file_opener_callback s_opener = nullptr;
fscommand_callback s_fscommand = nullptr;
bool s_use_cache_files = false;

void read_cache_file(movie_def_impl* def, const char* path)
{
    // For "ui/menu.swf" this asks for "ui/menu.swf.gsc". A cache that can't be opened is passed
    // over in silence, as the movie itself has been read already.
    const std::string cache_path = std::string(path) + ".gsc";
    ut_file* in = s_opener(cache_path.c_str());
    if (in && in->get_error() == ut_file::TU_FILE_NO_ERROR)
        def->input_cached_data(in);
    delete in;
}

void clear_refs_of(as_object* obj, const std::function<bool(as_object*)>& stop = {})
{
    gc_visited visited;
    obj->clear_refs(&visited, obj, stop);
}
// Lets go of a dead object; when nothing else holds it, what only it held goes with it from a
// work list, as freeing a long list by destructors alone would nest one call per link.
void release_dead(smart_ptr<as_object>& obj)
{
    gc_held queue;
    queue.push_back(obj);
    // The queue now has its own reference; with the caller's gone, a count of 1 in the loop means
    // that o is the last holder. For a chain a, b, c, each pass frees one link and queues the
    // next.
    obj = nullptr;
    while (!queue.empty()) {
        smart_ptr<as_object> o = queue.back();
        queue.pop_back();
        if (o->get_ref_count() == 1)
            o->hand_over_refs(queue);
    }
}
} // namespace

void register_file_opener_callback(file_opener_callback opener)
{
    s_opener = opener;
}

void register_fscommand_callback(fscommand_callback handler)
{
    s_fscommand = handler;
}

fscommand_callback get_fscommand_callback()
{
    return s_fscommand;
}

namespace {
// The table owns its libraries; what is left at exit goes with it.
struct shared_lib_table {
    string_hash<ut_loadlib*> m_libs;
    ~shared_lib_table() { clear(); }
    void clear()
    {
        for (auto it = m_libs.begin(); it != m_libs.end(); ++it)
            delete it->second;
        m_libs.clear();
    }
};

shared_lib_table& shared_libs()
{
    static shared_lib_table s_table;
    return s_table;
}
} // namespace

string_hash<ut_loadlib*>& get_shared_libs()
{
    return shared_libs().m_libs;
}

void clear_shared_libs()
{
    shared_libs().clear();
}

void set_use_cache_files(bool on)
{
    s_use_cache_files = on;
}

bool get_use_cache_files()
{
    return s_use_cache_files;
}

const char* get_fplayer_version()
{
    return "LINUX";
}

player_context::~player_context()
{
    set_glyph_provider(nullptr);
    set_bitmap_glyph_provider(nullptr);
}

void player_context::set_bitmap_glyph_provider(bitmap_glyph_provider* provider)
{
    // Setting the same provider again must do nothing, or the code below would delete it and then
    // store the dead pointer.
    if (provider == m_bitmap_glyph_provider)
        return;
    // The provider owns the cache, so the slot has to be emptied before the delete.
    set_glyph_texture_cache(BITMAP_GLYPH_CACHE, nullptr);
    delete m_bitmap_glyph_provider;
    m_bitmap_glyph_provider = provider;
    if (provider)
        set_glyph_texture_cache(BITMAP_GLYPH_CACHE, provider->get_texture_cache());
}

void player_context::set_glyph_provider(glyph_provider* provider)
{
    if (provider == m_glyph_provider)
        return;
    set_glyph_texture_cache(DEVICE_GLYPH_CACHE, nullptr);
    delete m_glyph_provider;
    m_glyph_provider = provider;
    if (provider)
        set_glyph_texture_cache(DEVICE_GLYPH_CACHE, provider->get_texture_cache());
}

texture_cache* player_context::get_glyph_texture_cache(int which) const
{
    // Valid slots are 0 and 1. For -1 or 2 this gives null, the setter does nothing and
    // get_glyph_cache_stamp() returns false with *stamp untouched.
    return which >= 0 && which < GLYPH_CACHE_COUNT ? m_glyph_caches[which] : nullptr;
}

void player_context::set_glyph_texture_cache(int which, texture_cache* cache)
{
    if (which >= 0 && which < GLYPH_CACHE_COUNT)
        m_glyph_caches[which] = cache;
}

bool player_context::get_glyph_cache_stamp(int which, uint64_t* stamp) const
{
    const texture_cache* cache = get_glyph_texture_cache(which);
    if (!cache)
        return false;
    *stamp = cache->get_counter();
    return true;
}

void player_context::unlock_glyph_caches()
{
    texture_cache::unlock_all(this);
}

player::player(player_context* context) : m_context(context)
{
    m_global = new as_object(this);
    m_stage = new as_stage(this);
    action_init(this);
    if (m_context)
        m_context->m_players.push_back(this);
    const int stir = (int)(ut_timer::get_systime() & 0xFF);
    for (int i = 0; i < stir; i++)
        ut_random::next_random();
}

player::~player()
{
    clear_unused_instances();
    m_taken_root = nullptr;
    m_current_root = static_cast<root*>(nullptr);
    m_global = nullptr;
    m_stage = nullptr;
    if (m_context) {
        for (int i = 0; i < m_context->m_players.size(); i++) {
            if (m_context->m_players[i] == this) {
                m_context->m_players.remove(i);
                break;
            }
        }
    }
    // Objects in a cycle keep each other alive, so dropping the references in m_heap wouldn't free
    // them; clear_heap() breaks the cycles first. The library comes last, so that instances have
    // let go of their definitions before clear_library() counts the holders.
    clear_heap();
    clear_library();
}

movie_definition* player::create_movie(const char* path)
{
    const ut_stringi key(path);
    smart_ptr<character_def> cached;
    if (m_library.get(key, &cached))
        return cached->is(9) ? static_cast<movie_definition*>(cached.get_ptr()) : nullptr;
    // If a.swf imports b.swf and b.swf imports a.swf, the second request for a.swf finds it here
    // and gets null instead of recursing without end.
    for (int i = 0; i < m_loading.size(); i++) {
        if (m_loading[i] == key) {
            log_error("import cycle: '%s' is still being loaded\n", path);
            return nullptr;
        }
    }
    if (s_opener == nullptr) {
        log_error("error: no file opener function; can't create movie.\tSee fplayer::register_file_opener_callback\n");
        return nullptr;
    }
    ut_file* in = s_opener(path);
    if (in == nullptr) {
        log_error("failed to open '%s'; can't create movie.\n", path);
        return nullptr;
    }
    if (in->get_error() != 0) {
        log_error("error: file opener can't open '%s'\n", path);
        delete in;
        return nullptr;
    }
    ensure_loaders_registered();
    smart_ptr<movie_def_impl> def(
        new movie_def_impl(this, movie_def_impl::DO_LOAD_BITMAPS, movie_def_impl::DO_NOT_LOAD_FONT_SHAPES));
    m_loading.push_back(key);
    def->read(in);
    if (s_use_cache_files)
        read_cache_file(def.get_ptr(), path);
    m_loading.resize(m_loading.size() - 1);
    // Stored only now, so that a movie still being read can't be found as finished. The library's
    // reference also keeps the returned pointer valid once def goes.
    m_library.set(key, def.get_ptr());
    return def.get_ptr();
}

smart_ptr<root> player::load_file(const char* path)
{
    smart_ptr<movie_definition> def(create_movie(path));
    if (!def) {
        std::fprintf(stderr, "error: can't create a movie from '%s'\n", path);
        return smart_ptr<root>();
    }
    smart_ptr<root> r(def->create_instance());
    if (!r)
        std::fprintf(stderr, "error: can't create movie instance\n");
    return r;
}

void player::set_root(root* r)
{
    m_current_root = r;
}

void player::take_root(root* r)
{
    m_taken_root = r;
    set_root(r);
}

// The caller makes sure that the pool isn't empty and gives its last entry the new definition
// first, as that is the entry taken here.
character* player::take_parked(array<smart_ptr<character>>& pool, character* parent, int id)
{
    smart_ptr<character> ch = pool.back();
    pool.resize(pool.size() - 1);
    ch->recycle(parent, id);
    // With a count of 1, ch is the sole holder and the object would be freed on return, so the
    // heap takes a reference. A higher count means it is held elsewhere, and it gets no further
    // entry.
    if (ch->get_ref_count() == 1)
        m_heap.push_back(ch.get_ptr());
    ch->m_alive_stamp = m_alive_mark;
    return ch.get_ptr();
}

character* player::create_sprite_instance(player* p, movie_definition_sub* def, root* r, character* parent, int id)
{
    if (p == nullptr || p->m_sprite_pool.size() == 0)
        return new sprite_instance(p, def, r, parent, id);
    sprite_instance* s = static_cast<sprite_instance*>(p->m_sprite_pool.back().get_ptr());
    s->set_movie_definition(def);
    return p->take_parked(p->m_sprite_pool, parent, id);
}

character* player::create_generic_character(character_def* def, character* parent, int id)
{
    if (m_generic_pool.size() == 0)
        return new generic_character(this, def, parent, id);
    static_cast<generic_character*>(m_generic_pool.back().get_ptr())->set_character_def(def);
    return take_parked(m_generic_pool, parent, id);
}

void player::notify_unused_instance(character* ch)
{
    // Weak pointers from the old life mustn't find the object once it is reused.
    ch->detach_weak_proxy();
    if (ch->is(2)) {
        m_sprite_pool.push_back(ch);
    } else if (ch->is(3)) {
        static_cast<generic_character*>(ch)->set_character_def(nullptr);
        m_generic_pool.push_back(ch);
    } else {
        return;
    }
    ch->m_members.clear();
    clear_refs_of(ch);
}

void player::clear_unused_instances()
{
    m_sprite_pool.clear();
    m_generic_pool.clear();
}

// Objects whose stamp differs from m_alive_mark count as dead: at mark 7, one stamped 6 goes. Only
// the global object and the stage are marked from here; what lives by other routes has to be
// marked by the caller after set_as_garbage().
void player::clear_garbage()
{
    if (m_global)
        m_global->this_alive();
    if (m_stage)
        m_stage->this_alive();
    // A cycle through a dead object runs through dead objects only, and none through one already
    // cut loose here: the walks stop at both, so each stays short however long the garbage.
    gc_visited cut;
    auto stop = [&](as_object* o) { return o->m_alive_stamp == m_alive_mark || cut.find_index(o) >= 0; };
    for (int i = m_heap.size() - 1; i >= 0; i--) {
        if (i >= m_heap.size())
            continue; // freeing an object can shrink nothing here, but stay safe
        as_object* obj = m_heap[i].get_ptr();
        if (obj == nullptr || obj->m_alive_stamp == m_alive_mark)
            continue;
        // With a count of 1 only the heap holds it, so no cycle can be keeping it alive.
        if (obj->get_ref_count() >= 2)
            clear_refs_of(obj, stop);
        cut.add(obj, true);
        smart_ptr<as_object> dead = m_heap[i];
        // The last entry fills the gap and, as the walk runs downwards, has been checked already:
        // of 5 entries with 2 dead, entry 4 moves to 2 and the walk goes on at 1.
        m_heap[i] = m_heap.back();
        m_heap.resize(m_heap.size() - 1);
        release_dead(dead);
    }
}

// Ignores the stamps, so live objects go too. Cycles are broken in a first pass, while the heap
// still holds the objects and its pointers are good.
void player::clear_heap()
{
    gc_visited cut;
    auto stop = [&](as_object* o) { return cut.find_index(o) >= 0; };
    for (int i = 0; i < m_heap.size(); i++)
        if (m_heap[i] && m_heap[i]->get_ref_count() >= 2) {
            clear_refs_of(m_heap[i].get_ptr(), stop);
            cut.add(m_heap[i].get_ptr(), true);
        }
    for (int i = 0; i < m_heap.size(); i++) {
        smart_ptr<as_object> dead = m_heap[i];
        m_heap[i] = nullptr;
        if (dead)
            release_dead(dead);
    }
    m_heap.clear();
}

void player::clear_library()
{
    for (auto it = m_library.begin(); it != m_library.end(); ++it) {
        character_def* def = it->second.get_ptr();
        // The library accounts for one reference; a count of 3 means two holders elsewhere.
        if (def && def->get_ref_count() > 1) {
            log_msg("memory leaks is found out: on exit movie_definition_sub ref_count > 1");
            log_msg("this = 0x%p, ref_count = %d\n", (void*)def, def->get_ref_count());
        }
    }
    // Only the library's own references go; other holders keep theirs.
    m_library.clear();
}

} // namespace fplayer
