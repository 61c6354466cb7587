#pragma once
#include "fplayer/src/base/membuf.h"
#include "fplayer/src/fplayer/abc_def.h"
#include "fplayer/src/fplayer/as_function.h"

#include <cstdint>

namespace fplayer {

// One ABC method, callable like any script function: its bytecode runs on a small stack machine
// that knows the opcodes that push constants and registers, find and set properties, call a
// method for its effect and return. Any other opcode ends the method with a log line.
class as_3_function : public as_function {
public:
    as_3_function(abc_def* block, int method_index, player* p);
    ~as_3_function() override;

    bool is(int class_id) const override { return class_id == 7 || as_function::is(class_id); }
    void operator()(const fn_call& fn) override;

    // The method record and the method body; false when the tag cannot hold them.
    bool read(stream* in);
    bool read_body(stream* in);

    void execute(array<as_value>& registers, array<as_value>& stack, array<as_value>& scope, as_value* result);

    smart_ptr<abc_def> m_block;
    int32_t m_return_type = 0;
    array<int32_t> m_param_types;
    int32_t m_name_index = 0;
    uint8_t m_method_flags = 0;
    array<option_detail> m_optional_defaults;
    int32_t m_method_index;
    int32_t m_max_stack = 0;
    int32_t m_local_count = 0;
    int32_t m_init_scope_depth = 0;
    int32_t m_max_scope_depth = 0;
    membuf m_code;
    array<smart_ptr<except_info>> m_handlers;
    array<smart_ptr<traits_info>> m_body_traits;
};

} // namespace fplayer
