#include "fplayer/src/fplayer/as_global.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/as_value.h"

namespace fplayer {

void as_global_trace(const as_value& v)
{
    ut_string text;
    log_msg("%s\n", v.to_string(text).c_str());
}

} // namespace fplayer
