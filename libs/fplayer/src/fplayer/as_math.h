#pragma once

namespace fplayer {

class as_object;
class player;

// The Math object: eight constants and eighteen functions, names stored in lower case.
as_object* math_init(player* p);

} // namespace fplayer
