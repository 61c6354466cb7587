#pragma once

namespace fplayer {

struct fn_call;
class as_value;

// String methods; the subject is the text of the call's this-value ("" for non-strings).
void string_to_string(const fn_call& fn);
void string_from_char_code(const fn_call& fn);
void string_char_code_at(const fn_call& fn);
void string_concat(const fn_call& fn);
void string_index_of(const fn_call& fn);
void string_last_index_of(const fn_call& fn);
void string_slice(const fn_call& fn);
void string_split(const fn_call& fn);
void string_substring(const fn_call& fn);
void string_substr(const fn_call& fn);
void string_to_lowercase(const fn_call& fn);
void string_to_uppercase(const fn_call& fn);
void string_char_at(const fn_call& fn);
void string_length(const fn_call& fn);

// The number of v truncated toward zero, NaN as 0, clamped to the 32-bit range.
int as_integer(const as_value& v);

// Fills the string table of the built-in methods (once).
void register_string_methods();

} // namespace fplayer
