#pragma once

namespace fplayer {

// A control tag stored in a frame list; the frame list owns it.
class execute_tag {
public:
    virtual ~execute_tag() {}
};

} // namespace fplayer
