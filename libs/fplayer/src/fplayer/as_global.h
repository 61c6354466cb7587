#pragma once

namespace fplayer {

class as_value;

// The global trace function: the value's text on the information log.
void as_global_trace(const as_value& v);

} // namespace fplayer
