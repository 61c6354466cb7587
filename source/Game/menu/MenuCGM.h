#pragma once
// The common overlay's menu manager: "ui/CGM.swf" over both the lobby and the match menus,
// with the dialogs either side opens (message box, chat, friends, player card, invitations,
// top tips, tutorials, guild screens, reward pop-ups, notice board, world horn, gamepad
// cursor). It creates them, closes them together, routes chat lines to them and decides
// when the chat icon and the invitation pop-up show.
#include "Game/menu/BaseMenu.h"
#include "base/thread/Singleton.h"
#include "eng/core/rect.h"

#include <boost/intrusive_ptr.hpp>
#include "Game/ui/ChatTypes.h"

struct _UserId;
namespace eng {
namespace video {
class ITexture;
}
} // namespace eng

class CGM : public Singleton<CGM>, public BaseMenu {
public:
    // The dialog table.
    enum {
        DLG_CHAT_ICON = 0,
        DLG_CHAT_TEXT = 1,
        DLG_CHAT_CONTROL = 2,
        DLG_FRIEND_LIST = 3,
        DLG_MSGBOX = 4,
        DLG_MSG_VIP_BOX = 5,
        DLG_STORE_COVER = 6,
        DLG_PLAYER_LINK = 7,
        DLG_TEACH = 8,
        DLG_UNLOCK_ACHIEVEMENT = 9,
        DLG_TOP_TIP = 10,
        DLG_OBTAIN_AVATAR = 11,
        DLG_INVITE_MSG = 12,
        DLG_TUITION = 13,
        DLG_MODE_INSTRUCTION = 14,
        DLG_GUILD_CREAT = 15,
        DLG_GUILD_LIST = 16,
        DLG_GUILD_HOMEPAGE = 17,
        DLG_SEND_FLOWERS = 18,
        DLG_WORLD_HORN = 19,
        DLG_REWARD = 20,
        DLG_RECHARGE_GIFT = 21,
        DLG_FIRST_CONSUME = 22,
        DLG_NOTICE_BOARD = 23,
        DLG_NEWBIE_REWARD = 24,
        DLG_OBTAIN_GOODS = 25,
        DLG_SNS_FRIENDS = 26,
        DLG_GAMEPAD_CURSOR = 27,
        DLG_NUM = 28
    };

    CGM() = default;
    ~CGM() override;

    // Loads the movie and creates the dialogs once; later calls do nothing until Release.
    void Init(unsigned) override;
    void InitCGM();
    void Render() override;
    void Update(int dtMs) override;
    void Release() override;
    // Hides without effect every shown dialog but except, the top tips and the world horn,
    // then empties the message box unless it is except.
    void CloseAllDlg(DlgBase* except) override;
    int GetDlgNum() override { return DLG_NUM; }

    bool IsInited() const { return m_bInited; }
    // The overlay's root clip is visible (true while no movie is loaded: slots set by hand).
    bool IsShow() const;
    // False while the chat control covers the scene.
    bool Is3dRenderEnable() const;
    void ReceiveMsg(MsgInfo& msg);
    void SetLastMsg(const char* text, bool flag);
    // Opens the player card of id at rect over upper; one's own card only with allowSelf.
    void AddFriend(eng::core::rect<int>& rect, const _UserId& id, const char* name, DlgBase* upper, bool flag,
                   bool allowSelf);
    void RefreshFriendList();
    void SendWhisper(const _UserId& id, const char* name);
    // Called every frame before the menus update.
    void ShowChatIcon();

private:
    bool DlgShown(unsigned index) const;
    // Hides without effect every shown dialog of the table but those keep names.
    template <class Keep>
    void CloseShownDlgs(Keep keep);
    void UpdateInvitePopup();
    bool ChatIconMustHide() const;
    void DropTexture();

    boost::intrusive_ptr<eng::video::ITexture> m_tex;
};
