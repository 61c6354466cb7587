#pragma once
#include "fplayer/src/base/container.h"
#include "fplayer/src/base/smart_ptr.h"
#include "fplayer/src/fplayer/as_object.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/effect.h"

namespace fplayer {

class ut_loadlib;

class character_def;
class movie_definition;
class movie_definition_sub;
class root;
class player;
class ut_file;
class texture_cache;
class glyph_provider;
class bitmap_glyph_provider;

// Shared by every player of the menu layer.
class player_context : public ref_counted {
public:
    ~player_context() override;
    array<player*> m_players;
    void* m_video_driver = nullptr;

    // Glyph texture caches: 0 device font, 1 bitmap font. Their glyph providers own them and
    // register them here while they live.
    enum { DEVICE_GLYPH_CACHE = 0, BITMAP_GLYPH_CACHE = 1, GLYPH_CACHE_COUNT = 2 };
    texture_cache* get_glyph_texture_cache(int which) const;
    void set_glyph_texture_cache(int which, texture_cache* cache);

    // The device-font glyph provider (owned; may be null); its cache becomes the device glyph cache.
    glyph_provider* get_glyph_provider() const { return m_glyph_provider; }
    void set_glyph_provider(glyph_provider* provider);
    // The bitmap-font provider (owned; may be null); its cache becomes the bitmap glyph cache.
    bitmap_glyph_provider* get_bitmap_glyph_provider() const { return m_bitmap_glyph_provider; }
    void set_bitmap_glyph_provider(bitmap_glyph_provider* provider);

    // Change counter of a glyph texture cache; false while that cache does not exist.
    bool get_glyph_cache_stamp(int which, uint64_t* stamp) const;
    // Uploads what was rasterised into the glyph caches since the last draw.
    void unlock_glyph_caches();

private:
    texture_cache* m_glyph_caches[GLYPH_CACHE_COUNT] = {nullptr, nullptr};
    glyph_provider* m_glyph_provider = nullptr;
    bitmap_glyph_provider* m_bitmap_glyph_provider = nullptr;
};

typedef ut_file* (*file_opener_callback)(const char* path);
typedef void (*fscommand_callback)(character* movie, const char* command, const char* arg);

void register_file_opener_callback(file_opener_callback opener);
void register_fscommand_callback(fscommand_callback handler);
fscommand_callback get_fscommand_callback();
const char* get_fplayer_version();
// Plug-in libraries asked for by name; entries stay until cleared.
string_hash<ut_loadlib*>& get_shared_libs();
void clear_shared_libs();
// Whether create_movie reads a movie's character cache file (path + ".gsc"); off unless set.
void set_use_cache_files(bool on);
bool get_use_cache_files();
// Actions a script may run, with all it calls, before it is stopped; 0 restores the default.
void set_script_action_limit(int actions);

// One running instance of the engine: script heap, library of definitions, pools of
// reusable display objects, and a weak link to its root.
class player : public ref_counted {
public:
    explicit player(player_context* context);
    ~player() override;

    movie_definition* create_movie(const char* path);
    smart_ptr<root> load_file(const char* path);
    root* get_root() const { return m_current_root.get_ptr(); }
    void set_root(root* r);
    // A movie a script loaded over the root movie becomes the root; the player keeps it alive.
    void take_root(root* r);
    as_object* get_global() const { return m_global.get_ptr(); }
    // Tick count when the scripts were initialised; GetTime counts from here.
    int64_t get_start_time() const { return m_start_time; }
    void set_start_time(int64_t ticks) { m_start_time = ticks; }
    as_object* get_stage() const { return m_stage.get_ptr(); }
    const ut_string& get_workdir() const { return m_workdir; }
    void set_workdir(const char* dir)
    {
        if (dir)
            m_workdir = dir;
    }
    player_context* get_context() const { return m_context; }
    void* get_userdata() const { return m_userdata; }
    void set_userdata(void* data) { m_userdata = data; }

    // Instances come from the pools when one is parked; a null player makes a plain new one.
    static character* create_sprite_instance(player* p, movie_definition_sub* def, root* r, character* parent, int id);
    character* create_generic_character(character_def* def, character* parent, int id);
    void notify_unused_instance(character* ch);
    void clear_unused_instances();

    void add_to_heap(as_object* obj) { m_heap.push_back(obj); }
    int get_heap_size() const { return m_heap.size(); }
    int get_alive_mark() const { return m_alive_mark; }
    void set_as_garbage() { m_alive_mark++; }
    void clear_garbage();
    void clear_heap();
    void clear_library();

    array<smart_ptr<character>>& get_character_stack() { return m_stack; }
    array<blend_mode::id>& get_blend_mode_stack() { return m_blend_mode_stack; }
    const ut_string& get_flash_vars() const { return m_flash_vars; }
    void set_flash_vars(const char* vars) { m_flash_vars = vars ? vars : ""; }

private:
    character* take_parked(array<smart_ptr<character>>& pool, character* parent, int id);

    array<smart_ptr<as_object>> m_heap;
    array<smart_ptr<character>> m_stack;
    int m_alive_mark = 1;
    smart_ptr<as_object> m_global;
    int64_t m_start_time = 0;
    smart_ptr<as_object> m_stage;
    weak_ptr<root> m_current_root;
    smart_ptr<root> m_taken_root;
    ut_string m_workdir;
    stringi_hash<smart_ptr<character_def>> m_library;
    array<ut_stringi> m_loading; // paths being read, so an import cycle is caught
    ut_string m_flash_vars;
    array<blend_mode::id> m_blend_mode_stack;
    player_context* m_context;
    void* m_userdata = nullptr;
    array<smart_ptr<character>> m_sprite_pool;
    array<smart_ptr<character>> m_generic_pool;
};

} // namespace fplayer
