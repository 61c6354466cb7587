#pragma once
// Stand-in for the world introduction's menu manager, not built yet: a bare menu-manager base
// that queues the touches the touch pad forwards.
#include "Game/menu/BaseMenu.h"
#include "Game/menu/IGM.h"
#include "base/thread/Singleton.h"

extern bool g_bShowWorldView;
// The world menu manager. Its introduction has no screens yet, so it is over as soon as it
// starts, and ends as an ordinary (not developer) start: the server choice for section "gold".
class WGM : public BaseMenu, public Singleton<WGM> {
public:
    void Init(unsigned) override;
};

