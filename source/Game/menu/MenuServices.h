/*
 * Gathers the wait, unlock and tutorial managers with common value types, while the menu, dialog,
 * unit and client classes are only forward-declared here, which is enough for pointers and
 * references but not for calling their members.
 */
#pragma once
// The menu services most screens reach for, in one include.
#include "Game/menu/ToolFunction.h"
#include "Game/menu/NeighborOfCtl.h"
#include "Game/menu/UINetCheck.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/menu/UnlockFunctionMgr.h"
#include "Game/menu/TuitionMgr.h"
#include "Game/game/TuitionParser.h"
#include "base/proto/UserId.h"
#include "base/thread/Singleton.h"
#include "eng/core/rect.h"
#include "eng/core/vector2d.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <functional>

#include <map>
#include <set>
#include <string>
#include <vector>

class BaseMenu;
class CallbackFuncBase;
class DlgBase;
class GameUnit;
struct _UserId;
namespace vkrn {
class vkrn_client;
}


