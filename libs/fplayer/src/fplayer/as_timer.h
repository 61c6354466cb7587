#pragma once
#include "fplayer/src/base/container.h"
#include "fplayer/src/fplayer/as_object.h"

namespace fplayer {

struct fn_call;

// What setInterval returns: calls its function whenever the frame time accumulated since the
// last call reaches the interval; advanced by the root's listener list.
class as_timer : public as_object {
public:
    // The arguments of fn from first_extra on are passed to every call.
    as_timer(const as_value& this_value, const as_value& function, double interval_ms, const fn_call& fn,
             int first_extra);
    ~as_timer() override;

    bool is(int class_id) const override { return class_id == 37 || as_object::is(class_id); }
    void advance(float delta_seconds) override;
    void clear_own_refs(as_object* dying, gc_pending& pending) override;
    void mark_refs(gc_pending& pending) override;
    // Leaves the root's listener list: the timer never fires again.
    void clear();

private:
    float m_interval;
    as_value m_this;
    as_value m_function;
    float m_elapsed = 0;
    array<as_value> m_args;
};

} // namespace fplayer
