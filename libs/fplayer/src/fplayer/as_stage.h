#pragma once
#include "fplayer/src/fplayer/as_object.h"

namespace fplayer {

// The player's Stage: answers "width" and "height" from the root's movie and nothing else.
class as_stage : public as_object {
public:
    explicit as_stage(player* p);
    ~as_stage() override;

    bool is(int class_id) const override { return class_id == 21 || as_object::is(class_id); }
    bool get_member(const ut_stringi& name, as_value* out) override;
    using as_object::get_member;
};

class as_event : public as_object {
public:
    explicit as_event(player* p) : as_object(p) {}
    ~as_event() override;
    bool is(int class_id) const override { return class_id == 39 || as_object::is(class_id); }
};

class as_mouse_event : public as_event {
public:
    explicit as_mouse_event(player* p) : as_event(p) {}
    ~as_mouse_event() override;
    bool is(int class_id) const override { return class_id == 40 || as_object::is(class_id); }
};

// The "flash" package: flash.geom with the geometry classes, flash.Events.MouseEvent.CLICK.
as_object* flash_init(player* p);
as_object* geom_init(player* p);
as_object* event_init(player* p);
as_object* mouse_event_init(player* p);

} // namespace fplayer
