#include "Game/app/DialogStandins.h"
#include "Game/menu/DlgFriendList.h"

#include "Game/menu/ModelInfo.h"

#include "Game/data/RaceFamilies.h"
#include "Game/data/WorldRows.h"
#include "Game/game/Game.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "Game/game/GameModes.h"

#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/GameStates/GS_Menu.h"
#include "Game/menu/DlgOtherAquarium.h"
#include "Game/menu/MenuLGM.h"
#include "vkrn_client/User.h"
#include "vkrn_client/vkrn_client.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"

#include <cstdio>


