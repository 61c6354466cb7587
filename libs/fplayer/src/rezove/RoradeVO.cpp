/*
 * Each object owns one player and its movie: Load creates both, Update advances the movie, Render
 * draws it with m_top, and Unload lets go of them. Initialize must run before a Load that passes
 * no context, because it makes the shared default context and installs the callbacks. Find walks
 * the display lists level by level, and the frame, text and script helpers work on the characters
 * it returns, turning down null and wrong kinds. Commands from a movie's script come back through
 * the player's user data to the object's event handler. The default context, the render handler
 * and the two search lists are shared by the whole process.
 */
#include "fplayer/src/rezove/RoradeVO.h"

#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/abc_def.h"
#include "fplayer/src/fplayer/action_buffer.h"
#include "fplayer/src/fplayer/as_function.h"
#include "fplayer/src/fplayer/bitmap_font.h"
#include "fplayer/src/fplayer/edit_text_character.h"
#include "fplayer/src/fplayer/glyph_provider.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/render_handler.h"
#include "fplayer/src/fplayer/render_handler_eng.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/fplayer/sprite_instance.h"
#include "fplayer/src/fplayer/sprite_methods.h"
#include "fplayer/src/fplayer/standard_members.h"

#include <cstdio>
#include <cstring>

using namespace fplayer;

namespace {

player_context* s_default_context = nullptr;
render_handler* s_own_render_handler = nullptr; // the one Initialize made, deleted by Finalize

ut_file* file_opener(const char* path)
{
    return new ut_file(path, "rb");
}

// The is(2) test guards the static cast, so callers need a single null check for both a missing
// character and one that is no sprite.
sprite_instance* sprite_or_null(character* ch)
{
    return ch && ch->is(2) ? static_cast<sprite_instance*>(ch) : nullptr;
}

// Whether the name equals the path's segment up to the next '.' (or its end).
bool matches_segment(const ut_string& name, const char* segment, int length)
{
    // Comparing the lengths first keeps memcmp inside the name and stops "btn" from matching a
    // segment such as "btn_ok". An empty segment matches an unnamed character.
    return name.length() == length && std::memcmp(name.c_str(), segment, length) == 0;
}

} // namespace

array<RoradeVO::SearchEntry> RoradeVO::m_depthSearchData;
array<character*> RoradeVO::m_characterIterator;

RoradeVO::RoradeVO() {}

RoradeVO::~RoradeVO()
{
    if (s_render_handler)
        s_render_handler->reset();
    // The controllers hold counted references to characters, so they are dropped before the movie
    // and the player those characters belong to.
    ResetControllers();
    m_root = nullptr;
    m_player = nullptr;
}

void RoradeVO::Initialize(const InitializationParameters& parameters)
{
    // A second call changes nothing until Finalize has cleared the context, so the parameters of
    // the first call stay in force.
    if (s_default_context)
        return;
    register_file_opener_callback(file_opener);
    register_fscommand_callback(fscommand_callback_handler);
    if (get_verbose_parse())
        register_log_callback(log_callback);
    // Without a video driver no render handler can be made: movies play but draw nothing.
    if (parameters.m_videoDriver && s_render_handler == nullptr) {
        // Reached only when no handler is installed yet. One that was set elsewhere is kept as it
        // is, and Finalize will not delete it.
        s_own_render_handler = create_render_handler_eng(parameters.m_videoDriver);
        set_render_handler(s_own_render_handler);
        s_render_handler->open();
        s_render_handler->set_antialiased(true);
    }
    if (parameters.m_textureLoader)
        register_texture_loader_callback(parameters.m_textureLoader);
    if (parameters.m_iconLoader)
        register_icon_loader_callback(parameters.m_iconLoader);
    if (parameters.m_fontLoader)
        register_font_loader_callback(parameters.m_fontLoader);
    set_unique_fontname(parameters.m_uniqueFontName);
    set_text_scale(parameters.m_textScale);
    standard_method_map_init();
    s_default_context = CreateContext(parameters);
    // The static is a plain pointer, so it needs a counted reference of its own. Otherwise the
    // last player to release the context could destroy it. Finalize drops this reference.
    s_default_context->add_ref();
}

// Takes no reference on the new context, so whoever keeps it must add one, as Initialize does.
player_context* RoradeVO::CreateContext(const InitializationParameters& parameters)
{
    player_context* context = new player_context();
    context->m_video_driver = parameters.m_videoDriver;
    context->set_glyph_provider(new glyph_provider(parameters.m_glyphTextureWidth, parameters.m_glyphTextureHeight,
                                                   parameters.m_glyphFlag, parameters.m_glyphScale,
                                                   parameters.m_deviceFont, parameters.m_face));
    context->set_bitmap_glyph_provider(new default_bitmap_glyph_provider(
        parameters.m_glyphFlag, parameters.m_bitmapCacheWidth, parameters.m_bitmapCacheHeight));
    return context;
}

player_context* RoradeVO::GetDefaultContext()
{
    return s_default_context;
}

void RoradeVO::Finalize()
{
    if (s_own_render_handler) {
        // The global pointer is cleared before the delete, so that nothing reaches the dead
        // handler through it. A handler installed later by someone else is left in place.
        if (s_render_handler == s_own_render_handler)
            set_render_handler(nullptr);
        delete s_own_render_handler;
        s_own_render_handler = nullptr;
    }
    if (s_default_context) {
        s_default_context->drop_ref();
        // The null also lets Initialize run again with new parameters.
        s_default_context = nullptr;
    }
    clears_tag_loaders();
    clear_shared_libs();
    clear_disasm();
    clear_standard_fnames();
    clear_standard_method_map();
    clear_standard_property_map();
    m_depthSearchData.clear();
    m_characterIterator.clear();
}

void RoradeVO::log_callback(bool error, const char* message)
{
    // Tested for each message, because the callback stays registered after verbose parsing is
    // turned off.
    if (!get_verbose_parse())
        return;
    std::fputs(message, stdout);
    std::fflush(stdout);
    // An error goes to both streams, so the normal log keeps it in order among the other messages.
    if (error) {
        std::fputs(message, stderr);
        std::fflush(stderr);
    }
}

// Load stored the object as a RoradeVO pointer, so the cast from void must name exactly that type.
// A derived class with several bases may have a different address. Commands are dropped when the
// movie has no player or its owner has no event handler.
void RoradeVO::fscommand_callback_handler(character* movie, const char* command, const char* argument)
{
    player* p = movie ? movie->get_player() : nullptr;
    RoradeVO* owner = p ? static_cast<RoradeVO*>(p->get_userdata()) : nullptr;
    if (owner && owner->m_eventHandler)
        owner->m_eventHandler->OnFSCommand(command, argument);
}

// On failure the new player and the file name stay set while m_root and m_top are null. A null
// path takes the same way out, after a player has been made.
bool RoradeVO::Load(const char* path, player_context* context)
{
    if (context == nullptr)
        context = s_default_context;
    fplayer_assert(context != NULL);
    m_fileName = path ? path : "";
    m_player = new player(context);
    m_player->set_userdata(this);
    if (path) {
        // Ends on the last separator of either kind, which stays in the directory:
        // "menus/main.swf" gives "menus/". A bare file name leaves the player's working directory
        // alone.
        const char* slash = nullptr;
        for (const char* c = path; *c; c++)
            if (*c == '/' || *c == '\\')
                slash = c;
        if (slash) {
            ut_string dir;
            for (const char* c = path; c <= slash; c++)
                dir += *c;
            m_player->set_workdir(dir.c_str());
        }
    }
    m_root = path ? m_player->load_file(path) : smart_ptr<root>();
    if (!m_root) {
        log_error("RoradeVO: can't load the menu movie '%s'\n", m_fileName.c_str());
        m_top = nullptr;
        return false;
    }
    // Drawing, hit tests and the first pass of Find start at m_top, which is the whole movie until
    // SetTopCharacter narrows it.
    m_top = m_root->get_root_movie();
    return true;
}

void RoradeVO::Unload()
{
    if (s_render_handler)
        s_render_handler->reset();
    ResetControllers();
    m_root = nullptr;
    m_player = nullptr;
    m_fileName = "";
    // m_top is a plain pointer into the released movie, so it must not outlive m_root.
    m_top = nullptr;
}

void RoradeVO::Update(int milliseconds, bool full)
{
    // The local reference keeps the root alive if a script run by the advance leads to Unload. The
    // player expects seconds, so 16 ms is passed as 0.016.
    smart_ptr<root> r(m_player ? m_player->get_root() : nullptr);
    if (r)
        r->advance(milliseconds / 1000.0f, full);
}

void RoradeVO::Render()
{
    smart_ptr<root> r(m_player ? m_player->get_root() : nullptr);
    if (r)
        r->display(m_top);
}

character* RoradeVO::GetRootMovie() const
{
    return m_root ? m_root->get_root_movie() : nullptr;
}

RoradeVO::MissReporter RoradeVO::s_missReporter = nullptr;

void RoradeVO::SetMissReporter(MissReporter reporter)
{
    s_missReporter = reporter;
}

// Looks below m_top first, so a name used in several menus gives the one in the current top
// character. Then it tries the whole movie, and last the player's own target lookup, where is(1)
// guards the cast. A miss is reported only after all three fail; a null path or an unloaded movie
// is not reported.
character* RoradeVO::Find(const char* path)
{
    if (path == nullptr || !m_root)
        return nullptr;
    if (m_top)
        if (character* hit = Search(path, m_top))
            return hit;
    character* movie = GetRootMovie();
    if (character* hit = Search(path, movie))
        return hit;
    as_object* target = movie ? movie->find_target(path) : nullptr;
    if (target && target->is(1))
        return static_cast<character*>(target);
    if (s_missReporter)
        s_missReporter(path, movie);
    return nullptr;
}

// Looks only at the given character and its subtree, without the fallbacks of the member version.
// Null arguments return null and are not reported.
character* RoradeVO::Find(const char* path, character* from)
{
    character* hit = Search(path, from);
    if (!hit && path && from && s_missReporter)
        s_missReporter(path, from);
    return hit;
}

// Searches breadth-first, so the shallowest match wins, and within a level the earlier entry. Path
// segments may skip levels: for "menu.btn_ok", an unnamed root passes the full path to its
// children, the child "menu" passes "btn_ok" to its own, and a "btn_ok" at any depth below it is
// the result.
character* RoradeVO::Search(const char* path, character* from)
{
    if (path == nullptr || from == nullptr)
        return nullptr;
    array<SearchEntry>& entries = m_depthSearchData;
    entries.resize(0);
    entries.push_back(SearchEntry{from, path});
    // The range from first to end is one level of the tree. Children are appended behind it and
    // become the next range; when none were added, first equals end and the search stops.
    for (int first = 0, end = 1; first < end; first = end, end = entries.size()) {
        for (int i = first; i < end; i++) {
            const SearchEntry e = entries[i]; // copied: appending may move the list
            const char* dot = std::strchr(e.m_rest, '.');
            const int length = dot ? (int)(dot - e.m_rest) : (int)std::strlen(e.m_rest);
            const char* rest = e.m_rest;
            if (matches_segment(e.m_character->get_name(), e.m_rest, length)) {
                if (dot == nullptr)
                    return e.m_character;
                // Just this character's subtree goes on with the shortened path; its siblings
                // still have to match the current segment.
                rest = dot + 1;
            }
            if (sprite_instance* s = sprite_or_null(e.m_character)) {
                display_list& list = s->get_display_list();
                for (int k = 0; k < list.size(); k++)
                    entries.push_back(SearchEntry{list.get_character(k), rest});
            }
        }
    }
    return nullptr;
}

// The returned list is shared, and the next call overwrites it. A caller must finish with it, or
// copy it, before anything else collects characters.
array<character*>& RoradeVO::FindCharacters(character* ch, const char* pattern, int options)
{
    m_characterIterator.resize(0);
    CollectCharacters(ch, pattern, options);
    return m_characterIterator;
}

// Appends in depth-first order, parents before children, and does not empty the list first.
// FindCharacters does that.
void RoradeVO::CollectCharacters(character* ch, const char* pattern, int options)
{
    if (ch == nullptr)
        return;
    // A hidden character, or a disabled sprite below, ends the walk here, so its whole subtree is
    // left out as well.
    if ((options & COLLECT_VISIBLE) && !ch->m_visible)
        return;
    sprite_instance* s = sprite_or_null(ch);
    if ((options & COLLECT_ENABLED) && s && !s->get_enabled())
        return;
    const ut_string& name = ch->get_name();
    const bool named = name.length() > 0;
    // Failing this test leaves out only the character itself; its children are still visited. The
    // pattern may stand anywhere in the name: "btn" takes both "btn_ok" and "my_btn".
    if ((pattern == nullptr || std::strstr(name.c_str(), pattern)) && (named || !(options & COLLECT_NAMED)))
        m_characterIterator.push_back(ch);
    if (s == nullptr)
        return;
    display_list& list = s->get_display_list();
    for (int i = 0; i < list.size(); i++)
        CollectCharacters(list.get_character(i), pattern, options);
}

bool RoradeVO::GotoFrame(character* ch, const char* label, bool play, const char* nextLabel)
{
    sprite_instance* s = sprite_or_null(ch);
    // With an unknown label the clip keeps its play state and the caller gets false. An unknown
    // nextLabel is not an error: no target frame is set and the result is still true.
    if (s == nullptr || label == nullptr || !s->goto_labeled_frame(label))
        return false;
    int next = 0;
    movie_definition* def = s->get_movie_definition();
    if (nextLabel && def && def->get_labeled_frame(ut_stringi(nextLabel), &next))
        s->set_target_frame(next);
    s->set_play_state(play ? character::PLAY : character::STOP);
    return true;
}

bool RoradeVO::GotoFrame(character* ch, int frame, bool play, int targetFrame)
{
    sprite_instance* s = sprite_or_null(ch);
    if (s == nullptr)
        return false;
    s->goto_frame(frame);
    // A negative targetFrame means none, and a stopped clip is given none either.
    if (play && targetFrame >= 0)
        s->set_target_frame(targetFrame);
    s->set_play_state(play ? character::PLAY : character::STOP);
    return true;
}

bool RoradeVO::GotoFrame(const char* path, int frame, bool play, int)
{
    return GotoFrame(Find(path), frame, play, -1);
}

bool RoradeVO::PlayAnim(character* ch, const char* label, int, const char* nextLabel)
{
    return GotoFrame(ch, label, true, nextLabel);
}

bool RoradeVO::IsAnimOver(character* ch)
{
    sprite_instance* s = sprite_or_null(ch);
    // Frames count from zero, so a clip of 10 frames is over at frame 9 and a clip of one frame at
    // once. A character that is no sprite is never over, so waiting on one would not end.
    return s && s->get_current_frame() >= s->get_frame_count() - 1;
}

void RoradeVO::SetText(character* ch, const char* text, bool html)
{
    if (ch == nullptr || !ch->is(32))
        return;
    edit_text_character* field = static_cast<edit_text_character*>(ch);
    // Null text empties the field. Text equal to the current value is not set again, which makes
    // repeated calls with the same text cheap.
    const char* wanted = text ? text : "";
    if (std::strcmp(field->get_text_value().c_str(), wanted) != 0)
        field->set_text_value(ut_string(wanted), html);
}

const char* RoradeVO::GetText(character* ch)
{
    // Null means that the character is no text field, while an empty field gives an empty string.
    if (ch == nullptr || !ch->is(32))
        return nullptr;
    return static_cast<edit_text_character*>(ch)->get_text_value().c_str();
}

bool RoradeVO::RegisterDisplayCallback(character* ch, display_callback callback, void* user)
{
    if (ch == nullptr)
        return false;
    ch->set_display_callback(callback, user);
    return true;
}

bool RoradeVO::InvokeASCallback(character* ch, const char* method, const as_value* arguments, int count)
{
    if (ch == nullptr)
        return false;
    // A script call needs a sprite's environment. A character that is no sprite borrows its
    // parent's, but the method is still called on the character itself.
    sprite_instance* owner = sprite_or_null(ch);
    if (owner == nullptr)
        owner = sprite_or_null(ch->get_parent());
    if (owner == nullptr)
        return false;
    as_environment* env = owner->get_environment();
    if (env == nullptr)
        return false;
    // The called script may remove the character from its clip, so a reference is held until the
    // call returns. True means that the call was made, not that the method exists.
    smart_ptr<character> hold(ch);
    call_method(env, ch, method, arguments, count);
    return true;
}
