#pragma once

namespace fplayer {

struct fn_call;

void as_object_addproperty(const fn_call& fn);
void as_object_registerclass(const fn_call& fn);
void as_object_hasownproperty(const fn_call& fn);
void as_object_watch(const fn_call& fn);
void as_object_unwatch(const fn_call& fn);
void as_object_add_event_listener(const fn_call& fn);

// Fills the Object method table (once between two clears).
void register_object_methods();

} // namespace fplayer
