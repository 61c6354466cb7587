#pragma once
// Stand-ins for dialog classes of the game's screens that are not built yet: each binds its
// clip through DlgBase and answers what the menu managers call with DlgBase's behaviour.
// A dialog's own code replaces its line here.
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

class Item;
class ModelInfo;
struct _st_model_info;
class Player;

class PlaceholderDlg : public DlgBase {
public:
    using DlgBase::DlgBase;
};

// The lobby manager's screens: each starts hidden until the lobby asks for it.
class LobbyPlaceholderDlg : public PlaceholderDlg {
public:
    using PlaceholderDlg::PlaceholderDlg;
    bool Init() override
    {
        DlgBase::Init();
        if (m_pDlgChr)
            m_pDlgChr->m_visible = false;
        return true;
    }
};

// A screen with no behaviour of its own yet.
#define REEF_PLACEHOLDER_DLG(Name)                      \
    class Name : public LobbyPlaceholderDlg {            \
    public:                                              \
        using LobbyPlaceholderDlg::LobbyPlaceholderDlg;  \
    };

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

#undef REEF_PLACEHOLDER_DLG
