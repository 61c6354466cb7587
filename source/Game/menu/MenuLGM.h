#pragma once
// The lobby's menu manager: the movie "ui/LGM.swf" with the screens from login to the home
// aquarium, the start-up flow over the lobby flags, the focus mask and the plain background,
// the kick notice, and the per-device settings that any part of the game reads and writes.
#include "Game/menu/BaseMenu.h"
#include "Game/ui/LocalConfig.h"
#include "Game/ui/MenuFlags.h"
#include "base/thread/Singleton.h"

class Model;

class LGM : public BaseMenu, public Singleton<LGM>, public CLocalConfig {
public:
    // Slots the flow and the kick use.
    enum {
        DLG_KICKED = 2,
        DLG_SELECT_SPECIAL_ITEM = 28,
        DLG_SERVER_SELECT = 4,
        DLG_QUEUE = 11,
        DLG_LANGUAGE = 18,
        DLG_WAITING = 29,
        DLG_LOGIN = 30,
        DLG_HALL = 31,
        DLG_SHOP = 35,
        DLG_SEARCH_ROOM = 37,
        DLG_NEW_GAME_MODE = 38,
        DLG_RECHARGE = 42,
        DLG_REEFGEM_GUIDE = 52,
        DLG_BUY_LIST = 44,
        DLG_TASK = 45,
        DLG_LOTTERY = 46,
        DLG_GALLERY = 47,
        DLG_SERVER_REGION = 53,
        DLG_OTHER_AQUARIUM = 55,
        DLG_AFTER_SELECT_FISH = 56,
        DLG_MESSAGE_BOARD = 57,
        DLG_CONTEST_LIST = 58,
        DLG_ATTRIBUTE_INFO = 49,
        DLG_CHARACTER_STRENGTHEN = 65,
        DLG_RANK_LIST = 66,
        DLG_RANK_HONOR = 76,
        DLG_GAME_LEVEL = 77,
        DLG_NEW_COMPETITION = 78,
        DLG_AQUARIUM = 61,
        DLG_MY_MSG_BOARD = 72,
        DLG_MY_INFORMATION = 73,
        DLG_ACOUNT_CONFIG = 74,
        DLG_RANK_HOMEPAGE = 75,
        DLG_COUNT = 79
    };

    LGM();
    ~LGM() override;

    void Init(unsigned) override;
    void InitLGM();
    void Release() override;
    void Update(int dt) override;
    void Render() override;
    void SetCurDlg(unsigned index, bool hideOld) override;
    int GetDlgNum() override { return DLG_COUNT; }
    void CloseAllDlg(DlgBase* keep) override;
    void OnResize(const eng::core::dimension2d<int>& size) override;

    void RefreshFriendList();
    bool Is3dRenderEnable() const;
    void ReceivePlayerKicked(bool flag);
    void SetPlayerQueueOver(bool over);
    // The game server's login queue: where the player stands, until the queue is over.
    void SetPlayerQueueInfo(unsigned position = 0, unsigned second = 0)
    {
        m_queuePosition = position;
        m_queueSecond = second;
    }
    bool IsPlayerQueueOver() const { return m_queueOver; }
    unsigned m_queuePosition = 0;
    unsigned m_queueSecond = 0;
    bool m_queueOver = false;
    void EnableEnter(bool) {}
    void OnInterruptReturn() {}
    Model* GetCurrentLoginModel() { return nullptr; }
    void DestoryLoginModel();
    static void ResetLGMParams(bool);
    // The start road's flags back at their start values: a game made again in this process
    // walks the start road from its beginning.
    static void ResetLobbyFlowFlags();
    int GetRunTime() const { return m_runTime; }

    // A kick notice waiting for a message box: 1 for text 25, 2 for text 26.
    static int s_msgDelay;

    Model* m_loginModels[4] = {};
    bool m_bFlag0 = false;
    bool m_bFlag1 = false;
    int m_runTime = 0;
    bool m_focusMaskOn = false;
    boost::intrusive_ptr<eng::video::ITexture> m_focusMaskTex;
    boost::intrusive_ptr<eng::video::ITexture> m_bgTex;
    float m_focusScale = 1.0f;
    int m_focusAlpha = 255;
    float m_focusX = 0, m_focusY = 0;

private:
    // Steps 1 to 4 of the start-up flow, before the lobby; false: skip the movie this frame.
    bool UpdateBeforeLobby();
    // Step 5: in the lobby until the home aquarium is current; false: skip the movie this frame.
    bool UpdateEnteringLobby();
    // Step 6: the home aquarium is current.
    void UpdateInLobby();
    // The first steps' developer switches, once.
    void CheckServerSelectOnce();
    bool IsShown(unsigned slot) const;
    // A main screen of this manager or one of the overlay's (extra: the overlay's slot 20 too).
    bool MainScreenShown(bool withOverlay20) const;
    void DisplayShopDirectly();
    void RenderFocusMask();
    void RenderBackground();
    void FreeTexture(boost::intrusive_ptr<eng::video::ITexture>& tex);
};
