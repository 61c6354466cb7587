/*
 * Builds the math object that scripts see, from a table of constants and a table of functions. The
 * unary and binary templates adapt plain C++ functions on doubles: they convert the call's
 * arguments to numbers, apply the function and store the result. Only random differs, since it
 * reads no argument.
 */
#include "fplayer/src/fplayer/as_math.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/as_function.h"

#include <cmath>

namespace fplayer {

namespace {

double arg_number(const fn_call& fn, int n)
{
    return fn.arg(n).to_number();
}

void set_number(const fn_call& fn, double d)
{
    if (fn.result)
        *fn.result = as_value(d);
}

// F is a template argument, so each instance is an ordinary function that fits as_c_function_ptr
// with no state. Its type also selects the double overload of functions such as std::fabs.
template <double (*F)(double)>
void unary(const fn_call& fn)
{
    set_number(fn, F(arg_number(fn, 0)));
}

template <double (*F)(double, double)>
void binary(const fn_call& fn)
{
    set_number(fn, F(arg_number(fn, 0), arg_number(fn, 1)));
}

// Halves go towards positive infinity: 2.5 gives 3, but -2.5 gives floor(-2.0) = -2, unlike
// std::round.
double round_half_up(double x)
{
    return std::floor(x + 0.5);
}

// A NaN operand fails the comparison, so the second operand is the result.
double max_of(double a, double b)
{
    return a > b ? a : b;
}

// Operand order matters with NaN, as in max_of: (NaN, 3) gives 3, while (3, NaN) gives NaN.
double min_of(double a, double b)
{
    return a < b ? a : b;
}

void math_random(const fn_call& fn)
{
    // Dividing by the largest unsigned 32-bit value, in double, scales a 32-bit draw to the range
    // from 0 to 1.
    set_number(fn, ut_random::next_random() / 4294967295.0);
}

} // namespace

as_object* math_init(player* p)
{
    as_object* math = new as_object(p);
    static const struct {
        const char* name;
        double value;
    } CONSTANTS[] = {{"e", 2.718281828459045},      {"ln2", 0.6931471805599453},  {"log2e", 1.4426950408889634},
                     {"ln10", 2.302585092994046},   {"log10e", 0.4342944819032518}, {"pi", 3.141592653589793},
                     {"sqrt1_2", 0.7071067811865476}, {"sqrt2", 1.4142135623730951}};
    static const struct {
        const char* name;
        as_c_function_ptr fn;
    } FUNCTIONS[] = {
        {"abs", unary<std::fabs>},
        {"acos", unary<std::acos>},
        {"asin", unary<std::asin>},
        {"atan", unary<std::atan>},
        {"ceil", unary<std::ceil>},
        {"cos", unary<std::cos>},
        {"exp", unary<std::exp>},
        {"floor", unary<std::floor>},
        {"log", unary<std::log>},
        {"random", math_random},
        {"round", unary<round_half_up>},
        {"sin", unary<std::sin>},
        {"sqrt", unary<std::sqrt>},
        {"tan", unary<std::tan>},
        {"atan2", binary<std::atan2>},
        {"max", binary<max_of>},
        {"min", binary<min_of>},
        {"pow", binary<std::pow>}};
    for (const auto& c : CONSTANTS)
        math->builtin_member(ut_stringi(c.name), as_value(c.value));
    for (const auto& f : FUNCTIONS)
        math->builtin_member(ut_stringi(f.name), as_value((as_object*)new as_c_function(p, f.fn)));
    return math;
}

} // namespace fplayer
