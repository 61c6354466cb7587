#pragma once

namespace fplayer {

struct fn_call;
class player;

// Global functions of the script engine.
void as_global_trace(const fn_call& fn);
void as_global_object_ctor(const fn_call& fn);
void as_global_assetpropflags(const fn_call& fn);
void as_global_get_version(const fn_call& fn);
void as_global_get_active_controller(const fn_call& fn);
void as_global_setinterval(const fn_call& fn);
void as_global_clearinterval(const fn_call& fn);

// Fills the player's global object with the built-in classes and functions.
void action_init(player* p);

} // namespace fplayer
