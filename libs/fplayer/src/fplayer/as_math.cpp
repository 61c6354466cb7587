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

double round_half_up(double x)
{
    return std::floor(x + 0.5);
}

// A NaN operand fails the comparison, so the second operand is the result.
double max_of(double a, double b)
{
    return a > b ? a : b;
}

double min_of(double a, double b)
{
    return a < b ? a : b;
}

double c_fabs(double x) { return std::fabs(x); }
double c_acos(double x) { return std::acos(x); }
double c_asin(double x) { return std::asin(x); }
double c_atan(double x) { return std::atan(x); }
double c_ceil(double x) { return std::ceil(x); }
double c_cos(double x) { return std::cos(x); }
double c_exp(double x) { return std::exp(x); }
double c_floor(double x) { return std::floor(x); }
double c_log(double x) { return std::log(x); }
double c_sin(double x) { return std::sin(x); }
double c_sqrt(double x) { return std::sqrt(x); }
double c_tan(double x) { return std::tan(x); }
double c_atan2(double y, double x) { return std::atan2(y, x); }
double c_pow(double x, double y) { return std::pow(x, y); }

void math_random(const fn_call& fn)
{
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
    } FUNCTIONS[] = {{"abs", unary<c_fabs>},   {"acos", unary<c_acos>},     {"asin", unary<c_asin>},
                     {"atan", unary<c_atan>},  {"ceil", unary<c_ceil>},     {"cos", unary<c_cos>},
                     {"exp", unary<c_exp>},    {"floor", unary<c_floor>},   {"log", unary<c_log>},
                     {"random", math_random}, {"round", unary<round_half_up>}, {"sin", unary<c_sin>},
                     {"sqrt", unary<c_sqrt>},  {"tan", unary<c_tan>},       {"atan2", binary<c_atan2>},
                     {"max", binary<max_of>},  {"min", binary<min_of>},     {"pow", binary<c_pow>}};
    for (const auto& c : CONSTANTS)
        math->builtin_member(ut_stringi(c.name), as_value(c.value));
    for (const auto& f : FUNCTIONS)
        math->builtin_member(ut_stringi(f.name), as_value((as_object*)new as_c_function(p, f.fn)));
    return math;
}

} // namespace fplayer
