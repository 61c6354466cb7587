/*
 * Gives scripts the conversions between numbers, booleans and text, both as global functions and
 * as toString and valueOf on primitives. Each native reads its argument or this_value, converts it
 * and stores the answer through set_value_result. The two parse functions share string_to_number,
 * which accepts a text only when all of it was consumed. register_number_methods enters the
 * methods in the built-in tables.
 */
#include "fplayer/src/fplayer/as_number.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/as_function.h"
#include "fplayer/src/fplayer/as_string.h"
#include "fplayer/src/fplayer/standard_members.h"
#include "fplayer/src/fplayer/as_native.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace fplayer {

namespace {


const double kNaN = std::nan("");

// Digits of the magnitude, most significant first, with a sign for negatives.
ut_string radix_text(int value, int radix)
{
    static const char DIGITS[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The magnitude of INT_MIN does not fit an int; the unsigned form does.
    uint32_t magnitude = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
    // Base 2 needs the most room: 32 digits, a sign and the terminator make 34 characters. Digits
    // are written from the end backwards, so -255 in base 16 becomes "-FF".
    char buffer[40];
    int at = (int)sizeof(buffer);
    buffer[--at] = 0;
    // The body runs once even for zero, which gives "0" instead of empty text.
    do {
        buffer[--at] = DIGITS[magnitude % (uint32_t)radix];
        magnitude /= (uint32_t)radix;
    } while (magnitude != 0);
    if (value < 0)
        buffer[--at] = '-';
    return ut_string(buffer + at);
}

} // namespace

bool string_to_number(double* out, const char* text)
{
    char* end = nullptr;
    *out = std::strtod(text, &end);
    return end != text && *end == 0;
}

bool string_to_number(int* out, const char* text)
{
    char* end = nullptr;
    // Values beyond the int range are clamped: "3000000000" gives 2147483647 and still counts as
    // parsed.
    const long v = std::strtol(text, &end, 10);
    *out = v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : (int)v);
    return end != text && *end == 0;
}

void as_number_to_string(const fn_call& fn)
{
    const double d = fn.this_value.to_number();
    if (fn.nargs >= 1) {
        const int radix = as_integer(fn.arg(0));
        const int value = as_integer(fn.this_value);
        // A radix outside 2 to 36 gives empty text, since DIGITS holds 36 characters.
        set_value_result(fn, as_value(radix >= 2 && radix <= 36 ? radix_text(value, radix) : ut_string()));
        return;
    }
    char buffer[50];
    set_value_result(fn, as_value(as_value_number_text(d, buffer)));
}

void as_number_valueof(const fn_call& fn) { set_value_result(fn, as_value(fn.this_value.to_number())); }

void as_boolean_to_string(const fn_call& fn)
{
    set_value_result(fn, as_value(fn.this_value.to_bool() ? "true" : "false"));
}

void as_boolean_valueof(const fn_call& fn) { set_value_result(fn, as_value(fn.this_value.to_bool())); }

void as_global_string_ctor(const fn_call& fn)
{
    ut_string text;
    set_value_result(fn, as_value(fn.nargs == 1 ? fn.arg(0).to_string(text) : ut_string()));
}

void as_global_number_ctor(const fn_call& fn)
{
    set_value_result(fn, as_value(fn.nargs == 1 ? fn.arg(0).to_number() : 0.0));
}

void as_global_boolean_ctor(const fn_call& fn)
{
    set_value_result(fn, as_value(fn.nargs == 1 ? fn.arg(0).to_bool() : false));
}

void as_global_parse_float(const fn_call& fn)
{
    double d = kNaN;
    // A failed parse still writes what it read, 3.5 for "3.5abc", so d must be set back to NaN.
    if (fn.nargs != 1 || !string_to_number(&d, fn.arg(0).to_string()))
        d = kNaN;
    set_value_result(fn, as_value(d));
}

void as_global_parse_int(const fn_call& fn)
{
    if (fn.nargs == 2)
        log_error("parseInt: radix is not yet supported\n");
    int n = 0;
    const bool ok = fn.nargs >= 1 && string_to_number(&n, fn.arg(0).to_string());
    set_value_result(fn, as_value(ok ? (double)n : kNaN));
}

void as_global_isnan(const fn_call& fn)
{
    // Without exactly one argument the answer is true.
    set_value_result(fn, as_value(fn.nargs != 1 || std::isnan(fn.arg(0).to_number())));
}

void register_number_methods()
{
    static const builtin_native NUMBER[] = {{"toString", as_number_to_string}, {"valueOf", as_number_valueof}};
    static const builtin_native BOOLEAN[] = {{"toString", as_boolean_to_string}, {"valueOf", as_boolean_valueof}};
    // The counts are written by hand and must follow the array lengths.
    add_builtin_natives(BUILTIN_NUMBER_METHOD, NUMBER, 2);
    add_builtin_natives(BUILTIN_BOOLEAN_METHOD, BOOLEAN, 2);
}

} // namespace fplayer
