#pragma once
// Stand-ins for the menu framework's managers that are not built yet: each is a bare
// menu-manager base that queues the touches the touch pad forwards.
#include "Game/menu/BaseMenu.h"
#include "Game/menu/IGM.h"
#include "base/thread/Singleton.h"

// The world menu manager.
class WGM : public BaseMenu, public Singleton<WGM> {};
// The store menu manager.
class STOREM : public BaseMenu, public Singleton<STOREM> {};
// The common menu manager.
class CGM : public BaseMenu, public Singleton<CGM> {};
