#pragma once
#include "fplayer/src/fplayer/as_object.h"

namespace fplayer {

struct fn_call;

// TextFormat: formatting carried as ordinary members named after the constructor's arguments.
class as_textformat : public as_object {
public:
    explicit as_textformat(player* p) : as_object(p) {}
    ~as_textformat() override;
    bool is(int class_id) const override { return class_id == 35 || as_object::is(class_id); }
};

void as_global_textformat_ctor(const fn_call& fn);

} // namespace fplayer
