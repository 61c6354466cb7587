/*
 * Declares a script object that carries one stored time, together with the native functions
 * scripts use on it. They share the fn_call signature, so as_c_function can wrap them.
 */
#pragma once
#include "fplayer/src/fplayer/as_object.h"

#include <cstdint>

namespace fplayer {

struct fn_call;

// Date: the whole seconds at construction, read back through local time at each call.
class as_date : public as_object {
public:
    explicit as_date(const fn_call& fn);
    ~as_date() override;
    // A true answer for 31 is what makes a cast from as_object down to as_date valid.
    bool is(int class_id) const override { return class_id == 31 || as_object::is(class_id); }

    int64_t m_time;
};

void as_global_date_ctor(const fn_call& fn);
void as_date_getdate(const fn_call& fn);
void as_date_getday(const fn_call& fn);
void as_date_getfullyear(const fn_call& fn);
void as_date_gethours(const fn_call& fn);
void as_date_getmilli(const fn_call& fn);
void as_date_getminutes(const fn_call& fn);
void as_date_getmonth(const fn_call& fn);
void as_date_getseconds(const fn_call& fn);
void as_date_gettime(const fn_call& fn);
void as_date_getyear(const fn_call& fn);

} // namespace fplayer
