#pragma once
// What the in-match manager and the hero reach of a match's screens, in one place.
#include "Game/menu/CHudTargetMgr.h"
#include "Game/menu/ChatBubbleGroup.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/DlgHudTarget.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/NewModeTips.h"
#include "Game/menu/TouchStick.h"
#include "base/thread/Singleton.h"
#include "eng/core/rect.h"
#include "eng/core/vector3d.h"

#include <array>
#include <string>
#include <utility>
#include <cstdint>
#include <vector>
#include <map>

class GameUnit;
