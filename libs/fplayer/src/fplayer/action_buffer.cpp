/*
 * Holds sequences of action records in reference-counted storage, and the tags that bring them to
 * a clip. The loaders read a do_action from the stream and register it with the movie; executing
 * it queues its buffer on the character. Reading copies the raw records up to End, and
 * process_decl_dict later builds the constant pool from a record among those bytes. Event handler
 * names and plug-in libraries are also looked up here, both cached after first use.
 */
#include "fplayer/src/fplayer/action_buffer.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/as_environment.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/movie_definition.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/stream.h"

#include <cstring>

namespace fplayer {

action_buffer::action_buffer() : m_store(new counted_buffer()) {}

action_buffer::action_buffer(const action_buffer& src) : m_store(src.m_store), m_pool_pc(src.m_pool_pc),
                                                         m_file_offset(src.m_file_offset)
{
    // The new store's count starts at 1 for its creator, so each copy adds one and each release
    // takes one away. It is a plain int, so copies of one buffer must not be made or dropped on
    // several threads at once.
    m_store->m_ref_count++;
}

action_buffer::~action_buffer() { release(); }

void action_buffer::release()
{
    if (--m_store->m_ref_count == 0)
        delete m_store;
    m_store = nullptr;
}

action_buffer& action_buffer::operator=(const action_buffer& src)
{
    // Without this test self-assignment would lose the store, because release() sets m_store to
    // null before it is read from src.
    if (m_store != src.m_store) {
        src.m_store->m_ref_count++;
        release();
        m_store = src.m_store;
    }
    m_pool_pc = src.m_pool_pc;
    m_file_offset = src.m_file_offset;
    return *this;
}

void action_buffer::append(const unsigned char* bytes, int n)
{
    membuf& b = m_store->m_bytes;
    const int old = b.size();
    b.resize(old + n);
    // The address is taken after the resize, which may move the bytes; pointers got earlier from
    // data() may no longer hold.
    std::memcpy(b.data() + old, bytes, n);
}

void action_buffer::read(stream* in)
{
    const int end = in->get_tag_end_position();
    // Reserves for the whole rest of the tag, since the loop below appends a byte at a time.
    m_store->m_bytes.reserve(m_store->m_bytes.size() + (end - in->get_position()));
    m_file_offset = in->get_position() + (in->is_compressed() ? 8 : 0);
    while (in->get_position() < end) {
        unsigned char code = in->read_u8();
        append(&code, 1);
        // The End byte is stored before returning, so the list carries its own terminator.
        if (code == 0)
            return;
        // Codes below 0x80 are a single byte. Others have a 16-bit length, low byte first, and
        // that much data: 0x96 0x05 0x00 is followed by 5 bytes, 8 in all.
        if (code < 0x80)
            continue;
        if (end - in->get_position() < 2)
            break;
        const int length = in->read_u16();
        const unsigned char len_bytes[2] = {(unsigned char)(length & 0xFF), (unsigned char)(length >> 8)};
        append(len_bytes, 2);
        for (int i = 0; i < length && in->get_position() < end; i++) {
            unsigned char c = in->read_u8();
            append(&c, 1);
        }
    }
    // The tag ended before its End action: close the list so the interpreter stops here.
    log_error("error: action records run past their tag\n");
    const unsigned char zero = 0;
    append(&zero, 1);
}

void action_buffer::execute(as_environment* env) const
{
    static const array<with_stack_entry> empty;
    execute(env, 0, get_length(), nullptr, empty, false);
}

void action_buffer::process_decl_dict(int pc, int end, player*) const
{
    // A loop may run the same ConstantPool record again, which costs nothing. One at another
    // position is logged and ignored, so the first pool stays.
    if (m_pool_pc == pc)
        return;
    if (m_pool_pc != -1) {
        log_error("error: process_decl_dict(%d, %d): decl_dict was already processed at %d\n", pc, end, m_pool_pc);
        return;
    }
    m_pool_pc = pc;
    const unsigned char* b = data();
    end = end < get_length() ? end : get_length();
    // Opcode and length fill the first three bytes, so the count is at pc + 3 and the strings
    // start at pc + 5. A record too short for a count is taken as an empty pool.
    const int count = pc + 5 <= end ? b[pc + 3] | (b[pc + 4] << 8) : 0;
    // The pool has a table of its own: strings a Push interned keep their indexes.
    std::vector<ut_string*>& table = m_store->constant_pool();
    table.assign((size_t)count, nullptr);
    int at = pc + 5;
    for (int i = 0; i < count; i++) {
        // The terminator must lie before end, or making the string would read beyond the record.
        // On failure the remaining slots get a placeholder, so that no index below count is left
        // null.
        const void* zero = at < end ? std::memchr(b + at, 0, end - at) : nullptr;
        if (zero == nullptr) {
            log_error("error: action buffer dict length exceeded\n");
            for (; i < count; i++)
                table[i] = get_static_string("<invalid>");
            return;
        }
        table[i] = get_static_string((const char*)b + at);
        at = (int)((const unsigned char*)zero - b) + 1;
    }
}

void action_buffer::enumerate(as_environment* env, as_object* obj)
{
    // Pushed first, and even without an object, so that code popping the values reaches this null
    // last, as the end mark.
    env->push(as_value((as_object*)nullptr));
    if (obj)
        obj->enumerate(env);
}

void do_action::execute(character* m) { m->add_action_buffer(&m_buf); }

namespace {

array<ut_stringi>& function_names()
{
    static array<ut_stringi> s_function_names;
    return s_function_names;
}

} // namespace

const ut_stringi& event_id::get_function_name() const
{
    static const char* const NAMES[EVENT_COUNT] = {
        "INVALID", "onPress", "onRelease", "onReleaseOutside", "onRollOver", "onRollOut", "onDragOver",
        "onDragOut", "onKeyPress", "onInitialize", "onLoad", "onUnload", "onEnterFrame", "onMouseDown",
        "onMouseUp", "onMouseMove", "onKeyDown", "onKeyUp", "onData", "onConstruct", "onSetFocus",
        "onKillFocus", "onLoadComplete", "onLoadError", "onLoadInit", "onLoadProgress", "onLoadStart"};
    array<ut_stringi>& names = function_names();
    // Filled on first use, and again after clear_standard_fnames, which invalidates references
    // returned before.
    if (names.size() == 0)
        for (const char* n : NAMES)
            names.push_back(ut_stringi(n));
    // The names stand in code order, so LOAD, 10, gives "onLoad". Codes from EVENT_COUNT up fall
    // back to entry 0.
    return names[m_code < EVENT_COUNT ? m_code : 0];
}

void clear_standard_fnames() { function_names().clear(); }

as_object* action_buffer::load_as_plugin(player* p, const ut_string& name, const array<as_value>& args)
{
    string_hash<ut_loadlib*>& libs = get_shared_libs();
    ut_loadlib* lib = nullptr;
    if (!libs.get(name, &lib)) {
        lib = new ut_loadlib(name.c_str());
        // Added before the entry point is looked up, so a name whose library lacks it is not
        // loaded again on the next request.
        libs.add(name, lib);
    }
    typedef as_object* (*module_init)(player*, const array<as_value>&);
    module_init init = reinterpret_cast<module_init>(lib->get_function("fplayer_module_init"));
    return init ? init(p, args) : nullptr;
}

void do_action_loader(stream* in, int, movie_definition_sub* m)
{
    do_action* t = new do_action();
    t->read(in);
    m->add_execute_tag(t);
}

void do_init_action_loader(stream* in, int, movie_definition_sub* m)
{
    // The sprite id precedes the records in the tag and must be taken off first, or its bytes
    // would be read as actions.
    const int sprite_id = in->read_u16();
    do_action* t = new do_action();
    t->read(in);
    m->add_init_action(sprite_id, t);
}

} // namespace fplayer
