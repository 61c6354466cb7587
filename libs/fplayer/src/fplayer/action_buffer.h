#pragma once
#include "fplayer/src/base/container.h"
#include "fplayer/src/base/membuf.h"
#include "fplayer/src/fplayer/as_value.h"
#include "fplayer/src/fplayer/execute_tag.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace fplayer {

class as_environment;
class as_object;
class character;
class movie_definition_sub;
class player;
class stream;
struct with_stack_entry;

// The bytes and string tables behind every copy of one action buffer. A movie holds one per
// action tag, and most never run a string Push or a ConstantPool: the tables come on first use.
struct counted_buffer {
    membuf m_bytes;
    int m_ref_count = 1;

    // Interned Push strings, never owned here.
    std::vector<ut_string*>& string_table() { return tables().m_strings; }
    // The ConstantPool's strings, interned.
    std::vector<ut_string*>& constant_pool() { return tables().m_pool; }

private:
    struct string_tables {
        std::vector<ut_string*> m_strings, m_pool;
    };
    string_tables& tables()
    {
        if (!m_tables)
            m_tables = std::make_unique<string_tables>();
        return *m_tables;
    }
    std::unique_ptr<string_tables> m_tables;
};

// One sequence of action records; copies share the bytes, the Push rewrites and the table.
class action_buffer {
public:
    action_buffer();
    action_buffer(const action_buffer& src);
    ~action_buffer();
    action_buffer& operator=(const action_buffer& src);

    // Appends the records of the current tag up to the first End, never past the tag's end.
    void read(stream* in);
    void execute(as_environment* env) const;
    void execute(as_environment* env, int start, int count, as_value* retval,
                 const array<with_stack_entry>& initial_with_stack, bool is_function2) const;
    void process_decl_dict(int pc, int end, player* p) const;
    static void enumerate(as_environment* env, as_object* obj);
    // A class that no constructor answers, asked of a plug-in library by name; null without one.
    static as_object* load_as_plugin(player* p, const ut_string& name, const array<as_value>& args);

    int get_length() const { return m_store->m_bytes.size(); }
    const unsigned char* data() const { return m_store->m_bytes.data(); }
    unsigned char* data() { return m_store->m_bytes.data(); }
    counted_buffer* store() const { return m_store; }
    int get_file_offset() const { return m_file_offset; }
    // Appends raw record bytes (tests and host-made buffers).
    void append(const unsigned char* bytes, int n);

private:
    void release();

    counted_buffer* m_store;
    mutable int m_pool_pc = -1;
    int m_file_offset = 0;
};

// DoAction and DoInitAction tags: the buffer is queued on the clip, never run inside execute.
class do_action : public execute_tag {
public:
    void read(stream* in) { m_buf.read(in); }
    void execute(character* m) override;
    bool is_action_tag() const override { return true; }
    int get_action_offset() const override { return m_buf.get_file_offset(); }

    action_buffer m_buf;
};

// A clip or button event and the handler name it calls.
struct event_id {
    enum { EVENT_COUNT = 27 };
    enum code : uint8_t { LOAD = 10, UNLOAD = 11, ENTER_FRAME = 12, KEY_PRESS = 8, CONSTRUCT = 19, KILL_FOCUS = 21 };
    uint8_t m_code = 0;
    uint8_t m_key_code = 0;
    array<as_value>* m_arguments = nullptr;

    event_id() {}
    explicit event_id(uint8_t code) : m_code(code) {}
    const ut_stringi& get_function_name() const;
};
void clear_standard_fnames();

void do_action_loader(stream* in, int tag_type, movie_definition_sub* m);
void do_init_action_loader(stream* in, int tag_type, movie_definition_sub* m);

} // namespace fplayer
