// The menu layer's life as the game's start and end ask for it, and the states that open screens.
#include "Game/menu/MenuScreens.h"

#include "Game/game/GameStates/GS_GamePlay.h"
#include "Game/game/GameStates/GS_Menu.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/CRankMgr.h"
#include "Game/menu/DataFromServer.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgRecharge.h"
#include "Game/menu/DlgShopBuyList.h"
#include "Game/menu/DlgStoryModeResult.h"
#include "Game/menu/GamepadMgr.h"
#include "Game/menu/IGM.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuStore.h"
#include "Game/menu/MenuWGM.h"
#include "Game/menu/PortraitMgr.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/menu/TextParserImpl.h"
#include "Game/menu/TuitionMgr.h"
#include "Game/menu/UINetCheck.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/menu/UnlockFunctionMgr.h"
#include "Game/menu/VisitInfoModel/WebServiceData.h"
#include "Game/menu/gallery/CBreedMgr.h"
#include "Game/menu/gallery/CGalExchangeMgr.h"
#include "Game/ui/IMenuLayer.h"
#include "base/thread/Singleton.h"
#include "fplayer/src/rezove/RoradeVO.h"

namespace menulayer {
namespace {

// A menu manager goes unregistered first: the UI thread hands touches to the game's managers.
template <class MENU>
void ReleaseMenuManager()
{
    if (MENU* menu = MENU::s_instance.get()) {
        MENU::s_instance = nullptr;
        menu->Release();
        delete menu;
    }
}

void MakeTextParser()
{
    if (!TextParserImpl::s_instance)
        Singleton<TextParserImpl>::newInstance()->Init();
}

class MenuLayer final : public IMenuLayer {
public:
    void InitStatic(eng::IDevice* device) override
    {
        // The Flash player is set up once per process, with the menus' own hooks.
        BaseMenu::InitPlayer(device);
        MakeTextParser();
    }

    void TablesReady() override
    {
        SfxUI::newInstance();
        SfxUI::EnableUISound(true);
    }

    void DeleteStatic() override
    {
        DlgBase::ReleaseBgMask();
        DestroySingletonOf<CMarriageMgr>();
        // Made with the tables; the game's teardown takes it when a game ran.
        DestroySingletonOf<SfxUI>();
        DestroySingletonOf<TextParserImpl>();
        DestroySingletonOf<ReefgemPlusWebService>();
    }

    StorePurchaseCallback PurchaseCallback() override { return &DlgRecharge::CallBackInAppBuy; }

    void ForgetLastGame() override
    {
        // What the last client's menu kept, and a gift it was buying, are not this one's.
        ResetFlexibleMenuMemory();
        g_buy_for_friend = false;
        // Nor is the tip of a story level it lost.
        b_story_mode_failed = false;
    }

    LGM* CreateMenus() override
    {
        CMarriageMgr::newInstance();
        PortraitMgr::newInstance();
        MakeTextParser();
        CGM::newInstance();
        LGM* lgm = LGM::newInstance();
        InterruptMgr::newInstance();
        TuitionMgr::newInstance();
        UnlockFunctionMgr::newInstance();
        CGalExchangeMgr::newInstance();
        CBreedMgr::newInstance();
        CRankMgr::newInstance();
        GamepadMgr::newInstance();
        UIWaitMgr::newInstance();
        UINetCheck::newInstance();
        WebServiceData::newInstance();
        DataFromServer::newInstance();
        return lgm;
    }

    void ReleaseLobbyMenus() override { ReleaseMenuManager<LGM>(); }

    void DestroyMenus() override
    {
        DestroySingletonOf<UIWaitMgr>();
        DestroySingletonOf<UINetCheck>();
        ReleaseLobbyMenus();
        // A game ended on the world introduction: its movie's player must not outlive the menu layer.
        ReleaseMenuManager<WGM>();
        ReleaseMenuManager<IGM>();
        DestroySingletonOf<InterruptMgr>();
        DestroySingletonOf<CGM>();
        // A match left while loading still holds the loading screen's movie: it goes with the player.
        DestroySingletonOf<STOREM>();
        DestroySingletonOf<TuitionMgr>();
        DestroySingletonOf<UnlockFunctionMgr>();
        DestroySingletonOf<CGalExchangeMgr>();
        DestroySingletonOf<CBreedMgr>();
        DestroySingletonOf<CRankMgr>();
        DestroySingletonOf<GamepadMgr>();
        DestroySingletonOf<WebServiceData>();
        DestroySingletonOf<DataFromServer>();
        DestroySingletonOf<TextParserImpl>();
        RoradeVO::Finalize();
        // Its play list names clips of the menus just gone.
        DestroySingletonOf<SfxUI>();
    }

    void ReleasePortraits() override { DestroySingletonOf<PortraitMgr>(); }

    void ReleaseSharedPictures() override { DlgBase::ReleaseBgMask(); }

    void GameGone() override { LGM::ResetLobbyFlowFlags(); }

    GameState* NewLobbyState() override { return new GS_Menu(); }

    GameState* NewMatchState(uint64_t heroGuid) override
    {
        auto* match = new GS_GamePlay();
        match->m_heroGuid = heroGuid;
        return match;
    }
};

} // namespace
} // namespace menulayer

IMenuLayer* MenuLayer()
{
    static menulayer::MenuLayer layer;
    return &layer;
}
