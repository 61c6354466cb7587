/*
 * Gives scripts a NetConnection object that opens nothing, while asking for a NetStream only logs
 * an error.
 */
#include "fplayer/src/fplayer/as_netconnection.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/as_native.h"

namespace fplayer {

as_netconnection::as_netconnection(player* p) : as_object(p)
{
    set_member(ut_stringi("connect"), as_value((as_object*)new as_c_function(p, as_netconnection_connect)));
}

as_netconnection::~as_netconnection() {}

void as_global_netconnection_ctor(const fn_call& fn) { set_object_result(fn, new as_netconnection(player_of(fn))); }

void as_global_netstream_ctor(const fn_call&) { log_error("video requires FFMPEG library\n"); }

// The call connect(null) answers true; connect() and connect(null, null) answer false, as exactly
// one argument is required.
void as_netconnection_connect(const fn_call& fn) { set_value_result(fn, as_value(fn.nargs == 1 && fn.arg(0).is_null())); }

} // namespace fplayer
