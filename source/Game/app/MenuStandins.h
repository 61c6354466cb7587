#pragma once
// Stand-ins for the menu framework's managers that are not built yet: each is a bare
// menu-manager base that queues the touches the touch pad forwards.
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
// The loading screen's menu manager (STOREM, "ui/loading.swf"): made when a match starts
// loading, destroyed when play starts.
class STOREM : public BaseMenu, public Singleton<STOREM> {};
