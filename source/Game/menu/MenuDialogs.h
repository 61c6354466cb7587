/*
 * Gathers the dialog headers and the record types that go with them, so that a menu manager can
 * create its dialogs after one include. The order matters: a first group of headers comes before
 * the forward declarations, and the dialog headers below them can mention those names without
 * their definitions. A header moved above that point loses this. Some dialogs, such as the chat
 * and guild list ones, are not named here and need their own include, as MenuCGM.cpp shows.
 */
#pragma once
// The dialog classes the menu managers create, in one include.
#include "Game/storekit/StoreTypes.h"
#include "Game/menu/DlgAfterSelectFish.h"
#include "Game/menu/DlgCharacterStrengthen.h"
#include "Game/menu/DlgSubmenu.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/FriendItemData.h"
#include "Game/menu/DlgTuition.h"
#include "Game/menu/DlgSelectSpecialItem.h"
#include "Game/menu/DlgWaiting.h"
#include "Game/menu/VisitInfoModel/WebServiceRecords.h"
#include "base/proto/UserId.h"
#include "Game/data/RewardRecords.h"
#include "Game/data/ShopRows.h"
#include "Game/data/WorldRows.h"
#include "base/proto/RoomRecords.h"
#include "base/proto/UserRecords.h"
#include "base/proto/UserId.h"
#include "base/utils/kqvString.h"
#include "eng/core/rect.h"
#include "eng/core/vector2d.h"
#include "eng/core/vector3d.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/GuildRecords.h"
#include "vkrn_client/User.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class MenuBar;

// Incomplete types are enough for the pointers and references in later headers. Code that calls
// their methods, copies them or deletes them must include the full definitions.
class Item;
class ModelInfo;
struct _st_model_info;
class Player;

#include "Game/menu/DlgHeadCapturer.h"
#include "Game/menu/COnlineRewardSingle.h"
#include "Game/menu/DlgLottery.h"
#include "Game/menu/gallery/DlgGallery.h"
#include "Game/menu/gallery/DlgGalleryList.h"
#include "Game/menu/gallery/DlgAttributeInfo.h"
#include "Game/menu/gallery/DlgFishGallery.h"
#include "Game/menu/gallery/DlgExchangeSure.h"
#include "Game/menu/DlgOtherAquarium.h"
#include "Game/menu/DlgContestEnroll.h"
#include "Game/menu/DlgContestList.h"
#include "Game/menu/DlgTrophyShow.h"
#include "Game/menu/gallery/DlgBreed.h"
#include "Game/menu/gallery/DlgFishExchange.h"
#include "Game/menu/DlgNewCompetition.h"

#include "Game/menu/DlgRecharge.h"

#include "Game/menu/DlgHall.h"


#include "Game/menu/Mail/DlgMail.h"

#include "Game/menu/DlgShopBuyList.h"

#include "Game/menu/DlgMyMsgBoard.h"

// The overlay's screens of the chat, friends, guild, reward, tutorial and notice subsystems.
#include "Game/menu/DlgSendFlowers.h"
#include "Game/menu/DlgReward.h"
#include "Game/menu/DlgSignIn.h"
#include "Game/menu/DlgNewbieReward.h"
// The overlay's social-network friends (slot 26): the state it was opened in and the share it
// was handed.
#include "Game/menu/DlgObtainGoods.h"

