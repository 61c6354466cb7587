#pragma once
#include "fplayer/src/base/smart_ptr.h"

namespace fplayer {

// Base of every dictionary entry: immutable, shared, counted.
class character_def : public ref_counted {
public:
    character_def() {}
    ~character_def() override {}

    virtual bool is(int class_id) const { return class_id == 10; }

    int get_id() const { return m_id; }
    void set_id(int id) { m_id = id; }

private:
    int m_id = -1;
};

} // namespace fplayer
