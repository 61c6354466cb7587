#pragma once
#include "fplayer/src/fplayer/as_object.h"

namespace fplayer {

struct fn_call;

// NetConnection: there is no network streaming; only connect(null) succeeds.
class as_netconnection : public as_object {
public:
    explicit as_netconnection(player* p);
    ~as_netconnection() override;
    bool is(int class_id) const override { return class_id == 29 || as_object::is(class_id); }
};

void as_global_netconnection_ctor(const fn_call& fn);
// No video decoding: logs and makes nothing.
void as_global_netstream_ctor(const fn_call& fn);
void as_netconnection_connect(const fn_call& fn);

} // namespace fplayer
