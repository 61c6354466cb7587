/*
 * Backs the script Date with one system time, read when the object is made. The constructor
 * attaches the getters to the object, and each getter passes its own ut_timer function to
 * date_getter, which applies it to the stored time. The getters change nothing, so repeated calls
 * on one Date describe the same moment.
 */
#include "fplayer/src/fplayer/as_date.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/as_native.h"

namespace fplayer {

namespace {

// Returns the getter's value of this Date; a call on another object does nothing.
template <class Getter>
void date_getter(const fn_call& fn, Getter get)
{
    // The cast to double gives the various ut_timer results one script number type.
    if (as_date* d = as_class<as_date>(fn.this_ptr, 31))
        set_value_result(fn, as_value((double)get(d->m_time)));
}

} // namespace

as_date::as_date(const fn_call& fn) : as_object(player_of(fn)), m_time(ut_timer::get_systime())
{
    // Arguments are reported but not used; the object still gets the current time.
    if (fn.nargs > 0)
        log_error("Additional parameters are not supported yet\n");
    // A getter becomes visible to scripts only through its entry here.
    static const native_method METHODS[] = {
        {"getDate", as_date_getdate},     {"getDay", as_date_getday},
        {"getFullYear", as_date_getfullyear}, {"getHours", as_date_gethours},
        {"getMilliseconds", as_date_getmilli}, {"getMinutes", as_date_getminutes},
        {"getMonth", as_date_getmonth},   {"getSeconds", as_date_getseconds},
        {"getTime", as_date_gettime},     {"getYear", as_date_getyear}};
    add_methods(this, get_player(), METHODS);
}

as_date::~as_date() {}

// Passes the whole call on, because as_date takes both the player and the argument count from it.
void as_global_date_ctor(const fn_call& fn) { set_object_result(fn, new as_date(fn)); }

void as_date_getdate(const fn_call& fn) { date_getter(fn, ut_timer::get_date); }
void as_date_getday(const fn_call& fn) { date_getter(fn, ut_timer::get_day); }
void as_date_getfullyear(const fn_call& fn) { date_getter(fn, ut_timer::get_fullyear); }
void as_date_gethours(const fn_call& fn) { date_getter(fn, ut_timer::get_hours); }
void as_date_getmilli(const fn_call& fn) { date_getter(fn, ut_timer::get_milli); }
void as_date_getminutes(const fn_call& fn) { date_getter(fn, ut_timer::get_minutes); }
void as_date_getmonth(const fn_call& fn) { date_getter(fn, ut_timer::get_month); }
void as_date_getseconds(const fn_call& fn) { date_getter(fn, ut_timer::get_seconds); }
void as_date_gettime(const fn_call& fn) { date_getter(fn, ut_timer::get_time); }
void as_date_getyear(const fn_call& fn) { date_getter(fn, ut_timer::get_year); }

} // namespace fplayer
