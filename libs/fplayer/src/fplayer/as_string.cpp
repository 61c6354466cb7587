/*
 * Implements the script string methods as natives that read their text from the call's this-value
 * and write to the call's result. Positions and lengths seen by scripts count characters, while
 * the searches run on UTF-8 bytes and convert the match at the end. Numeric arguments pass through
 * as_integer and are then clamped or range-checked before they index the text.
 * register_string_methods puts the natives into the table that as_value::get_member consults for
 * strings.
 */
#include "fplayer/src/fplayer/as_string.h"

#include "fplayer/src/fplayer/as_array.h"
#include "fplayer/src/fplayer/as_function.h"
#include "fplayer/src/fplayer/standard_members.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace fplayer {

namespace {

// Returns a reference, so non-strings need an empty string with static lifetime to refer to.
const ut_string& subject(const fn_call& fn)
{
    static const ut_string s_empty;
    const ut_string* s = fn.this_value.get_ut_string();
    return s ? *s : s_empty;
}

void set_result(const fn_call& fn, const as_value& v)
{
    // A caller that does not want the result passes none.
    if (fn.result)
        *fn.result = v;
}

int clamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// The characters [first, end) of the subject as the call's result.
void set_substring(const fn_call& fn, int first, int end)
{
    set_result(fn, as_value(subject(fn).utf8_substring(first, end)));
}

// The byte offset of indexOf/lastIndexOf, kept inside the text.
int search_offset(const fn_call& fn, int byte_length)
{
    return fn.nargs >= 2 ? clamp(as_integer(fn.arg(1)), 0, byte_length) : 0;
}

// A search without any argument finds nothing.
bool without_search(const fn_call& fn)
{
    if (fn.nargs >= 1)
        return false;
    set_result(fn, as_value(-1));
    return true;
}

void set_char_position(const fn_call& fn, const char* text, const char* found)
{
    // Converts a byte pointer into a character index by counting the characters before it: a match
    // after one two-byte character is at byte 2 but reported as 1. A null match becomes -1.
    set_result(fn, as_value(found ? ut_string::utf8_char_count(text, (int)(found - text)) : -1));
}

void split_characters(as_array* out, const char* text, int limit)
{
    const char* p = text;
    while (*p && out->size() < limit) {
        ut_string piece;
        piece.append_wide_char(decode_next_unicode_character(&p));
        out->push(as_value(piece));
    }
}

// The delimiter must not be empty: it would match at once and leave the cursor in place, adding
// empty pieces up to the limit. string_split sends that case to split_characters. With "," the
// text "a,,b" gives "a", "" and "b".
void split_at(as_array* out, const char* text, const char* delimiter, int limit)
{
    const size_t dlen = std::strlen(delimiter);
    const char* cursor = text;
    while (out->size() < limit) {
        const char* p = cursor;
        // Steps over whole characters, so the delimiter is compared at character starts and not in
        // the middle of a UTF-8 sequence.
        while (*p && std::strncmp(p, delimiter, dlen) != 0)
            decode_next_unicode_character(&p);
        ut_string piece;
        piece.resize((int)(p - cursor));
        std::memcpy(piece.get_buffer(), cursor, (size_t)(p - cursor));
        out->push(as_value(piece));
        cursor = *p ? p + dlen : p;
        if (*cursor == 0)
            break;
    }
}

} // namespace

int as_integer(const as_value& v)
{
    // The range is tested before the cast because converting NaN or an out-of-range double to int
    // is undefined. 2.9 gives 2, -2.9 gives -2 and 3e9 gives INT_MAX.
    const double d = v.to_number();
    if (std::isnan(d))
        return 0;
    if (d >= (double)INT_MAX)
        return INT_MAX;
    if (d <= (double)INT_MIN)
        return INT_MIN;
    return (int)d;
}

void string_length(const fn_call& fn)
{
    set_result(fn, as_value(subject(fn).utf8_length()));
}

void string_to_string(const fn_call& fn)
{
    set_result(fn, as_value(subject(fn)));
}

void string_char_at(const fn_call& fn)
{
    const int i = as_integer(fn.arg(0));
    // Outside the text the result is left untouched, whereas charCodeAt reports NaN.
    if (i >= 0 && i < subject(fn).utf8_length())
        set_substring(fn, i, i + 1);
}

void string_char_code_at(const fn_call& fn)
{
    const ut_string& s = subject(fn);
    const int i = as_integer(fn.arg(0));
    if (i >= 0 && i < s.utf8_length())
        set_result(fn, as_value((double)s.utf8_char_at(i)));
    else
        set_result(fn, as_value(std::nan("")));
}

void string_from_char_code(const fn_call& fn)
{
    ut_string out;
    for (int i = 0; i < fn.nargs; i++) {
        const double d = fn.arg(i).to_number();
        // Written as !(d > 0) so that NaN becomes 0 along with negatives; large values are capped
        // before the cast, which would otherwise be undefined.
        const uint32_t code = !(d > 0) ? 0u : (d >= 4294967295.0 ? 0xFFFFFFFFu : (uint32_t)d);
        out.append_wide_char(code);
    }
    set_result(fn, as_value(out));
}

void string_concat(const fn_call& fn)
{
    // Works on a copy, so the subject itself is not changed.
    ut_string out = subject(fn);
    for (int i = 0; i < fn.nargs; i++) {
        ut_string text;
        out += fn.arg(i).to_string(text).c_str();
    }
    set_result(fn, as_value(out));
}

void string_to_lowercase(const fn_call& fn)
{
    set_result(fn, as_value(subject(fn).utf8_to_lower()));
}

void string_to_uppercase(const fn_call& fn)
{
    set_result(fn, as_value(subject(fn).utf8_to_upper()));
}

void string_index_of(const fn_call& fn)
{
    if (without_search(fn))
        return;
    const ut_string& s = subject(fn);
    const char* text = s.c_str();
    set_char_position(fn, text, std::strstr(text + search_offset(fn, s.length()), fn.arg(0).to_string()));
}

void string_last_index_of(const fn_call& fn)
{
    if (without_search(fn))
        return;
    const ut_string& s = subject(fn);
    const char* text = s.c_str();
    const char* search = fn.arg(0).to_string();
    const char* last = nullptr;
    // An empty search matches at the terminator too; the walk stops there instead of passing it.
    for (const char* p = std::strstr(text + search_offset(fn, s.length()), search); p;
         p = *p ? std::strstr(p + 1, search) : nullptr)
        last = p;
    set_char_position(fn, text, last);
}

void string_slice(const fn_call& fn)
{
    const int n = subject(fn).utf8_length();
    int begin = fn.nargs >= 1 ? as_integer(fn.arg(0)) : 0;
    int end = fn.nargs >= 2 ? as_integer(fn.arg(1)) : n;
    // Negative positions count from the end: for "hello", slice(-3, -1) becomes 2 to 4 and gives
    // "ll".
    if (begin < 0)
        begin += n;
    if (end < 0)
        end += n;
    end = end < n ? end : n;
    begin = clamp(begin, 0, n);
    // Comes after begin is clamped, so an end that lies before begin, or is still negative, yields
    // an empty range.
    end = end > begin ? end : begin;
    set_substring(fn, begin, end);
}

void string_substring(const fn_call& fn)
{
    const int n = subject(fn).utf8_length();
    int a = fn.nargs >= 1 ? clamp(as_integer(fn.arg(0)), 0, n) : 0;
    int b = fn.nargs >= 2 ? clamp(as_integer(fn.arg(1)), 0, n) : n;
    // Reversed bounds are swapped: "hello" with 4 and 1 reads 1 to 4 and gives "ell".
    if (b < a) {
        const int t = a;
        a = b;
        b = t;
    }
    set_substring(fn, a, b);
}

void string_substr(const fn_call& fn)
{
    if (fn.nargs < 1)
        return;
    const int n = subject(fn).utf8_length();
    const int begin = clamp(as_integer(fn.arg(0)), 0, n);
    const int count = fn.nargs >= 2 ? clamp(as_integer(fn.arg(1)), 0, n) : n;
    // Both terms were clamped to n, which keeps the sum small even for a huge count. For "hello",
    // substr(3, 10) has count 5, so 8 is cut to 5 and the result is "lo".
    const int end = begin + count < n ? begin + count : n;
    if (begin < end)
        set_substring(fn, begin, end);
}

void string_split(const fn_call& fn)
{
    const ut_string& s = subject(fn);
    smart_ptr<as_array> out(new as_array(fn.env ? fn.env->get_player() : nullptr));
    const char* delimiter = fn.nargs >= 1 ? fn.arg(0).to_string() : "";
    // The text's character count is enough as a default limit, because a piece uses up at least
    // one character of text or delimiter.
    const int limit = fn.nargs >= 2 ? as_integer(fn.arg(1)) : s.utf8_length();
    if (*delimiter == 0)
        split_characters(out.get_ptr(), s.c_str(), limit);
    else
        split_at(out.get_ptr(), s.c_str(), delimiter, limit);
    set_result(fn, as_value((as_object*)out.get_ptr()));
}

void register_string_methods()
{
    static const builtin_native METHODS[] = {
        {"toString", string_to_string},      {"fromCharCode", string_from_char_code},
        {"charCodeAt", string_char_code_at}, {"concat", string_concat},
        {"indexOf", string_index_of},        {"lastIndexOf", string_last_index_of},
        {"slice", string_slice},             {"split", string_split},
        {"substring", string_substring},     {"substr", string_substr},
        {"toLowerCase", string_to_lowercase}, {"toUpperCase", string_to_uppercase},
        {"charAt", string_char_at}};
    // The length getter is passed apart from the table, as it is read like a member and not
    // called.
    add_builtin_natives(BUILTIN_STRING_METHOD, METHODS, (int)(sizeof(METHODS) / sizeof(METHODS[0])), string_length);
}

} // namespace fplayer
