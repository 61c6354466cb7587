#pragma once

namespace fplayer {

struct fn_call;

// Whole-text parses: true only when the conversion read something and stopped at the end;
// out receives the converted value either way.
bool string_to_number(double* out, const char* text);
bool string_to_number(int* out, const char* text);

void as_number_to_string(const fn_call& fn);
void as_number_valueof(const fn_call& fn);
void as_boolean_to_string(const fn_call& fn);
void as_boolean_valueof(const fn_call& fn);

// The constructors give primitives, never wrapper objects.
void as_global_string_ctor(const fn_call& fn);
void as_global_number_ctor(const fn_call& fn);
void as_global_boolean_ctor(const fn_call& fn);
void as_global_parse_float(const fn_call& fn);
void as_global_parse_int(const fn_call& fn);
void as_global_isnan(const fn_call& fn);

// Fills the number and boolean tables of the built-in methods (once).
void register_number_methods();

} // namespace fplayer
