#pragma once
// What the start-up code reaches of the game, the menus and the engine, in one place.
#include "Game/game/Game.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuWGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/engine/3d/Display.h"
#include "base/thread/Singleton.h"
#include "eng/core/SColor.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "base/io/ExternalFile.h"
#include "Game/Network/GameRoom.h"
#include "base/proto/GameRecords.h"
#include "base/proto/RoomRecords.h"
#include "eng/core/vector3d.h"
#include <memory>
#include <vector>
#include "Game/game/GameResMgr.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

class ILoadingFile;
class CGameWorld;
class WeatherSystem;
class SceneMgr;
namespace eng {
namespace video {
class IVideoDriver;
}
} // namespace eng

class CPackPatchReader;
