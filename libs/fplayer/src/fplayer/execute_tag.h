#pragma once

namespace fplayer {

class character;

// A control tag stored in a frame list; the frame list owns it. A plain one does nothing.
class execute_tag {
public:
    virtual ~execute_tag() {}
    virtual void execute(character*) {}
    virtual void execute_state(character*) {}
    virtual void execute_state_reverse(character* m, int /*frame*/) { execute_state(m); }
    virtual bool is_remove_tag() const { return false; }
    virtual bool is_action_tag() const { return false; }
    virtual int get_depth_id_of_replace_or_add_tag() const { return -1; }
    virtual int get_depth() const { return -1; }
    virtual int get_action_offset() const { return -1; }
    virtual bool is_place_tag() const { return false; }
};

} // namespace fplayer
